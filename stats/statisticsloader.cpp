/*
 * Opens the Statistics window from a separately loaded module, with a message box as the fallback,
 * and converts a stored game into the form the review takes.
 */
#include "statisticsloader.h"

#include "ownmodule.h"

#include "grid.h"
#include "solver.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>

namespace stats {

QStringList ModulePaths()
{
    return ModuleSearchPaths(QStringLiteral(TARNWICK_STATS_FILE));
}

std::unique_ptr<QDialog> MakeStatisticsWindow(history::Store& store,
                                              const OpenReview& review, QWidget* owner, const QStringList& modules)
{
    QStringList tried;
    // The symbol comes back untyped, so the cast is right only while the module's function matches
    // MakeWindow, which module.cpp asserts. The module copies the review callback, so it need only
    // last for this call, but the store must outlive the window.
    if (const auto make = reinterpret_cast<MakeWindow>(LoadOwnModule(modules, kMakeWindowSymbol, &tried)))
        return std::unique_ptr<QDialog>(make(&store, &review, owner));
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, QStringLiteral("Tarnwick"),
        QStringLiteral("The Statistics window cannot be opened: its part of the game, %1, is missing or damaged.\n\n"
                       "Reinstalling Tarnwick brings it back.")
            .arg(QStringLiteral(TARNWICK_STATS_FILE)),
        QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("msgNoStatistics"));
    box->setTextFormat(Qt::PlainText);
    box->setDetailedText(QStringLiteral("Looked for:\n") + tried.join(u'\n'));
    return box;
}

tarnwick::PlayedGame PlayedFrom(const history::GameRecord& game)
{
    tarnwick::PlayedGame played;
    for (const QString& layout : game.layouts) {
        // The check keeps every layout passed on at exactly kCellCount letters.
        if (layout.size() == tarnwick::kCellCount)
            played.layouts.push_back(layout.toUpper().toLatin1().toStdString());
    }
    for (const history::GameRecord::Word& w : game.words)
        played.found.push_back(w.word.toUpper().toLatin1().toStdString());
    // front and back need at least one layout; if none was usable, letterPool and shown keep their
    // defaults.
    if (!played.layouts.empty()) {
        played.letterPool = played.layouts.front();
        played.shown = played.layouts.back();
    }
    return played;
}

}  // namespace stats

// Helper of test_savecrash: saves two different tables in turn, for ever, until it is killed.
//   highscore_saver FILE ROWS
// It prints "saving" when it starts and "saved" after each save.
#include "highscorestore.h"
#include "savetables.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const int rows = QByteArray(argv[2]).toInt();
    // Its journal beside the table, so what a killed run leaves goes with the test's folder.
    const QString path = QString::fromLocal8Bit(argv[1]);
    HighscoreStore store(path, QString(), 5000, path + QStringLiteral(".pending"));
    const QList<HighscoreRow> tables[2] = {SaveTable('A', rows), SaveTable('B', rows)};
    std::puts("saving");
    std::fflush(stdout);
    for (unsigned n = 0;; ++n) {
        // Whichever table a killed run left, this one becomes the other.
        // A message alone may be news (rows a killed run left were put in); rows still waiting are a failure.
        const QString message = store.save({tables[n % 2], tables[0] + tables[1]});
        if (store.hasPending() || store.hasJournalled()) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            return 1;
        }
        std::puts("saved");
        std::fflush(stdout);
    }
}

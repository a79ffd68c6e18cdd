/*
 * Gives the window tests a main window whose files, settings, sounds and time they control, and
 * ways to act on it as a player would. The WindowFixture constructor redirects the settings,
 * builds the stores and the steady clock, and only then the window that uses them. WhenModal is
 * the key to the dialogs: it polls from a timer, so it must be armed before the call that opens a
 * dialog and blocks. The remaining functions read the grid as shown, look up its words and compare
 * two pictures of it.
 */
#include "testsupport.h"

#include "application.h"
#include "gridpainter.h"
#include "dictionary.h"
#include "typingguard.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

// Returns at once; the action runs later, from whichever event loop is turning, including a
// dialog's own. When no dialog comes there is only a warning, so the caller has to notice that its
// action never ran.
void WhenModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    // The lambda is not mutable, so the count sits behind a shared pointer. It adds up nominal 5
    // ms steps: with a limit of 10000 it gives up at the 2001st miss, when it reaches 10005.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, waited, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->deleteLater();
            // Stopped before the action runs, because the action may turn an event loop itself and
            // would then be called again. The deletion waits for the loop that deleteLater was
            // called from, so the timer outlives the action.
            timer->stop();
            action(modal);
            return;
        }
        if ((*waited += 5) > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qWarning("no modal dialog opened");
        }
    });
    timer->start(5);
}

void WaitUntilKeysCount()
{
    // Waits for the longer of the guard's two times plus a 200 ms margin. Events are handled
    // meanwhile, so a WhenModal armed beforehand would act on the dialog already open.
    QTest::qWait(int(std::max(TypingGuard::settleTime(), TypingGuard::stillTime()).count()) + 200);
}

// Works on the whole process, and the last call wins. QSettings objects that already exist keep
// their old path, so call this before the code under test creates its own.
void UseSettingsIn(const QString& folder)
{
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

void SetUpWindowTests()
{
    // Comes first, so that standard paths looked up from here on lie in Qt's test locations and
    // not in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    ConfigureApplication();
}

// A missing file and an empty one look the same to the caller.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // QFile creates a file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

WindowFixture::WindowFixture(bool show, SoundCues* sounds)
{
    UseSettingsIn(dir.filePath(QStringLiteral("settings")));
    store = std::make_unique<HighscoreStore>(dir.filePath(QStringLiteral("tarnwick.high")),
                                             dir.filePath(QStringLiteral("user/tarnwick.high")));
    history = std::make_unique<history::HistoryStore>(dir.filePath(QStringLiteral("data/tarnwick.history")));
    TfrmTarnwick::Services services;
    services.sounds = sounds ? sounds : &cues;
    services.highscores = store.get();
    services.history = history.get();
    // Started before the window exists, since the window may ask for the time at any point from
    // its construction on.
    steady->real.start();
    services.steadyClock = [clock = steady] { return clock->Read(); };
    window = std::make_unique<TfrmTarnwick>(services);
    if (show) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
    }
}

// Members are destroyed in reverse order of declaration, so the window goes first, while the
// stores, cues and clock it was given still exist.
WindowFixture::~WindowFixture() = default;

QString WindowFixture::text(const char* name) const
{
    if (auto* label = child<QLabel>(name))
        return label->text();
    if (auto* edit = child<QLineEdit>(name))
        return edit->text();
    if (auto* button = child<QAbstractButton>(name))
        return button->text();
    // Returned as text so that a failed comparison names the control that was not found.
    return QStringLiteral("<no control %1>").arg(QLatin1String(name));
}

// The click is delivered directly, so when it opens a modal dialog this returns only after that
// dialog has closed. Arm WhenModal first.
void WindowFixture::click(const char* button) const
{
    QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
}

void WindowFixture::clickCell(QPoint cell) const
{
    QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->cellRect(cell.x(), cell.y()).center());
}

QString WindowFixture::letter(QPoint cell) const
{
    return grid()->cellText(cell.x(), cell.y());
}

// Tries each walk of three different cells in which each step goes to a neighbour, diagonals
// included. Cell numbers run down the columns: 25 is column 2, row 3. Returns an empty path when
// no unfound word is there.
QList<QPoint> WindowFixture::findWordPath() const
{
    const tarnwick::Dictionary& words = FullWordList();
    QStringList found;
    const auto* list = child<QListWidget>("ListBox1");
    for (int i = 0; i < list->count(); ++i)
        found << list->item(i)->text();
    // Three distinct cells in a walk spell a word whose letters the grid surely holds.
    for (int a = 0; a < 121; ++a) {
        const QPoint pa(a / 11, a % 11);
        for (int b = 0; b < 121; ++b) {
            const QPoint pb(b / 11, b % 11);
            if (b == a || qAbs(pb.x() - pa.x()) > 1 || qAbs(pb.y() - pa.y()) > 1)
                continue;
            for (int c = 0; c < 121; ++c) {
                const QPoint pc(c / 11, c % 11);
                if (c == a || c == b || qAbs(pc.x() - pb.x()) > 1 || qAbs(pc.y() - pb.y()) > 1)
                    continue;
                const QString word = letter(pa) + letter(pb) + letter(pc);
                if (!found.contains(word) && words.Contains(word.toLower().toStdString()))
                    return {pa, pb, pc};
            }
        }
    }
    return {};
}

qint64 SteadyClock::Read()
{
    switch (mode) {
    // The maximum keeps a reading from falling below one already given.
    case Mode::Real: last = std::max(last, real.elapsed()); break;
    case Mode::ByHand: break;
    case Mode::SecondAReading: last += 1000; break;
    }
    return last;
}

void WindowFixture::passTime(qint64 ms) const
{
    steady->mode = SteadyClock::Mode::ByHand;
    // Counts from the last reading, not from real time: after a reading of 40, passing 9000 gives
    // 9040 however long the test has taken.
    steady->last += ms;
}

bool WindowFixture::tick() const
{
    // The second has to pass before the signal, so that the slot already finds it gone when it
    // reads the clock.
    passTime(1000);
    return QMetaObject::invokeMethod(child<QTimer>("tmrCountDown"), "timeout");
}

void WindowFixture::runClockFast() const
{
    steady->mode = SteadyClock::Mode::SecondAReading;
    child<QTimer>("tmrCountDown")->setInterval(1);
}

void WindowFixture::stopAndRecord(const QString& name)
{
    WhenModal([name](QWidget* prompt) {
        auto* input = qobject_cast<QInputDialog*>(prompt);
        if (!input) {
            qWarning("expected the name prompt, got %s", prompt->metaObject()->className());
            prompt->close();
            return;
        }
        WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
        // Null and empty differ here: a null name cancels the prompt, while an empty one is
        // entered and accepted.
        if (name.isNull()) {
            input->reject();
        } else {
            input->setTextValue(name);
            input->accept();
        }
    });
    click("Button4");
}

void WindowFixture::pickLanguage(const QString& id) const
{
    auto* action = child<QAction>(qPrintable(QStringLiteral("actLanguage_") + id));
    if (!action)
        qFatal("no language %s", qPrintable(id));
    action->trigger();
}

const tarnwick::Dictionary& FullWordList()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const tarnwick::Dictionary words = [] {
        tarnwick::Dictionary d;
        const QByteArray bytes = WordListFile();
        d.Load({bytes.constData(), std::size_t(bytes.size())});
        return d;
    }();
    return words;
}

std::string ShownCells(const WindowFixture& f)
{
    std::string cells;
    for (int i = 0; i < tarnwick::kCellCount; ++i)
        cells += f.letter({i / tarnwick::kGridSize, i % tarnwick::kGridSize}).toStdString();
    return cells;
}

std::vector<tarnwick::GridWord> WordsOnGrid(const WindowFixture& f)
{
    // The solver is built once and shared by later calls; only the cells are read afresh.
    static const tarnwick::Solver solver(FullWordList());
    const std::string cells = ShownCells(f);
    return solver.Solve(cells, cells).words;
}

LetterInk LetterInkChanged(const TLetterGrid* grid, const QImage& plain, const QImage& shown)
{
    Q_UNUSED(grid);  // every grid's cells lie where gridpaint puts them
    return LetterInkChanged(plain, shown);
}

// Both pictures must have the same size and scale, as the pixel positions are worked out from the
// first alone. At a ratio of 1.5, a cell 20 wide at x = 20 would cover pixels 30 to 59, and 31 to
// 58 once the border is trimmed.
LetterInk LetterInkChanged(const QImage& plain, const QImage& shown)
{
    LetterInk ink;
    const qreal ratio = plain.devicePixelRatio();
    for (int column = 0; column < TLetterGrid::kCells; ++column) {
        for (int row = 0; row < TLetterGrid::kCells; ++row) {
            const QRect logical = gridpaint::CellRect(column, row);
            // The pixels wholly inside the cell, at whatever scale the grid is drawn.
            const QRect cell =
                QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect().adjusted(1, 1, -1, -1);
            // Takes the cell's corner pixel as its background, which relies on the letter not
            // reaching into that corner.
            const QRgb background = plain.pixel(cell.bottomRight());
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    // Only pixels inked in the first picture count, so ink that the second adds on
                    // bare background is not seen as a change.
                    if (plain.pixel(x, y) == background)
                        continue;
                    ++ink.pixels;
                    ink.changed += shown.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
                }
            }
        }
    }
    return ink;
}

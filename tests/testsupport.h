#pragma once

#include "highscorestore.h"
#include "historystore.h"
#include "lettergrid.h"
#include "solver.h"
#include "soundcues.h"
#include "uTarnwick.h"
#include "wordlistfile.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

/// Cues asked for, in order, instead of sound.
/// The keys that reach the object it filters, as they arrive.
struct KeysSeen : QObject {
    QList<int> keys;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

/// What a screen reader is told wherever the focus is: each showing of the notification
/// it filters (the main window's lblAnnouncement), by its accessible name, in order.
struct Heard : QObject {
    QStringList lines;
    explicit Heard(QWidget* announcement) { announcement->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
            lines << (iface->role() == QAccessible::Notification ? iface->text(QAccessible::Name)
                                                                  : QStringLiteral("<not a notification>"));
        }
        return false;
    }
    /// The lines heard so far, forgotten here.
    QStringList take() { return std::exchange(lines, {}); }
};

class RecordingCues : public SoundCues {
public:
    void play(Cue cue) override { played.append(cue); }
    QList<Cue> played;
};

/// Runs @p action on the next modal dialog (or message box) to open, e.g. to
/// answer it; gives up after @p timeoutMs.
void WhenModal(std::function<void(QWidget*)> action, int timeoutMs = 10000);

/// Waits until a dialog that has just opened takes keys: a player's keys count
/// there only once the keyboard has been still for a moment (TypingGuard).
void WaitUntilKeysCount();

/// Points QSettings at a folder of the test's own.
void UseSettingsIn(const QString& folder);

/// The application set-up every test program with windows needs.
void SetUpWindowTests();

/// A whole file, or nothing when it cannot be read.
QByteArray ReadFile(const QString& path);
/// Writes a whole file, making its folder; fails the process when it cannot.
void WriteFile(const QString& path, const QByteArray& bytes);

/// The steady clock a fixture's window counts its seconds by: the real one until a test moves it.
struct SteadyClock {
    enum class Mode { Real, ByHand, SecondAReading };
    Mode mode = Mode::Real;
    QElapsedTimer real;
    qint64 last = 0;  // the last reading given
    qint64 Read();
};

/// A fresh main window with recorded sound, a high-score file in a temporary
/// folder and settings and the game history there too, shown offscreen.
class WindowFixture {
public:
    /// @param sounds where cues go; null: recorded in cues.
    explicit WindowFixture(bool show = true, SoundCues* sounds = nullptr);
    ~WindowFixture();

    template <class T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QLatin1String(name));
    }
    [[nodiscard]] QString text(const char* name) const;
    [[nodiscard]] TLetterGrid* grid() const { return child<TLetterGrid>("sgLetterGrid"); }
    void click(const char* button) const;
    void clickCell(QPoint cell) const;
    [[nodiscard]] QString letter(QPoint cell) const;
    /// A path of three or more cells on the current grid that spells an unfound word of the list.
    [[nodiscard]] QList<QPoint> findWordPath() const;
    /// From now on the window's steady clock stands where the window last read it, and moves
    /// only by @p ms at each call: a program that stood still, seen from the clock.
    void passTime(qint64 ms) const;
    /// A second passes and the clock ticks, at once. @return whether the tick was delivered.
    bool tick() const;
    /// Five minutes in a moment: the clock ticks every millisecond, and every reading of the
    /// steady clock finds a second later.
    void runClockFast() const;
    /// Plays Stop and answers the name prompt with @p name (or cancels it when null), then closes the table.
    void stopAndRecord(const QString& name);
    /// Picks the language of id @p id from the Language menu, as a player does between games.
    void pickLanguage(const QString& id) const;

    QTemporaryDir dir;
    RecordingCues cues;
    std::unique_ptr<HighscoreStore> store;
    /// The game history, in the temporary folder too.
    std::unique_ptr<history::HistoryStore> history;
    std::shared_ptr<SteadyClock> steady = std::make_shared<SteadyClock>();
    std::unique_ptr<TfrmTarnwick> window;
};

/// The built-in word list, loaded once for the whole test program.
const tarnwick::Dictionary& FullWordList();
/// The letters @p f shows, column-major as the game keeps them.
std::string ShownCells(const WindowFixture& f);
/// Every word of the grid @p f shows, most points first.
std::vector<tarnwick::GridWord> WordsOnGrid(const WindowFixture& f);

/// The letters' pixels in @p plain, a grab of @p grid (those unlike their cell's
/// background), and how many of them @p shown paints otherwise.
struct LetterInk {
    int pixels = 0;
    int changed = 0;
};
LetterInk LetterInkChanged(const TLetterGrid* grid, const QImage& plain, const QImage& shown);
/// The same for grabs of any grid drawn as the game draws one.
LetterInk LetterInkChanged(const QImage& plain, const QImage& shown);

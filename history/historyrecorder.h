#pragma once

#include "gamerecord.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick {
class Game;
class Solver;
}  // namespace tarnwick

class QObject;
class QThread;

namespace history {

class Store;

/// Follows the games of one window and keeps each finished one in the
/// history, after the high-score table has it. Only games that were started
/// count: a Stop with no game running is none, and a game is kept once.
class HistoryRecorder {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    /// @param store the history; null: the per-user file, opened at the first game kept.
    /// @param steady the clock a game's length is measured by; empty: std::chrono::steady_clock.
    explicit HistoryRecorder(Store* store = nullptr, SteadyClock steady = {});
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    /// A game starts: on the grid of @p day, or a generated one when @p day is null, in the
    /// language of id @p language; @p languageName names it in the shared line (empty for English).
    /// The first game started on a day's grid in a language is the day's one attempt: it is the
    /// result unless played without the clock; every later one is practice.
    /// @p now, the wall clock, is read only here: a game ends as long after it as the steady clock says.
    /// @return for the player, when the day's attempt could not be noted on disk; else empty.
    QString Started(const QDateTime& now, bool timed, const QDate& day = {}, const QString& language = QStringLiteral("en"),
                 const std::string& languageName = {});
    /// The running game is over (its clock ran out, or Stop): its length is measured to now,
    /// whatever time the name then takes.
    void Ended();
    /// The day whose grid the running game is on; null for none.
    [[nodiscard]] QDate Day() const { return running_ ? day_ : QDate(); }
    /// Whether the running game on a day's grid is practice rather than the day's result.
    [[nodiscard]] bool Practice() const { return practice_; }
    /// Whether the history could not be asked, as the game started, if the day was played before: the
    /// game is the day's result only if it was not.
    [[nodiscard]] bool Unsure() const { return unsure_ && !practice_; }
    /// Whether the running game is the day's one attempt (its first game), which Left keeps.
    [[nodiscard]] bool Attempt() const { return running_ && day_.isValid() && attempt_; }
    /// The clock stood still during the game (Timed unchecked): it is not a timed game.
    void ClockStood();
    [[nodiscard]] bool Running() const { return running_; }

    /// The running game is left unfinished (a new game, a quit): the day's attempt
    /// is kept with the score it has, as if it had ended now; any other game is forgotten.
    /// @p now is not read (see Started). @return as Finished.
    QString Left(const tarnwick::Game& game, const QString& name, const tarnwick::Solver& solver,
                 const QDateTime& now);

    /// Keeps the game that just ended, once; it ended the steady clock's time after its start,
    /// up to Ended or else to now (@p now is not read: a wall clock moved during the game would
    /// change its length).
    /// @return for the player what went wrong, the first time each kind of trouble does; else empty.
    QString Finished(const tarnwick::Game& game, const QString& name, const tarnwick::Solver& solver,
                     const QDateTime& now);

    /// The line to share for the last game finished on a day's grid; empty before one.
    [[nodiscard]] const QString& ResultLine() const { return resultLine_; }

    Store& store();

    /// Whether games may wait for the history, asked without loading its module when it is not loaded yet.
    [[nodiscard]] bool MayHaveWaiting() const;
    /// Games waiting for the history now; loads the module.
    [[nodiscard]] int Waiting();
    /// Tries a slice of the games that wait again; @p more, when given, says whether more wait to be tried now.
    /// @return what went wrong for the player, as Finished.
    QString KeepWaiting(bool* more = nullptr);
    /// Puts the games that wait into the history without holding up @p context's thread: on a thread
    /// of its own for the per-user history, else a slice a turn. @p told gets the report, on @p context's thread.
    void KeepWaitingAside(QObject* context, const std::function<void(const QString&)>& told);
    /// The window closes: games still waiting are tried once more, and standard error says where any are left.
    void Closing();

private:
    void StopKeepingAside();

    Store* store_;
    std::unique_ptr<Store> ownStore_;
    bool running_ = false;
    bool timed_ = true;
    SteadyClock steady_;
    QDateTime started_;
    QString uid_;  // the running game's, made when it starts
    QThread* aside_ = nullptr;  // putting the waiting games in, with a store of its own
    std::chrono::steady_clock::time_point startedSteady_;
    std::optional<std::chrono::steady_clock::time_point> endedSteady_;
    QDate day_;
    bool practice_ = false;
    bool unsure_ = false;
    bool attempt_ = false;
    QDate attemptedOn_;  // a day whose one attempt this window has started, should the history not say
    QString attemptedIn_;  // and its language
    QString language_ = QStringLiteral("en");
    std::string languageName_;
    QString resultLine_;
};

}  // namespace history

#pragma once

#include "gamerecord.h"
#include "store.h"
#include "waitinggames.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;
class QSqlQuery;

namespace history {


/// Every finished game of this player, in an SQLite file of its own beside
/// the high-score journal. The only code that speaks SQL.
///
/// The file is opened at the first record or read, never before. Trouble
/// never reaches play: a file another program holds (for longer than a short
/// wait), one that is damaged, read-only, on a full disk, or written by a newer
/// Tarnwick only means the game is not kept. A damaged file is renamed aside
/// to "<file>.bad" (".bad.2" ... when that is taken) with its journal, and a
/// new history begins; a newer one is left as it is and never written, and so
/// is another program's database (see kApplicationId). Each game is put in a
/// file of games waiting beside the history before the history is tried, and
/// removed from it once the history has it; games that wait go in at the next
/// record or read.
/// Each kind of trouble is told once (see TakeReport).
class HistoryStore final : public Store {
public:
    /// Raised by each change of the tables; a file of a later version is never written.
    static constexpr int kSchemaVersion = 4;
    /// The oldest version a read-only store can read: the one that added the language.
    static constexpr int kLeastReadableVersion = 3;
    /// The game's mark on its history (PRAGMA application_id): "TRNW".
    static constexpr qint32 kApplicationId = 0x54524E57;
    /// How long a write waits for another program's transaction.
    static constexpr int kBusyWaitMs = 200;
    /// A waiting file larger than this is read only on the turns that put its games in, not at a game's end.
    static constexpr qint64 kLongQueueBytes = 4 * 1024 * 1024;

    /// "tarnwick.history" in the per-user application data folder, beside the
    /// high-score journal.
    static QString PerUserFile();

    /// @param path the database; @param readOnly open it for reading only (a
    ///        window that only shows the history), so it is never created,
    ///        migrated or set aside.
    explicit HistoryStore(QString path = PerUserFile(), bool readOnly = false, int busyWaitMs = kBusyWaitMs);
    ~HistoryStore() override;
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    [[nodiscard]] QString path() const { return path_; }

    /// Keeps @p game in one transaction, with the games that wait from before.
    /// A game with a valid day is on that day's grid: it becomes the day's
    /// Result when the history holds none yet, otherwise Practice; @p game's
    /// daily and id say what became of it.
    /// @return whether the history now holds it (false: it waits in memory).
    bool Record(GameRecord& game) override;
    /// Notes in the waiting file that @p game, the day's attempt, has started (its uid made when it has none).
    bool Begin(GameRecord& game) override;

    /// Every game kept, whole, oldest first (by end, then by id); empty when
    /// the history cannot be read or is a newer Tarnwick's.
    [[nodiscard]] std::vector<GameRecord> Games() override;
    /// The day's result game, if the history holds one.
    [[nodiscard]] std::optional<GameRecord> DayResult(const QDate& day, const QString& language = QStringLiteral("en")) override;
    /// Whether any game was played on the grid of @p day in @p language.
    [[nodiscard]] bool DayPlayed(const QDate& day, const QString& language) override;
    /// From SQL aggregates and indexes: no game is read whole.
    [[nodiscard]] Summary Sum(int recent) override;
    [[nodiscard]] int GameCount() override;
    [[nodiscard]] std::vector<GameRow> GameRows(int first, int count) override;
    [[nodiscard]] std::optional<GameRecord> Game(qint64 id) override;
    void Release() override { Close(); }
    /// The days that have a result, oldest first.
    [[nodiscard]] std::vector<QDate> ResultDays();
    /// The run of consecutive days with a result that ends on @p today, or
    /// on the day before when today has none yet; 0 without one.
    [[nodiscard]] int Streak(const QDate& today);
    /// The same, over days given (in any order, repeats allowed).
    static int StreakOf(std::vector<QDate> resultDays, const QDate& today);

    /// Games recorded but not in the history yet: in the waiting file (this
    /// copy's and any other's) and, when that could not be written, in memory.
    [[nodiscard]] int Waiting() const override;
    /// Puts up to @p most of the games that wait into the history; true when none is left waiting.
    bool KeepWaiting(int most = kEveryGame) override;
    [[nodiscard]] QString WhereGamesWait() const override;
    /// Where games wait for the history: "<file>.waiting".
    [[nodiscard]] QString waitingPath() const;

    /// What went wrong for the player, the first time each kind of trouble
    /// turns up, then empty until another kind does; cleared when taken.
    QString TakeReport() override;
    QString TakeReportInFull() override;
    /// The last trouble met, told or not; empty after a success.
    [[nodiscard]] QString lastProblem() const override { return lastProblem_; }

private:
    enum class Trouble { None, Busy, Damaged, ReadOnly, Full, Newer, Unopened, Failed, NotAFile, Foreign };

    bool Open();
    void Close();
    bool Migrate(int from);
    /// Writes @p games in one transaction; each one's id and daily say what became of it.
    bool WriteAll(std::vector<GameRecord>& games);
    struct Statements;
    /// Writes @p game inside the caller's transaction, once: one the history has already is only looked up.
    bool Write(Statements& statements, GameRecord& game, QSqlError& error);
    /// Writes every game that waits; @p current, when given, is the one just recorded.
    bool Apply(GameRecord* current, int most);
    [[nodiscard]] QString WaitingSentence() const;
    [[nodiscard]] QString BriefWaiting() const;
    /// Whether the waiting file is too long to read while the window waits (see kLongQueueBytes).
    [[nodiscard]] bool LongQueue() const;
    bool Fail(Trouble trouble, const QString& detail, const QString& briefDetail = {});
    Trouble Classify(const QSqlError& error) const;
    bool SetAside();
    /// Whether the file, read as it lies, is another program's database (@p whose says why).
    bool ForeignFile(QString& whose) const;
    /// The same asked through the open connection, before any write; @p unmarked: ours, not marked yet.
    bool Ours(int version, bool& unmarked, QString& whose);
    /// The games @p where (a clause of this file's own, values bound) picks, whole.
    std::vector<GameRecord> Load(const QString& where, const QVariantList& values);
    /// Runs @p body in one read transaction, as Load reads: the games that wait go in first, and a
    /// damaged file is set aside and read again (@p body then runs again and must start over).
    bool Read(const std::function<bool(QSqlQuery&)>& body);
    /// The language the figures must be narrowed to, into @p only: none when every game is of it.
    bool Narrowing(QSqlQuery& query, QString& only) const;

    // What Narrowing found, and the file as it was then: a walk through every
    // game, asked again only once this connection or another changed the file.
    struct Narrowed {
        QString language;
        qint64 dataVersion = 0;  // changed by another connection's commit
        qint64 changes = 0;      // this connection's own
        bool others = false;     // games of another language are there
    };
    mutable std::optional<Narrowed> narrowed_;

    QString path_;
    bool readOnly_;
    int busyWaitMs_;
    QString connection_;
    bool open_ = false;
    bool newer_ = false;  // a later Tarnwick's file: never written
    bool damagedNow_ = false;  // the last write found the file damaged
    std::unique_ptr<WaitingGames> waitingFile_;
    std::vector<GameRecord> inMemory_;  // could not be put in the waiting file either
    std::shared_ptr<const WaitingGames::Snapshot> queue_;  // the waiting file as the last turn read it
    std::size_t next_ = 0;      // where in it the next turn goes on
    QSet<QString> written_;     // in the history and still in the waiting file, by uid
    QSet<QString> unreadable_;  // waiting lines whose game could not be read, kept aside with the next rewrite
    QString consequence_;  // what the trouble met now means for the games, told with it
    QString briefConsequence_;  // the same for the status line
    QString reportInFull_;
    QSet<int> told_;
    QString report_;
    QString lastProblem_;
};

}  // namespace history

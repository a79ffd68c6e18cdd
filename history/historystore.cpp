#include "historystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace history {

namespace {

// Each version's statements take the tables from the one before; the file's
// user_version says how many have run. Only ever appended to.
const std::vector<std::vector<const char*>>& Migrations()
{
    static const std::vector<std::vector<const char*>> migrations{
        {
            R"(CREATE TABLE games (
    id INTEGER PRIMARY KEY,
    started INTEGER NOT NULL,
    ended INTEGER NOT NULL,
    timed INTEGER NOT NULL CHECK (timed IN (0, 1)),
    score INTEGER NOT NULL,
    name TEXT NOT NULL,
    longest_word TEXT NOT NULL,
    best_score INTEGER NOT NULL,
    daily INTEGER NOT NULL CHECK (daily IN (0, 1, 2)),
    day TEXT CHECK ((daily = 0) = (day IS NULL)),
    daily_generator INTEGER NOT NULL DEFAULT 0
))",
            "CREATE UNIQUE INDEX games_one_result_a_day ON games (day) WHERE daily = 1",
            "CREATE INDEX games_by_end ON games (ended, id)",
            R"(CREATE TABLE words (
    game_id INTEGER NOT NULL REFERENCES games (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    word TEXT NOT NULL,
    points INTEGER NOT NULL,
    PRIMARY KEY (game_id, position)
) WITHOUT ROWID)",
            R"(CREATE TABLE layouts (
    game_id INTEGER NOT NULL REFERENCES games (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    cells TEXT NOT NULL CHECK (length(cells) = 121),
    PRIMARY KEY (game_id, position)
) WITHOUT ROWID)",
        },
    };
    return migrations;
}

constexpr const char* kGameColumns =
    "id, started, ended, timed, score, name, longest_word, best_score, daily, day, daily_generator";

int ToColumn(GameRecord::Daily daily)
{
    switch (daily) {
    case GameRecord::Daily::No: return 0;
    case GameRecord::Daily::Result: return 1;
    case GameRecord::Daily::Practice: return 2;
    }
    return 0;
}

GameRecord::Daily FromColumn(int daily)
{
    return daily == 1 ? GameRecord::Daily::Result : daily == 2 ? GameRecord::Daily::Practice : GameRecord::Daily::No;
}

// Qt binds a null string as SQL NULL; an empty name or longest word is text.
QString Text(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString DayText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

}  // namespace

QString HistoryStore::PerUserFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tarnwick.history"));
}

HistoryStore::HistoryStore(QString path, bool readOnly, int busyWaitMs)
    : path_(std::move(path))
    , readOnly_(readOnly)
    , busyWaitMs_(busyWaitMs)
{
    static std::atomic<int> stores{0};
    connection_ = QStringLiteral("tarnwick-history-%1").arg(++stores);
}

HistoryStore::~HistoryStore()
{
    Close();
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::removeDatabase(connection_);
}

// The connection stays registered (a caller up the stack may hold a handle); only the file is let go.
void HistoryStore::Close()
{
    open_ = false;
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::database(connection_, false).close();
}

QString HistoryStore::TakeReport()
{
    return std::exchange(report_, QString());
}

HistoryStore::Trouble HistoryStore::Classify(const QSqlError& error) const
{
    // Qt gives SQLite's result code; the primary code is its low byte.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
        return Trouble::Busy;
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
        return Trouble::Damaged;
    case 3:   // SQLITE_PERM
    case 8:   // SQLITE_READONLY
        return Trouble::ReadOnly;
    case 10:  // SQLITE_IOERR: a write refused (a file size limit) is one
    case 13:  // SQLITE_FULL
        return Trouble::Full;
    case 14:  // SQLITE_CANTOPEN
        return Trouble::Unopened;
    default: return Trouble::Failed;
    }
}

bool HistoryStore::Fail(Trouble trouble, const QString& detail)
{
    const QString name = QFileInfo(path_).fileName();
    switch (trouble) {
    case Trouble::None: return true;
    case Trouble::Busy:
        lastProblem_ = QStringLiteral("The game history is busy in another program; this game waits.");
        break;
    case Trouble::Damaged:
        // Set aside (named in @p detail), or left where it is when that cannot be.
        lastProblem_ = detail.isEmpty()
            ? QStringLiteral("The game history %1 is damaged and cannot be read.").arg(name)
            : QStringLiteral("The game history was damaged and is kept as %1.").arg(detail);
        break;
    case Trouble::ReadOnly:
        lastProblem_ = QStringLiteral("The game history cannot be written; games are not kept.");
        break;
    case Trouble::Full:
        lastProblem_ = QStringLiteral("The game history could not be written (disk full?); this game waits.");
        break;
    case Trouble::Newer:
        lastProblem_ = QStringLiteral("The game history is from a newer Tarnwick and is left as it is.");
        break;
    case Trouble::Unopened:
        lastProblem_ = QStringLiteral("The game history could not be opened; games are not kept.");
        break;
    case Trouble::Failed:
        lastProblem_ = QStringLiteral("The game history could not keep this game; it waits.");
        break;
    }
    if (!told_.contains(int(trouble))) {
        told_.insert(int(trouble));
        report_ += (report_.isEmpty() ? QString() : QStringLiteral(" ")) + lastProblem_;
    }
    return false;
}

// Renames the damaged file and its journal aside, together, so SQLite never
// replays the old journal into the new file.
bool HistoryStore::SetAside()
{
    Close();
    QString aside = path_ + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path_ + QStringLiteral(".bad.%1").arg(n);
    if (!QFile::rename(path_, aside))
        return false;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString part = path_ + QLatin1String(suffix);
        if (QFileInfo::exists(part))
            QFile::rename(part, aside + QLatin1String(suffix));
    }
    Fail(Trouble::Damaged, QFileInfo(aside).fileName());
    return true;
}

bool HistoryStore::Open()
{
    if (open_)
        return true;
    if (newer_)
        return Fail(Trouble::Newer, {});
    // Two tries: a damaged file is set aside and a new one made in its place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QFileInfo info(path_);
        if (info.exists() && !info.isFile())
            return Fail(Trouble::Unopened, {});  // not a file of ours: a folder, a device, a pipe
        if (readOnly_ && !info.exists())
            return false;  // nothing kept yet
        if (!readOnly_ && !QDir().mkpath(info.absolutePath()))
            return Fail(Trouble::Unopened, {});

        QSqlDatabase db = QSqlDatabase::contains(connection_)
            ? QSqlDatabase::database(connection_, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                                 .arg(busyWaitMs_)
                                 .arg(readOnly_ ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
        if (!db.open()) {
            const Trouble trouble = Classify(db.lastError());
            Close();
            // No driver, no file that can be made: either way it is not opened.
            return Fail(trouble == Trouble::Damaged || trouble == Trouble::Failed ? Trouble::Unopened : trouble, {});
        }
        int version = 0;
        QSqlError error;
        {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
                version = query.value(0).toInt();
            else
                error = query.lastError();
        }
        if (error.isValid()) {
            const Trouble trouble = Classify(error);
            if (trouble == Trouble::Damaged && !readOnly_ && attempt == 0 && SetAside())
                continue;
            Close();
            return Fail(trouble, {});
        }
        if (version > kSchemaVersion) {
            newer_ = true;
            Close();
            return Fail(Trouble::Newer, {});
        }
        if (readOnly_ && version < kSchemaVersion) {
            Close();
            return version == 0 ? false : Fail(Trouble::ReadOnly, {});
        }
        {
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            if (!readOnly_ && !query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
                error = query.lastError();
        }
        if (!error.isValid() && version < kSchemaVersion && !Migrate(version))
            return false;  // told there
        if (error.isValid()) {
            const Trouble trouble = Classify(error);
            Close();
            if (trouble == Trouble::Damaged && !readOnly_ && attempt == 0 && SetAside())
                continue;
            return Fail(trouble, {});
        }
        open_ = true;
        lastProblem_.clear();
        return true;
    }
    return Fail(Trouble::Unopened, {});
}

bool HistoryStore::Migrate(int from)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlError error;
    {
        QSqlQuery query(db);
        const auto run = [&query, &error](const QString& statement) {
            if (!query.exec(statement)) {
                error = query.lastError();
                return false;
            }
            return true;
        };
        if (run(QStringLiteral("BEGIN IMMEDIATE"))) {
            // Another copy may have migrated while this one waited for the lock.
            int version = from;
            if (run(QStringLiteral("PRAGMA user_version")) && query.next())
                version = query.value(0).toInt();
            bool done = !error.isValid();
            for (int v = version; done && v < kSchemaVersion; ++v) {
                for (const char* statement : Migrations()[std::size_t(v)]) {
                    if (!run(QString::fromLatin1(statement))) {
                        done = false;
                        break;
                    }
                }
            }
            // PRAGMA takes no bound parameter; the value is this build's own constant.
            if (done && version < kSchemaVersion)
                done = run(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            if (done && version > kSchemaVersion)
                newer_ = true;
            if (done && !newer_)
                done = run(QStringLiteral("COMMIT"));
            if (!done || newer_)
                query.exec(QStringLiteral("ROLLBACK"));
        }
    }
    if (newer_) {
        Close();
        return Fail(Trouble::Newer, {});
    }
    if (error.isValid()) {
        const Trouble trouble = Classify(error);
        Close();
        return Fail(trouble, {});
    }
    return true;
}

bool HistoryStore::Record(GameRecord& game)
{
    waiting_.push_back(game);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Open())
            return false;
        while (!waiting_.empty()) {
            GameRecord& next = waiting_.front();
            if (!Write(next))
                break;
            if (waiting_.size() == 1) {
                game.id = next.id;
                game.daily = next.daily;
            }
            waiting_.erase(waiting_.begin());
        }
        if (waiting_.empty()) {
            lastProblem_.clear();
            return true;
        }
        if (!damagedNow_)
            return false;
        damagedNow_ = false;
        if (!SetAside())
            return Fail(Trouble::Unopened, {});
    }
    return false;
}

bool HistoryStore::Write(GameRecord& game)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlError error;
    bool done = false;
    GameRecord::Daily daily = GameRecord::Daily::No;
    qint64 id = 0;
    {
        QSqlQuery query(db);
        const auto run = [&query, &error]() {
            if (!query.exec()) {
                error = query.lastError();
                return false;
            }
            return true;
        };
        const auto runText = [&query, &error](const QString& statement) {
            if (!query.exec(statement)) {
                error = query.lastError();
                return false;
            }
            return true;
        };
        // Immediate: the day's result is decided and written under one lock.
        done = runText(QStringLiteral("BEGIN IMMEDIATE"));
        const bool onDaysGrid = game.day.isValid();
        if (done && onDaysGrid) {
            query.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM games WHERE daily = 1 AND day = ?)"));
            query.addBindValue(DayText(game.day));
            done = run() && query.next();
            if (done)
                // Results are compared on the clock: a game played without it is practice.
                daily = query.value(0).toBool() || !game.timed ? GameRecord::Daily::Practice
                                                               : GameRecord::Daily::Result;
        }
        if (done) {
            query.prepare(QStringLiteral("INSERT INTO games (started, ended, timed, score, name, longest_word, "
                                         "best_score, daily, day, daily_generator) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            query.addBindValue(game.started.toMSecsSinceEpoch());
            query.addBindValue(game.ended.toMSecsSinceEpoch());
            query.addBindValue(game.timed ? 1 : 0);
            query.addBindValue(game.score);
            query.addBindValue(Text(game.name));
            query.addBindValue(Text(game.longestWord));
            query.addBindValue(game.bestScore);
            query.addBindValue(ToColumn(daily));
            query.addBindValue(onDaysGrid ? QVariant(DayText(game.day)) : QVariant(QMetaType(QMetaType::QString)));
            query.addBindValue(onDaysGrid ? game.dailyGenerator : 0);
            done = run();
            id = done ? query.lastInsertId().toLongLong() : 0;
        }
        for (std::size_t i = 0; done && i < game.words.size(); ++i) {
            query.prepare(QStringLiteral("INSERT INTO words (game_id, position, word, points) VALUES (?, ?, ?, ?)"));
            query.addBindValue(id);
            query.addBindValue(qint64(i));
            query.addBindValue(Text(game.words[i].word));
            query.addBindValue(game.words[i].points);
            done = run();
        }
        for (std::size_t i = 0; done && i < game.layouts.size(); ++i) {
            query.prepare(QStringLiteral("INSERT INTO layouts (game_id, position, cells) VALUES (?, ?, ?)"));
            query.addBindValue(id);
            query.addBindValue(qint64(i));
            query.addBindValue(Text(game.layouts[i]));
            done = run();
        }
        if (done)
            done = runText(QStringLiteral("COMMIT"));
        if (!done)
            query.exec(QStringLiteral("ROLLBACK"));
    }
    if (!done) {
        const Trouble trouble = Classify(error);
        damagedNow_ = trouble == Trouble::Damaged && !readOnly_;
        if (!damagedNow_)
            Fail(trouble, {});
        return false;
    }
    game.id = id;
    game.daily = daily;
    if (!game.day.isValid())
        game.dailyGenerator = 0;
    return true;
}

std::vector<GameRecord> HistoryStore::Load(const QString& where, const QVariantList& values)
{
    std::vector<GameRecord> games;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Open())
            return {};
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        QSqlError error;
        {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            const auto fail = [&query, &error] {
                error = query.lastError();
                return false;
            };
            // One read transaction: the games, their words and their layouts as of one moment.
            bool done = query.exec(QStringLiteral("BEGIN")) || fail();
            QHash<qint64, std::size_t> at;
            if (done) {
                query.prepare(QStringLiteral("SELECT %1 FROM games %2 ORDER BY ended, id")
                                  .arg(QLatin1String(kGameColumns), where));
                for (const QVariant& value : values)
                    query.addBindValue(value);
                done = query.exec() || fail();
                while (done && query.next()) {
                    GameRecord game;
                    game.id = query.value(0).toLongLong();
                    game.started = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC);
                    game.ended = QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong(), Qt::UTC);
                    game.timed = query.value(3).toInt() != 0;
                    game.score = query.value(4).toInt();
                    game.name = query.value(5).toString();
                    game.longestWord = query.value(6).toString();
                    game.bestScore = query.value(7).toInt();
                    game.daily = FromColumn(query.value(8).toInt());
                    game.day = query.value(9).isNull() ? QDate() : QDate::fromString(query.value(9).toString(), Qt::ISODate);
                    game.dailyGenerator = query.value(10).toInt();
                    at.insert(game.id, games.size());
                    games.push_back(std::move(game));
                }
            }
            // Whole tables read once, matched to their games here: a handful of games or all of them.
            if (done && !games.empty()) {
                done = query.exec(QStringLiteral("SELECT game_id, word, points FROM words ORDER BY game_id, position"))
                    || fail();
                while (done && query.next()) {
                    if (const auto game = at.constFind(query.value(0).toLongLong()); game != at.cend())
                        games[*game].words.push_back({query.value(1).toString(), query.value(2).toInt()});
                }
            }
            if (done && !games.empty()) {
                done = query.exec(QStringLiteral("SELECT game_id, cells FROM layouts ORDER BY game_id, position"))
                    || fail();
                while (done && query.next()) {
                    if (const auto game = at.constFind(query.value(0).toLongLong()); game != at.cend())
                        games[*game].layouts.push_back(query.value(1).toString());
                }
            }
            query.finish();
            query.exec(QStringLiteral("COMMIT"));
        }
        if (!error.isValid()) {
            lastProblem_.clear();
            return games;
        }
        games.clear();
        const Trouble trouble = Classify(error);
        if (trouble == Trouble::Damaged && !readOnly_ && attempt == 0 && SetAside())
            continue;
        Fail(trouble, {});
        return {};
    }
    return {};
}

std::vector<GameRecord> HistoryStore::Games()
{
    return Load({}, {});
}

std::optional<GameRecord> HistoryStore::DayResult(const QDate& day)
{
    std::vector<GameRecord> games = Load(QStringLiteral("WHERE daily = 1 AND day = ?"), {DayText(day)});
    if (games.empty())
        return std::nullopt;
    return std::move(games.front());
}

std::vector<QDate> HistoryStore::ResultDays()
{
    std::vector<QDate> days;
    if (!Open())
        return days;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT day FROM games WHERE daily = 1 ORDER BY day"))) {
        const QSqlError error = query.lastError();
        query.finish();
        Fail(Classify(error), {});
        return days;
    }
    while (query.next())
        days.push_back(QDate::fromString(query.value(0).toString(), Qt::ISODate));
    return days;
}

int HistoryStore::Streak(const QDate& today)
{
    return StreakOf(ResultDays(), today);
}

int HistoryStore::StreakOf(std::vector<QDate> resultDays, const QDate& today)
{
    std::sort(resultDays.begin(), resultDays.end());
    const auto has = [&resultDays](const QDate& day) {
        return std::binary_search(resultDays.begin(), resultDays.end(), day);
    };
    QDate day = has(today) ? today : today.addDays(-1);
    int streak = 0;
    for (; day.isValid() && has(day); day = day.addDays(-1))
        ++streak;
    return streak;
}

}  // namespace history

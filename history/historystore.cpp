#include "historystore.h"

#include "waitinggames.h"
#include "walcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>
#include <QScopeGuard>
#include <QtEndian>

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
        {
            // The Statistics window's figures, from the indexes alone.
            "CREATE INDEX games_by_score ON games (score, ended, id)",
            "CREATE INDEX words_by_points ON words (points DESC, word)",
        },
        {
            // Each game's language; the games from before it were English. A day's result is one a language.
            "ALTER TABLE games ADD COLUMN language TEXT NOT NULL DEFAULT 'en'",
            "DROP INDEX games_one_result_a_day",
            "CREATE UNIQUE INDEX games_one_result_a_day_per_language ON games (language, day) WHERE daily = 1",
        },
        {
            // Each game's own id, made when it started: a game that waited goes in once, whatever its times.
            "ALTER TABLE games ADD COLUMN uid TEXT",
            "CREATE UNIQUE INDEX games_by_uid ON games (uid)",
        },
    };
    return migrations;
}

constexpr const char* kGameColumns =
    "id, started, ended, timed, score, name, longest_word, best_score, daily, day, daily_generator, language";

// English has always been the language of a game that names none.
QString LanguageText(const QString& language)
{
    return language.isEmpty() ? QStringLiteral("en") : language;
}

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

// The brief consequence of a game neither the history nor the waiting file could take.
constexpr char kInMemoryOnly[] = "this game waits in memory only.";
// Above every kind of trouble: what the told kinds are counted from when a game waits in memory only.
constexpr int kTroubleKinds = 100;

QString DayText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

}  // namespace

QString HistoryStore::PerUserFile()
{
    return PerUserHistoryFile();
}

HistoryStore::HistoryStore(QString path, bool readOnly, int busyWaitMs)
    : path_(std::move(path))
    , readOnly_(readOnly)
    , busyWaitMs_(busyWaitMs)
    , waitingFile_(std::make_unique<WaitingGames>(WaitingPathOf(path_)))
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
    narrowed_.reset();  // the next connection counts its versions and changes anew
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::database(connection_, false).close();
}

QString HistoryStore::TakeReport()
{
    reportInFull_.clear();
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

bool HistoryStore::Fail(Trouble trouble, const QString& detail, const QString& briefDetail)
{
    // Each trouble twice: in brief for the status line, and whole, with paths, for a message box.
    const QString where = QDir::toNativeSeparators(path_);
    QString brief;
    switch (trouble) {
    case Trouble::None: return true;
    case Trouble::Busy:
        // Another copy of the game writing, or another program: neither can be told from here.
        brief = QStringLiteral("The game history is busy");
        lastProblem_ = QStringLiteral("The game history is busy: another Tarnwick or another program is using it.");
        break;
    case Trouble::Damaged:
        // Set aside (named in @p detail), or left where it is when that cannot be.
        brief = detail.isEmpty() ? QStringLiteral("The game history is damaged and cannot be read")
                                 : QStringLiteral("The game history was damaged and is kept as %1").arg(briefDetail);
        lastProblem_ = detail.isEmpty()
            ? QStringLiteral("The game history %1 is damaged and cannot be read.").arg(where)
            : QStringLiteral("The game history was damaged and is kept as %1; a new history begins.").arg(detail);
        break;
    case Trouble::ReadOnly:
        brief = QStringLiteral("The game history cannot be written");
        lastProblem_ = QStringLiteral("The game history cannot be written: %1 is read-only.").arg(where);
        break;
    case Trouble::Full:
        brief = QStringLiteral("The game history could not be written (disk full?)");
        lastProblem_ = QStringLiteral("The game history %1 could not be written (disk full?).").arg(where);
        break;
    case Trouble::Newer:
        brief = QStringLiteral("The game history is from a newer Tarnwick");
        lastProblem_ = QStringLiteral("The game history %1 is from a newer Tarnwick and is left as it is.").arg(where);
        break;
    case Trouble::Unopened:
        brief = QStringLiteral("The game history could not be opened");
        lastProblem_ = QStringLiteral("The game history could not be opened at %1.").arg(where);
        break;
    case Trouble::Failed:
        brief = QStringLiteral("The game history could not keep this game");
        lastProblem_ = QStringLiteral("The game history %1 could not keep this game.").arg(where);
        break;
    case Trouble::NotAFile:
        brief = QStringLiteral("The game history cannot be used: %1").arg(briefDetail);
        lastProblem_ = QStringLiteral("The game history cannot be used: %1. It is left as it is.").arg(detail);
        break;
    case Trouble::Foreign:
        brief = QStringLiteral("The game history is another program's file");
        lastProblem_ = QStringLiteral("The game history %1 is not Tarnwick's: %2. It is left as it is.")
                           .arg(where, detail);
        break;
    }
    if (!consequence_.isEmpty())
        lastProblem_ += u' ' + consequence_;
    // A brief trouble of its own says the rest in the full text.
    brief += trouble == Trouble::NotAFile || briefConsequence_.isEmpty() ? QStringLiteral(".")
                                                                        : QStringLiteral("; ") + briefConsequence_;
    // A game that now waits in memory only is told even when the same trouble was told of one that waited on disk.
    const bool inMemoryOnly = briefConsequence_ == QLatin1String(kInMemoryOnly);
    const int lost = int(trouble) + kTroubleKinds;
    if (!told_.contains(int(trouble)) || (inMemoryOnly && !told_.contains(lost))) {
        told_.insert(int(trouble));
        if (inMemoryOnly)
            told_.insert(lost);
        report_ += (report_.isEmpty() ? QString() : QStringLiteral(" ")) + brief;
        reportInFull_ += (reportInFull_.isEmpty() ? QString() : QStringLiteral("\n\n")) + lastProblem_;
    }
    return false;
}

QString HistoryStore::TakeReportInFull()
{
    report_.clear();
    return std::exchange(reportInFull_, QString());
}

namespace {

// SQLite replays the log beside a file whoever wrote it, page for page over ours: a "-wal" or hot
// "-journal" that is not the history's is moved aside (with the "-shm" that indexed it) before
// any connection opens the file. Each move is added to @p brief and @p full; false, with
// @p stuck and @p briefStuck, when one cannot be moved.
bool SetAsideOthersLogs(const QString& database, const QStringList& bases, QString& brief, QString& full,
                        QString& stuck, QString& briefStuck)
{
    QByteArray header;
    if (QFile file(database); file.open(QIODevice::ReadOnly))
        header = file.read(100);
    for (const QString& base : bases) {
        for (const bool wal : {true, false}) {
            const QString log = base + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal"));
            QFile file(log);
            if (!file.exists() || !file.open(QIODevice::ReadOnly))
                continue;
            const LogVerdict verdict = wal ? JudgeWal(file, header, quint32(HistoryStore::kApplicationId))
                                           : JudgeJournal(file, header, quint32(HistoryStore::kApplicationId));
            file.close();
            if (verdict.ours)
                continue;
            const QString kind = wal ? QStringLiteral("write-ahead log") : QStringLiteral("rollback journal");
            const QString aside = AsideName(log);
            if (!QFile::rename(log, aside)) {
                stuck = QStringLiteral("%1 is not its %2 (%3) and could not be moved aside")
                            .arg(QDir::toNativeSeparators(log), kind, verdict.why);
                briefStuck = QStringLiteral("%1 is not its %2").arg(QFileInfo(log).fileName(), kind);
                return false;
            }
            if (wal)
                QFile::remove(base + QStringLiteral("-shm"));
            brief += (brief.isEmpty() ? QString() : QStringLiteral(" "))
                + QStringLiteral("%1 was not the history's and is kept as %2.")
                      .arg(QFileInfo(log).fileName(), QFileInfo(aside).fileName());
            full += (full.isEmpty() ? QString() : QStringLiteral("\n\n"))
                + QStringLiteral("%1 beside the game history was not its %2 (%3): it was not replayed into the "
                                 "history and is kept as %4.")
                      .arg(QDir::toNativeSeparators(log), kind, verdict.why, QDir::toNativeSeparators(aside));
        }
    }
    return true;
}

}  // namespace

// Renames the damaged file and its journal aside, together, so SQLite never
// replays the old journal into the new file.
bool HistoryStore::SetAside()
{
    Close();
    const QString aside = AsideName(path_);
    if (!QFile::rename(path_, aside))
        return false;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString part = path_ + QLatin1String(suffix);
        if (QFileInfo::exists(part))
            QFile::rename(part, aside + QLatin1String(suffix));
    }
    // Told as news, not as what this game met: the game goes into the new history.
    const QString consequence = std::exchange(consequence_, QString());
    const QString briefConsequence = std::exchange(briefConsequence_, QString());
    Fail(Trouble::Damaged, QDir::toNativeSeparators(aside), QFileInfo(aside).fileName());
    consequence_ = consequence;
    briefConsequence_ = briefConsequence;
    told_.remove(int(Trouble::Damaged));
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
        if (const QString what = NotAFile(path_, true); !what.isEmpty())
            return Fail(Trouble::NotAFile, QStringLiteral("%1 is %2, not a file").arg(QDir::toNativeSeparators(path_), what),
                        QStringLiteral("%1 is %2").arg(info.fileName(), what));
        // SQLite keeps its journals beside the file a link names; one there that is no file (a FIFO
        // at "-wal") would fail every write as a full disk would, or write where it leads.
        QStringList bases{path_};
        if (info.isSymLink() && info.exists())
            bases << info.canonicalFilePath();
        for (const QString& base : bases) {
            for (const char* suffix : {"-wal", "-shm", "-journal"}) {
                const QString part = base + QLatin1String(suffix);
                if (const QString what = NotAFile(part); !what.isEmpty())
                    return Fail(Trouble::NotAFile,
                                QStringLiteral("%1 is %2, not a file").arg(QDir::toNativeSeparators(part), what),
                                QStringLiteral("%1 is %2").arg(QFileInfo(part).fileName(), what));
            }
        }
        if (readOnly_ && !info.exists())
            return false;  // nothing kept yet
        if (!readOnly_ && !QDir().mkpath(info.absolutePath()))
            return Fail(Trouble::Unopened, {});
        // Read before any connection opens it: another program's file is never touched.
        if (QString whose; info.exists() && info.size() > 0 && ForeignFile(whose))
            return Fail(Trouble::Foreign, whose);
        QString brief, full, stuck, briefStuck;
        if (!SetAsideOthersLogs(path_, bases, brief, full, stuck, briefStuck))
            return Fail(Trouble::NotAFile, stuck, briefStuck);
        if (!brief.isEmpty()) {
            report_ += (report_.isEmpty() ? QString() : QStringLiteral(" ")) + brief;
            reportInFull_ += (reportInFull_.isEmpty() ? QString() : QStringLiteral("\n\n")) + full;
        }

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
        // The header read without SQLite may be older than the file's journal: asked again, still before any write.
        bool unmarked = false;
        if (QString whose; !Ours(version, unmarked, whose)) {
            Close();
            return Fail(Trouble::Foreign, whose);
        }
        // A reader needs every column it reads, the language's (version 3) the latest; later versions
        // only add indexes.
        if (readOnly_ && version < kLeastReadableVersion) {
            Close();
            return version == 0 ? false : Fail(Trouble::ReadOnly, {});
        }
        {
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            if (!readOnly_ && !query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
                error = query.lastError();
        }
        if (!error.isValid() && !readOnly_ && (version < kSchemaVersion || unmarked) && !Migrate(version))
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

namespace {

// What makes an unmarked file the game's: only its own tables and indexes, at a version it wrote.
bool OnlyOurs(int version, const QStringList& objects, QString& whose)
{
    static const QStringList ours{QStringLiteral("games"), QStringLiteral("words"), QStringLiteral("layouts"),
                                  QStringLiteral("games_one_result_a_day"), QStringLiteral("games_by_end"),
                                  QStringLiteral("games_by_score"), QStringLiteral("words_by_points"),
                                  QStringLiteral("games_one_result_a_day_per_language"), QStringLiteral("games_by_uid")};
    QStringList others;
    for (const QString& object : objects) {
        if (!ours.contains(object))
            others << object;
    }
    if (!others.isEmpty()) {
        whose = QStringLiteral("it is another program's database, with %1").arg(others.join(QStringLiteral(", ")));
        return false;
    }
    if (version > HistoryStore::kSchemaVersion) {
        whose = QStringLiteral("it is another program's database, of version %1").arg(version);
        return false;
    }
    return true;
}

QString OtherMark(qint64 id)
{
    return QStringLiteral("it is marked as another program's database (application_id %1)").arg(id);
}

constexpr char kObjectsQuery[] =
    "SELECT name FROM sqlite_master WHERE type IN ('table', 'view', 'trigger', 'index') "
    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";

}  // namespace

bool HistoryStore::ForeignFile(QString& whose) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    // No database at all, or a header whose fixed fields are garbled: the open finds it damaged.
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)) || header[21] != 64
        || header[22] != 32 || header[23] != 32)
        return false;
    const quint32 id = qFromBigEndian<quint32>(header.constData() + 68);
    if (id == quint32(kApplicationId))
        return false;
    if (id != 0) {
        whose = OtherMark(qint32(id));
        return true;
    }
    // Unmarked: its tables say whose it is. Read as immutable, so nothing is locked, replayed or made beside it.
    const QString name = connection_ + QStringLiteral("-check");
    bool foreign = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path_).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            QSqlQuery query(db);
            int version = 0;
            QStringList objects;
            bool read = query.exec(QStringLiteral("PRAGMA user_version")) && query.next();
            if (read)
                version = query.value(0).toInt();
            read = read && query.exec(QLatin1String(kObjectsQuery));
            while (read && query.next())
                objects << query.value(0).toString();
            foreign = read && !OnlyOurs(version, objects, whose);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return foreign;
}

bool HistoryStore::Ours(int version, bool& unmarked, QString& whose)
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next())
        return true;  // unread: what follows finds out why
    const qint64 id = query.value(0).toLongLong();
    unmarked = id == 0;
    if (id == kApplicationId)
        return true;
    if (id != 0) {
        whose = OtherMark(id);
        return false;
    }
    QStringList objects;
    if (!query.exec(QLatin1String(kObjectsQuery)))
        return true;
    while (query.next())
        objects << query.value(0).toString();
    return OnlyOurs(version, objects, whose);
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
            // Marked as the game's, so no other program's file is ever taken for it.
            if (done && !newer_)
                done = run(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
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

QString HistoryStore::WaitingSentence() const
{
    const int count = Waiting();
    const QString file = QDir::toNativeSeparators(waitingFile_->path());
    if (count == 0)
        return {};
    return count == 1 ? QStringLiteral("1 finished game waits in %1.").arg(file)
                      : QStringLiteral("%1 finished games wait in %2.").arg(count).arg(file);
}

bool HistoryStore::LongQueue() const
{
    return QFileInfo(waitingFile_->path()).size() > kLongQueueBytes;
}

QString HistoryStore::WhereGamesWait() const
{
    const int lost = int(inMemory_.size());
    const int onDisk = Waiting() - lost;
    QString said;
    if (onDisk > 0)
        said = onDisk == 1
            ? QStringLiteral("1 finished game waits in %1 and goes into the game history at the next start.")
                  .arg(QDir::toNativeSeparators(waitingFile_->path()))
            : QStringLiteral("%1 finished games wait in %2 and go into the game history at the next start.")
                  .arg(onDisk)
                  .arg(QDir::toNativeSeparators(waitingFile_->path()));
    if (lost > 0)
        said += (said.isEmpty() ? QString() : QStringLiteral(" "))
            + QStringLiteral("%1 finished game%2 could be kept nowhere and %3 lost to the game history.")
                  .arg(lost)
                  .arg(lost == 1 ? QString() : QStringLiteral("s"))
                  .arg(lost == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    return said;
}

QString HistoryStore::waitingPath() const
{
    return waitingFile_->path();
}

QString HistoryStore::BriefWaiting() const
{
    const int count = Waiting();
    return count == 0 ? QString()
        : count == 1  ? QStringLiteral("1 game waits.")
                      : QStringLiteral("%1 games wait.").arg(count);
}

int HistoryStore::Waiting() const
{
    const std::shared_ptr<const WaitingGames::Snapshot> queue = waitingFile_->Waiting();
    const std::vector<WaitingGames::Entry>& entries = queue->entries;
    int count = int(inMemory_.size());
    for (std::size_t i = queue == queue_ ? next_ : 0; i < entries.size(); ++i) {
        const WaitingGames::Entry& entry = entries[i];
        count += WaitingGames::Snapshot::Waits(entry) && !written_.contains(entry.uid)
                && !unreadable_.contains(entry.uid) ? 1 : 0;
    }
    return count;
}

bool HistoryStore::Begin(GameRecord& game)
{
    QString why;
    if (waitingFile_->Begin(game, why))
        return true;
    // Not said once a kind: each day's attempt that is not on disk is a promise the game cannot keep.
    report_ += (report_.isEmpty() ? QString() : QStringLiteral(" "))
        + QStringLiteral("Today's attempt could not be noted on disk: if Tarnwick is killed before it ends, it "
                         "does not count.");
    reportInFull_ += (reportInFull_.isEmpty() ? QString() : QStringLiteral("\n\n"))
        + QStringLiteral("Today's attempt could not be noted in %1 (%2): if Tarnwick is killed before the game "
                         "ends, the attempt does not count.")
              .arg(QDir::toNativeSeparators(waitingFile_->path()), why);
    return false;
}

bool HistoryStore::Record(GameRecord& game)
{
    // On disk before the history is tried: from here on a quit, a signal or a crash loses nothing.
    QString why;
    if (!waitingFile_->Add(game, why)) {
        inMemory_.push_back(game);
        consequence_ = QStringLiteral("This game could not be put in %1 either (%2): it waits in memory only, and "
                                      "is lost if Tarnwick quits before the history can take it.")
                           .arg(QDir::toNativeSeparators(waitingFile_->path()), why);
        briefConsequence_ = QLatin1String(kInMemoryOnly);
    } else {
        consequence_ = QStringLiteral("This game waits in %1 and goes into the history at the next chance.")
                           .arg(QDir::toNativeSeparators(waitingFile_->path()));
        briefConsequence_ = QStringLiteral("this game waits.");
    }
    // A queue of years of games is left to the turns after the start, which go on beside the window.
    return Apply(&game, LongQueue() ? 0 : kSlice);
}

bool HistoryStore::KeepWaiting(int most)
{
    if (readOnly_)
        return false;
    consequence_ = WaitingSentence();
    briefConsequence_ = BriefWaiting();
    return Apply(nullptr, most);
}

bool HistoryStore::Apply(GameRecord* current, int most)
{
    bool kept = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Open())
            break;
        // Those that waited, oldest first, a slice at a time with the game just ended: a long queue
        // never holds the window up for long. The file is read once; a cursor walks it. A queue too
        // long to read now is left to the turns that follow, and the game just ended goes in alone.
        const bool alone = most == 0 && current;
        const std::shared_ptr<const WaitingGames::Snapshot> queue =
            alone ? std::make_shared<const WaitingGames::Snapshot>() : waitingFile_->Waiting();
        if (!alone && queue != queue_) {
            queue_ = queue;
            next_ = 0;
        }
        const std::vector<WaitingGames::Entry>& entries = queue->entries;
        std::vector<GameRecord> batch;
        const auto take = [&](const WaitingGames::Entry& entry) {
            if (std::optional<GameRecord> game = queue->Game(entry))
                batch.push_back(std::move(*game));
            else
                unreadable_.insert(entry.uid);
        };
        bool more = false;
        bool currentTaken = !current;
        int others = 0;
        std::size_t next = next_;
        std::size_t open = entries.size();  // the first line left for a later turn
        for (; next < entries.size(); ++next) {
            const WaitingGames::Entry& entry = entries[next];
            if (written_.contains(entry.uid) || unreadable_.contains(entry.uid))
                continue;
            const bool isCurrent = current && entry.uid == current->uid;
            if (!WaitingGames::Snapshot::Waits(entry)) {  // an attempt still played
                open = std::min(open, next);
                continue;
            }
            if (!isCurrent && others == most) {
                more = true;
                open = std::min(open, next);
                break;
            }
            others += isCurrent ? 0 : 1;
            currentTaken = currentTaken || isCurrent;
            take(entry);
        }
        // Behind a long queue the game just ended goes in now all the same (unless it waits in memory,
        // where the batch takes it below).
        const bool inMemory = std::any_of(inMemory_.begin(), inMemory_.end(),
                                          [current](const GameRecord& game) { return current && game.uid == current->uid; });
        if (!currentTaken && !inMemory)
            batch.push_back(*current);
        batch.insert(batch.end(), inMemory_.begin(), inMemory_.end());
        if (!WriteAll(batch)) {
            if (!damagedNow_)
                break;
            damagedNow_ = false;
            if (!SetAside()) {
                Fail(Trouble::Unopened, {});
                break;
            }
            continue;
        }
        if (!alone)
            next_ = std::min(open, next);
        for (const GameRecord& game : batch) {
            written_.insert(game.uid);
            if (current && game.uid == current->uid) {
                current->id = game.id;
                current->daily = game.daily;
                kept = true;
            }
        }
        std::erase_if(inMemory_, [this](const GameRecord& game) { return written_.contains(game.uid); });
        // Taken out of the file once the queue is through; until then the history's uids keep each in once.
        QString why;
        if (!more && !alone && waitingFile_->Remove(written_, why, unreadable_)) {
            written_.clear();
            unreadable_.clear();
        }
        if (const QString aside = waitingFile_->TakeSetAside(); !aside.isEmpty()) {
            report_ += (report_.isEmpty() ? QString() : QStringLiteral(" "))
                + QStringLiteral("Games that waited could not be read; kept as %1.").arg(QFileInfo(aside).fileName());
            reportInFull_ += (reportInFull_.isEmpty() ? QString() : QStringLiteral("\n\n"))
                + QStringLiteral("Part of the file of games waiting for the history could not be read and is kept "
                                 "as %1; the games that could be read went in.")
                      .arg(QDir::toNativeSeparators(aside));
        }
        lastProblem_.clear();
        consequence_.clear();
        briefConsequence_.clear();
        return current ? kept : !more;
    }
    consequence_.clear();
    briefConsequence_.clear();
    return false;
}

// Each statement is compiled once a batch, not once a row.
struct HistoryStore::Statements {
    explicit Statements(const QSqlDatabase& db)
        : byUid(db)
        , byTimes(db)
        , dayPlayed(db)
        , game(db)
        , word(db)
        , layout(db)
    {
    }
    bool Prepare()
    {
        return byUid.prepare(QStringLiteral("SELECT id, daily FROM games WHERE uid = ?"))
            && byTimes.prepare(QStringLiteral("SELECT id, daily FROM games WHERE started = ? AND ended = ? AND "
                                              "score = ? AND name = ? AND timed = ? AND day IS ?"))
            && dayPlayed.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM games WHERE day = ? AND language = ?)"))
            && game.prepare(QStringLiteral("INSERT INTO games (started, ended, timed, score, name, longest_word, "
                                           "best_score, daily, day, daily_generator, language, uid) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            && word.prepare(QStringLiteral("INSERT INTO words (game_id, position, word, points) VALUES (?, ?, ?, ?)"))
            && layout.prepare(QStringLiteral("INSERT INTO layouts (game_id, position, cells) VALUES (?, ?, ?)"));
    }
    QSqlQuery byUid, byTimes, dayPlayed, game, word, layout;
};

// One transaction for the whole batch: a long queue costs one sync, not one a game.
bool HistoryStore::WriteAll(std::vector<GameRecord>& games)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlError error;
    bool done = false;
    {
        QSqlQuery query(db);
        // Immediate: each day's result is decided and written under one lock.
        done = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!done)
            error = query.lastError();
        Statements statements(db);
        if (done && !statements.Prepare()) {
            error = db.lastError().isValid() ? db.lastError() : statements.game.lastError();
            done = false;
        }
        for (std::size_t i = 0; done && i < games.size(); ++i)
            done = Write(statements, games[i], error);
        if (done && !query.exec(QStringLiteral("COMMIT"))) {
            error = query.lastError();
            done = false;
        }
        if (!done)
            query.exec(QStringLiteral("ROLLBACK"));
    }
    if (!done) {
        const Trouble trouble = Classify(error);
        damagedNow_ = trouble == Trouble::Damaged && !readOnly_;
        if (!damagedNow_)
            Fail(trouble, {});
    }
    return done;
}

bool HistoryStore::Write(Statements& st, GameRecord& game, QSqlError& error)
{
    const auto run = [&error](QSqlQuery& query, std::initializer_list<QVariant> values) {
        int at = 0;
        for (const QVariant& value : values)
            query.bindValue(at++, value);
        if (!query.exec()) {
            error = query.lastError();
            return false;
        }
        return true;
    };
    const bool onDaysGrid = game.day.isValid();
    const QVariant day = onDaysGrid ? QVariant(DayText(game.day)) : QVariant(QMetaType(QMetaType::QString));
    // A waiting game may be in already: written by a copy that ended before it could take it out of
    // the waiting file. A game is known by its uid; one an older version left, by its start and end.
    QSqlQuery& already = game.uid.startsWith(QLatin1String("v1-")) ? st.byTimes : st.byUid;
    const bool asked = &already == &st.byUid
        ? run(already, {game.uid})
        : run(already, {game.started.toMSecsSinceEpoch(), game.ended.toMSecsSinceEpoch(), game.score,
                        Text(game.name), game.timed ? 1 : 0, day});
    if (!asked)
        return false;
    if (already.next()) {
        game.id = already.value(0).toLongLong();
        game.daily = FromColumn(already.value(1).toInt());
        already.finish();
        return true;
    }
    already.finish();
    GameRecord::Daily daily = GameRecord::Daily::No;
    if (onDaysGrid) {
        // One attempt a day in each language: the day's first game is its result, and only when
        // played on the clock (results are compared on it); every later game on that grid is practice.
        if (!run(st.dayPlayed, {DayText(game.day), LanguageText(game.language)}) || !st.dayPlayed.next())
            return false;
        daily = st.dayPlayed.value(0).toBool() || !game.timed ? GameRecord::Daily::Practice : GameRecord::Daily::Result;
        st.dayPlayed.finish();
    }
    if (!run(st.game, {game.started.toMSecsSinceEpoch(), game.ended.toMSecsSinceEpoch(), game.timed ? 1 : 0,
                       game.score, Text(game.name), Text(game.longestWord), game.bestScore, ToColumn(daily), day,
                       onDaysGrid ? game.dailyGenerator : 0, LanguageText(game.language),
                       game.uid.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(game.uid)}))
        return false;
    const qint64 id = st.game.lastInsertId().toLongLong();
    for (std::size_t i = 0; i < game.words.size(); ++i) {
        if (!run(st.word, {id, qint64(i), Text(game.words[i].word), game.words[i].points}))
            return false;
    }
    for (std::size_t i = 0; i < game.layouts.size(); ++i) {
        if (!run(st.layout, {id, qint64(i), Text(game.layouts[i])}))
            return false;
    }
    game.id = id;
    game.daily = daily;
    if (!onDaysGrid)
        game.dailyGenerator = 0;
    return true;
}

std::vector<GameRecord> HistoryStore::Load(const QString& where, const QVariantList& values)
{
    std::vector<GameRecord> games;
    // One read transaction: the games, their words and their layouts as of one moment.
    const bool read = Read([&](QSqlQuery& query) {
        games.clear();
        QHash<qint64, std::size_t> at;
        query.prepare(QStringLiteral("SELECT %1 FROM games %2 ORDER BY ended, id").arg(QLatin1String(kGameColumns), where));
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            return false;
        while (query.next()) {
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
            game.language = query.value(11).toString();
            at.insert(game.id, games.size());
            games.push_back(std::move(game));
        }
        if (games.empty())
            return true;
        // Every game: the whole tables, read once. A few: only theirs, through the keys.
        const QString of =
            where.isEmpty() ? QString() : QStringLiteral(" WHERE game_id IN (SELECT id FROM games %1)").arg(where);
        const auto select = [&](const QString& statement) {
            query.prepare(statement.arg(of));
            if (!where.isEmpty()) {
                for (const QVariant& value : values)
                    query.addBindValue(value);
            }
            return query.exec();
        };
        if (!select(QStringLiteral("SELECT game_id, word, points FROM words%1 ORDER BY game_id, position")))
            return false;
        while (query.next()) {
            if (const auto game = at.constFind(query.value(0).toLongLong()); game != at.cend())
                games[*game].words.push_back({query.value(1).toString(), query.value(2).toInt()});
        }
        if (!select(QStringLiteral("SELECT game_id, cells FROM layouts%1 ORDER BY game_id, position")))
            return false;
        while (query.next()) {
            if (const auto game = at.constFind(query.value(0).toLongLong()); game != at.cend())
                games[*game].layouts.push_back(query.value(1).toString());
        }
        return true;
    });
    if (!read)
        games.clear();
    return games;
}

bool HistoryStore::Read(const std::function<bool(QSqlQuery&)>& body)
{
    if (LongQueue()) {
        // Read now it would hold the window up: the turns beside the window put its games in.
        consequence_ = QStringLiteral("Many finished games wait in %1 and go into the history meanwhile.")
                           .arg(QDir::toNativeSeparators(waitingFile_->path()));
        briefConsequence_ = QStringLiteral("Many games wait.");
    } else {
        // The games that wait go in first, so they are among those read.
        if (!readOnly_ && Waiting() > 0)
            KeepWaiting(kSlice);
        consequence_ = WaitingSentence();
        briefConsequence_ = BriefWaiting();
    }
    const auto done = qScopeGuard([this] {
        consequence_.clear();
        briefConsequence_.clear();
    });
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Open())
            return false;
        QSqlError error;
        {
            QSqlQuery query(QSqlDatabase::database(connection_, false));
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("BEGIN")) || !body(query))
                error = query.lastError();
            query.finish();
            query.exec(QStringLiteral("COMMIT"));
        }
        if (!error.isValid()) {
            lastProblem_.clear();
            return true;
        }
        const Trouble trouble = Classify(error);
        if (trouble == Trouble::Damaged && !readOnly_ && attempt == 0 && SetAside())
            continue;
        Fail(trouble, {});
        return false;
    }
    return false;
}

// A history of that one language needs no narrowing: the figures then come from the indexes
// alone rather than from a walk through every game and word.
bool HistoryStore::Narrowing(QSqlQuery& query, QString& only) const
{
    only = only_;
    if (only.isEmpty())
        return true;
    if (!query.exec(QStringLiteral("SELECT data_version, total_changes() FROM pragma_data_version")) || !query.next())
        return false;
    const Narrowed now{only, query.value(0).toLongLong(), query.value(1).toLongLong()};
    if (!narrowed_ || narrowed_->language != now.language || narrowed_->dataVersion != now.dataVersion
        || narrowed_->changes != now.changes) {
        query.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM games WHERE language <> ?)"));
        query.addBindValue(only);
        if (!query.exec() || !query.next())
            return false;
        narrowed_ = now;
        narrowed_->others = query.value(0).toBool();
    }
    if (!narrowed_->others)
        only.clear();
    return true;
}

Summary HistoryStore::Sum(int recent)
{
    Summary sum;
    Read([&sum, recent, this](QSqlQuery& query) {
        sum = {};
        QString only;
        if (!Narrowing(query, only))
            return false;
        // "shown" is every game, or one language's; "%W" and "%V" narrow the words to theirs.
        const auto one = [&query, &only](QString statement, const QVariantList& values = {}) {
            if (only.isEmpty()) {
                statement.replace(QStringLiteral("shown"), QStringLiteral("games"))
                    .replace(QStringLiteral("%W"), QString())
                    .replace(QStringLiteral("%V"), QString());
            } else {
                statement.prepend(QStringLiteral("WITH shown AS (SELECT * FROM games WHERE language = ?) "))
                    .replace(QStringLiteral("%W"), QStringLiteral(" AND game_id IN (SELECT id FROM shown)"))
                    .replace(QStringLiteral("%V"), QStringLiteral(" WHERE game_id IN (SELECT id FROM shown)"));
            }
            query.prepare(statement);
            if (!only.isEmpty())
                query.addBindValue(only);
            for (const QVariant& value : values)
                query.addBindValue(value);
            return query.exec();
        };
        if (!one(QStringLiteral("SELECT count(*), coalesce(sum(timed), 0), coalesce(sum(score), 0), "
                                "coalesce(sum(CASE WHEN best_score > 0 THEN score END), 0), "
                                "coalesce(sum(CASE WHEN best_score > 0 THEN best_score END), 0), max(score) "
                                "FROM shown"))
            || !query.next())
            return false;
        sum.games = query.value(0).toInt();
        sum.timed = query.value(1).toInt();
        sum.scores = query.value(2).toLongLong();
        sum.knownScores = query.value(3).toLongLong();
        sum.knownBest = query.value(4).toLongLong();
        sum.bestScore = query.value(5).toInt();
        if (sum.games == 0)
            return true;
        if (!one(QStringLiteral("SELECT ended FROM shown WHERE score = ? ORDER BY ended, id LIMIT 1"), {sum.bestScore}))
            return false;
        if (query.next())
            sum.bestScoreEnded = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
        if (!one(QStringLiteral("SELECT count(*) FROM words%V")) || !query.next())
            return false;
        sum.words = query.value(0).toLongLong();
        if (!one(QStringLiteral("SELECT points, word FROM words WHERE word <> ''%W ORDER BY points DESC, word LIMIT 1")))
            return false;
        if (query.next()) {
            sum.hasBestWord = true;
            sum.bestWordPoints = query.value(0).toInt();
            sum.bestWord = query.value(1).toString();
            // The first game to find it: of equal words, the oldest counts.
            if (!one(QStringLiteral("SELECT g.ended FROM words w JOIN shown g ON g.id = w.game_id "
                                    "WHERE w.points = ? AND w.word = ? ORDER BY g.ended, g.id LIMIT 1"),
                     {sum.bestWordPoints, sum.bestWord}))
                return false;
            if (query.next())
                sum.bestWordEnded = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
        }
        if (!one(QStringLiteral("SELECT score FROM shown ORDER BY ended DESC, id DESC LIMIT ?"), {std::max(recent, 0)}))
            return false;
        while (query.next())
            sum.recentScores.push_back(query.value(0).toInt());
        std::reverse(sum.recentScores.begin(), sum.recentScores.end());
        if (!one(QStringLiteral("SELECT score, count(*) FROM shown GROUP BY score ORDER BY score")))
            return false;
        while (query.next()) {
            // A negative score is a broken record: counted as 0.
            const int score = std::max(query.value(0).toInt(), 0);
            if (sum.scoreCounts.empty() || sum.scoreCounts.back().first != score)
                sum.scoreCounts.emplace_back(score, 0);
            sum.scoreCounts.back().second += query.value(1).toInt();
        }
        if (!one(QStringLiteral("SELECT day, score FROM shown WHERE daily = 1 AND day IS NOT NULL ORDER BY day")))
            return false;
        while (query.next()) {
            const QDate day = QDate::fromString(query.value(0).toString(), Qt::ISODate);
            if (day.isValid())
                sum.results.emplace_back(day, query.value(1).toInt());
        }
        return true;
    });
    return sum;
}

int HistoryStore::GameCount()
{
    int count = 0;
    Read([&count, this](QSqlQuery& query) {
        count = 0;
        QString only;
        if (!Narrowing(query, only))
            return false;
        query.prepare(only.isEmpty() ? QStringLiteral("SELECT count(*) FROM games")
                                     : QStringLiteral("SELECT count(*) FROM games WHERE language = ?"));
        if (!only.isEmpty())
            query.addBindValue(only);
        if (!query.exec() || !query.next())
            return false;
        count = query.value(0).toInt();
        return true;
    });
    return count;
}

std::vector<GameRow> HistoryStore::GameRows(int first, int count)
{
    std::vector<GameRow> rows;
    Read([&rows, first, count, this](QSqlQuery& query) {
        rows.clear();
        QString only;
        if (!Narrowing(query, only))
            return false;
        query.prepare(QStringLiteral("SELECT id, ended, score, (SELECT count(*) FROM words WHERE game_id = games.id), "
                                     "longest_word, timed, daily, day FROM games%1 ORDER BY ended DESC, id DESC "
                                     "LIMIT ? OFFSET ?")
                          .arg(only.isEmpty() ? QString() : QStringLiteral(" WHERE language = ?")));
        if (!only.isEmpty())
            query.addBindValue(only);
        query.addBindValue(std::max(count, 0));
        query.addBindValue(std::max(first, 0));
        if (!query.exec())
            return false;
        while (query.next()) {
            GameRow row;
            row.id = query.value(0).toLongLong();
            row.ended = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC);
            row.score = query.value(2).toInt();
            row.words = query.value(3).toInt();
            row.longestWord = query.value(4).toString();
            row.timed = query.value(5).toInt() != 0;
            row.daily = FromColumn(query.value(6).toInt());
            row.day = query.value(7).isNull() ? QDate() : QDate::fromString(query.value(7).toString(), Qt::ISODate);
            rows.push_back(std::move(row));
        }
        return true;
    });
    return rows;
}

std::optional<GameRecord> HistoryStore::Game(qint64 id)
{
    std::vector<GameRecord> games = Load(QStringLiteral("WHERE id = ?"), {id});
    if (games.empty())
        return std::nullopt;
    return std::move(games.front());
}

std::vector<GameRecord> HistoryStore::Games()
{
    return Load({}, {});
}

std::optional<GameRecord> HistoryStore::DayResult(const QDate& day, const QString& language)
{
    std::vector<GameRecord> games =
        Load(QStringLiteral("WHERE daily = 1 AND day = ? AND language = ?"), {DayText(day), LanguageText(language)});
    if (games.empty())
        return std::nullopt;
    return std::move(games.front());
}

bool HistoryStore::DayPlayed(const QDate& day, const QString& language)
{
    // The waiting file is ours and answers when the history is held: an attempt a kill cut short counts too.
    if (waitingFile_->DayTried(day, LanguageText(language)))
        return true;
    bool played = false;
    Read([&](QSqlQuery& query) {
        query.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM games WHERE day = ? AND language = ?)"));
        query.addBindValue(DayText(day));
        query.addBindValue(LanguageText(language));
        if (!query.exec() || !query.next())
            return false;
        played = query.value(0).toBool();
        return true;
    });
    return played;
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

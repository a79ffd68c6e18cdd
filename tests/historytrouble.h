#pragma once

#include "historystore.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <csignal>
#include <memory>
#include <sys/resource.h>

/// The first value @p statement gives on the SQLite file at @p path, through a
/// connection of the test's own; null when it gives none.
inline QVariant RawQuery(const QString& path, const QString& statement)
{
    const QString name = QStringLiteral("raw-query");
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

/// The kinds of trouble a history file meets, made in a temporary folder.
/// The tests run as root, whom chmod does not stop: a read-only file is one
/// opened read-only, and a file that cannot be made has a file for a folder.
class HistoryTrouble {
public:
    static QStringList Kinds()
    {
        return {QStringLiteral("locked by another program"), QStringLiteral("damaged"),
                QStringLiteral("damaged inside"),
                QStringLiteral("read-only"), QStringLiteral("folder is a file"), QStringLiteral("full disk"),
                QStringLiteral("newer schema")};
    }

    /// The report a kind gives starts with this.
    static QString ReportOf(const QString& kind)
    {
        if (kind == u"locked by another program")
            return QStringLiteral("The game history is busy");
        if (kind == u"damaged" || kind == u"damaged inside")
            return QStringLiteral("The game history was damaged");
        if (kind == u"read-only")
            return QStringLiteral("The game history cannot be written");
        if (kind == u"folder is a file")
            return QStringLiteral("The game history could not be opened");
        if (kind == u"full disk")
            return QStringLiteral("The game history could not be written (disk full?)");
        return QStringLiteral("The game history is from a newer Tarnwick");
    }

    /// Whether a game recorded in this trouble stays out of the history (a
    /// damaged file is set aside and a new history takes it).
    static bool Refuses(const QString& kind) { return !kind.startsWith(u"damaged"); }

    /// A history at path with one game in it, then @p kind made; store() is the one to record with.
    HistoryTrouble(const QTemporaryDir& dir, const QString& kind, const history::GameRecord& first)
        : kind_(kind)
    {
        path = dir.filePath(QStringLiteral("tarnwick.history"));
        if (kind == u"folder is a file") {
            QFile file(dir.filePath(QStringLiteral("blocker")));
            file.open(QIODevice::WriteOnly);
            path = dir.filePath(QStringLiteral("blocker/tarnwick.history"));
            store_ = std::make_unique<history::HistoryStore>(path);
            return;
        }
        if (kind == u"damaged") {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray("SQLite format 2\0 not a database at all", 39).repeated(200));
            store_ = std::make_unique<history::HistoryStore>(path);
            return;
        }
        if (kind == u"newer schema") {
            // A newer Tarnwick marks its file as the game's too.
            Raw(QStringLiteral("PRAGMA application_id = %1").arg(history::HistoryStore::kApplicationId));
            Raw(QStringLiteral("PRAGMA user_version = %1").arg(history::HistoryStore::kSchemaVersion + 1));
            store_ = std::make_unique<history::HistoryStore>(path);
            return;
        }
        {
            history::HistoryStore seed(path);
            history::GameRecord game = first;
            seeded = seed.Record(game);
        }
        if (kind == u"damaged inside") {
            // A good header, tables whose pages are garbage: found only when they are read or written.
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.seek(4096);
            file.write(QByteArray(file.size() - 4096, '\xA5'));
        }
        store_ = std::make_unique<history::HistoryStore>(path, kind == u"read-only");
        if (kind == u"locked by another program") {
            holder_ = QStringLiteral("holder-%1").arg(quintptr(this));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder_);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
        } else if (kind == u"shut to readers") {
            // A program that keeps the file to itself: in WAL mode only the exclusive locking mode shuts readers out.
            holder_ = QStringLiteral("holder-%1").arg(quintptr(this));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder_);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            query.exec(QStringLiteral("SELECT count(*) FROM games"));
        } else if (kind == u"full disk") {
            // Opened first, as a game that had kept others; then writes past the limit fail with EFBIG.
            (void)store_->Games();
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &limit_);
            const rlimit none{2048, limit_.rlim_max};
            full_ = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
        }
    }
    ~HistoryTrouble() { End(); }
    HistoryTrouble(const HistoryTrouble&) = delete;
    HistoryTrouble& operator=(const HistoryTrouble&) = delete;

    history::HistoryStore& store() { return *store_; }

    /// The trouble passes (where it can).
    void End()
    {
        if (!holder_.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::database(holder_, false);
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(holder_);
            holder_.clear();
        }
        if (full_)
            ::setrlimit(RLIMIT_FSIZE, &limit_);
        full_ = false;
    }

    /// Runs @p statement on the file through a connection of the test's own.
    QVariant Raw(const QString& statement) const { return RawQuery(path, statement); }

    QString path;
    bool seeded = false;

private:
    QString kind_;
    std::unique_ptr<history::HistoryStore> store_;
    QString holder_;
    rlimit limit_{};
    bool full_ = false;
};

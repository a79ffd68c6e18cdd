#pragma once

#include "highscorefile.h"

#include <QString>

/// Where the high-score table lives between showings, and its reading and writing.
///
/// The table belongs beside the executable. When that file cannot be written
/// (an installed, read-only game) it goes to a per-user copy, which is then
/// read from on. A file that cannot be read is never overwritten: before the
/// table is written again it is moved aside to "<file>.bad" (".bad.2" ... when
/// that is taken). Writes replace the file whole or not at all.
class HighscoreStore {
public:
    HighscoreStore(QString path, QString fallbackPath);

    /// The running executable's path with its extension replaced by ".high"
    /// (appended when it has none).
    static QString BesideExecutable();
    /// "tarnwick.high" in the per-user application data folder.
    static QString PerUserFile();
    /// The path of @p executable with its extension replaced by ".high".
    static QString HighscorePathFor(const QString& executable);

    /// The file read and written now: the per-user copy once it exists.
    [[nodiscard]] QString activePath() const;

    struct Loaded {
        QList<HighscoreRow> rows;  ///< what could be read
        QString problem;           ///< for the player; empty when all went well
    };
    Loaded load();

    /// @return empty on success, otherwise where the table could not be written and why.
    QString save(const QList<HighscoreRow>& rows);

private:
    bool write(const QString& path, const QByteArray& bytes, QString& why);

    QString path_;
    QString fallbackPath_;
    QString damagedPath_;  // read and found unreadable; set aside before it is replaced
};

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace history {

/// One finished game as the history keeps it.
struct GameRecord {
    struct Word {
        QString word;  ///< upper case
        int points = 0;
    };
    enum class Daily {
        No,        ///< a generated grid
        Result,    ///< the day's first finished game on the day's grid
        Practice,  ///< a later game on a day's grid
    };

    qint64 id = 0;  ///< the store's key; 0 before it is recorded
    QString uid;    ///< the game's own, made when it starts: a game waiting for the history goes in once
    QDateTime started;  ///< UTC
    QDateTime ended;    ///< UTC
    bool timed = true;
    int score = 0;
    QString name;
    std::vector<Word> words;  ///< in the order accepted
    QString longestWord;
    /// Each layout shown while the clock ran, 121 letters column-major, oldest first.
    std::vector<QString> layouts;
    int bestScore = 0;  ///< every word those layouts allowed, found once (the review's figure)
    Daily daily = Daily::No;
    QDate day;              ///< the local date whose grid it was; null unless daily
    int dailyGenerator = 0;  ///< the day generator's version; 0 unless daily
    QString language = QStringLiteral("en");  ///< the id of the language it was played in
};

}  // namespace history

#pragma once

#include "highscorestore.h"

#include <algorithm>

// The two tables test_savecrash's helper writes in turn. Table A holds @p rows rows,
// table B half as many with other names and words, so no mix of them reads as either.
// Both are in table order, as the store writes them.
inline QList<HighscoreRow> SaveTable(char which, int rows)
{
    QList<HighscoreRow> table;
    const int count = which == 'A' ? rows : rows / 2;
    for (int i = 0; i < count; ++i)
        table.append({QString::number(i), QStringLiteral("%1 player %2 \u00e9\t\n").arg(QChar(which)).arg(i),
                      which == 'A' ? QStringLiteral("HOUSE") : QStringLiteral("MOUNTAINS")});
    // Scores of digits only order as plain text does, which is much quicker to sort by.
    std::stable_sort(table.begin(), table.end(),
                     [](const HighscoreRow& a, const HighscoreRow& b) { return a.score < b.score; });
    return table;
}

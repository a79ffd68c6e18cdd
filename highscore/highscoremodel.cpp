/*
 * Feeds a tree view from a list of rows kept in HighscoreBefore order, so a row's position is also
 * its rank. SetRows and Clear replace the contents inside a model reset, while Add inserts a
 * single row and leaves the rest in place. Views read back through data, which takes its text from
 * Column and adapts it to the role asked for.
 */
#include "highscoremodel.h"

#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {

QString Column(const HighscoreRow& row, int column)
{
    switch (column) {
    case 0: return row.score;
    case 1: return row.name;
    case 2: return row.longestWord;
    default: return {};
    }
}

}  // namespace

// The view is only borrowed, and data reads its style, font and column widths on each tooltip
// request. With a null view there are no tips.
HighscoreModel::HighscoreModel(const QTreeView* view, QObject* parent)
    : QAbstractTableModel(parent)
    , view_(view)
{
}

int HighscoreModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children of their own, so a valid parent counts zero.
    return parent.isValid() ? 0 : int(rows_.size());
}

int HighscoreModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant HighscoreModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const QString text = Column(rows_[index.row()], index.column());
    switch (role) {
    case Qt::DisplayRole: return text;
    case Qt::AccessibleTextRole:
        // Orca reads a row's cells as the focus moves to it: with them, its rank and what each is.
        switch (index.column()) {
        case 0: return QStringLiteral("Rank %1, score %2").arg(index.row() + 1).arg(text);
        case 2: return text.isEmpty() ? text : QStringLiteral("longest word ") + text;
        default: return text;
        }
    case Qt::ToolTipRole: {
        // The view cuts a text too long for its column with "…"; the whole of it comes as a tip,
        // never as markup: names are the player's own text.
        if (!view_ || text.isEmpty())
            return {};
        // Room the text loses on both sides: a frame margin of 2 gives 2 * (2 + 1) = 6, so a
        // 100-pixel column fits 94 pixels of text.
        const int margins = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1);
        const QFontMetrics metrics(view_->font());
        return metrics.horizontalAdvance(text) > view_->columnWidth(index.column()) - margins
            ? QVariant(QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"))
            : QVariant();
    }
    default: return {};
    }
}

QVariant HighscoreModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString titles[] = {QStringLiteral("Score"), QStringLiteral("Name"), QStringLiteral("Longest Word")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3)
        return {};
    return titles[section];
}

QString HighscoreModel::SpokenRow(int row) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    const HighscoreRow& r = rows_[row];
    // The score goes in last, so a percent sign in it is not taken for a placeholder.
    QString told = QStringLiteral("Rank %1, score %2").arg(row + 1).arg(r.score);
    if (!r.name.isEmpty())
        told += QStringLiteral(", ") + r.name;
    if (!r.longestWord.isEmpty())
        told += QStringLiteral(", longest word ") + r.longestWord;
    return told;
}

void HighscoreModel::SetRows(QList<HighscoreRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    // A stable sort keeps rows with equal scores in the order they came.
    if (!std::is_sorted(rows_.begin(), rows_.end(), HighscoreBefore))
        std::stable_sort(rows_.begin(), rows_.end(), HighscoreBefore);
    endResetModel();
}

int HighscoreModel::Add(const HighscoreRow& row)
{
    // Scores compare as text: adding "900" to "1000", "900", "950" gives 2, after its equal.
    const int at = int(std::upper_bound(rows_.begin(), rows_.end(), row, HighscoreBefore) - rows_.begin());
    // Views must be told before the list changes; first and last are the same for one row.
    beginInsertRows({}, at, at);
    rows_.insert(at, row);
    endInsertRows();
    return at;
}

void HighscoreModel::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

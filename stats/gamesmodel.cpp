/*
 * Serves the history's games as a flat table, fetching them a page at a time as more are asked
 * for. Columns() is the one description of the columns: counts, titles, cell texts and alignment
 * all come from it, in its order. rows_ holds what was fetched so far, and total_ is the number of
 * rows at which fetching stops.
 */
#include "gamesmodel.h"

namespace stats {

const std::vector<GamesModel::Column>& GamesModel::Columns()
{
    static const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    static const std::vector<Column> columns{
        {QStringLiteral("Date"),
         [](const history::GameRow& game) {
             return game.ended.isValid() ? game.ended.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                         : QStringLiteral("unknown");
         }},
        {QStringLiteral("Score"), [](const history::GameRow& game) { return QString::number(game.score); }, right},
        {QStringLiteral("Words"), [](const history::GameRow& game) { return QString::number(game.words); }, right},
        {QStringLiteral("Longest word"), [](const history::GameRow& game) { return game.longestWord; }},
        {QStringLiteral("Clock"),
         [](const history::GameRow& game) { return game.timed ? QStringLiteral("timed") : QStringLiteral("untimed"); }},
        {QStringLiteral("Day's grid"),
         [](const history::GameRow& game) {
             // A game that was not the day's grid gives an empty text: its cell stays blank, and
             // the accessible text says "none".
             switch (game.daily) {
             case history::GameRecord::Daily::Result: return QStringLiteral("result");
             case history::GameRecord::Daily::Practice: return QStringLiteral("practice");
             case history::GameRecord::Daily::No: break;
             }
             return QString();
         }},
    };
    return columns;
}

// Only the count is taken here; the table starts with no rows, and fetchMore() brings the first.
GamesModel::GamesModel(history::Store& store, int count, QObject* parent)
    : QAbstractTableModel(parent)
    , store_(store)
    , total_(count)
{
}

int GamesModel::rowCount(const QModelIndex& parent) const
{
    // In a table model cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int GamesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Columns().size());
}

QVariant GamesModel::data(const QModelIndex& index, int role) const
{
    // Rows not fetched yet count as out of range, even when total_ includes them.
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(Columns().size()))
        return {};
    const Column& column = Columns()[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole: return column.text(rows_[std::size_t(index.row())]);
    case Qt::AccessibleTextRole: {
        // Heard with its column's name: a bare "300" or "timed" says little in a row of six.
        const QString text = column.text(rows_[std::size_t(index.row())]);
        return column.title + QStringLiteral(": ") + (text.isEmpty() ? QStringLiteral("none") : text);
    }
    case Qt::TextAlignmentRole: return int(column.alignment);
    default: return {};
    }
}

QVariant GamesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(Columns().size()))
        return {};
    return Columns()[std::size_t(section)].title;
}

bool GamesModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && int(rows_.size()) < total_;
}

void GamesModel::fetchMore(const QModelIndex& parent)
{
    // Guards against a call made without asking canFetchMore() first.
    if (!canFetchMore(parent))
        return;
    // The number of rows held is where the next page starts, so rows_ must stay in the store's
    // order without gaps.
    std::vector<history::GameRow> more = store_.GameRows(int(rows_.size()), kPage);
    // The history gave fewer than it counted (a game gone meanwhile): the list ends there.
    if (more.empty()) {
        total_ = int(rows_.size());
        return;
    }
    // The last row is inclusive: with 50 held and 20 more, the new rows are 50 to 69. Views must
    // be told before rows_ changes and again after it, and an empty page would give a range that
    // ends before it starts, hence the return above.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    endInsertRows();
}

void GamesModel::FetchAll()
{
    // This ends because each round either adds rows or, on an empty page, lowers total_ to what is
    // held.
    while (canFetchMore({}))
        fetchMore({});
}

// The pointer leads into rows_, so the next fetch may invalidate it; use it at once or copy the
// row. A row out of range gives null.
const history::GameRow* GamesModel::Row(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? &rows_[std::size_t(row)] : nullptr;
}

}  // namespace stats

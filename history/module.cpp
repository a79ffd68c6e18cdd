#include "historystore.h"

extern "C" Q_DECL_EXPORT history::Store* tarnwick_make_history_store()
{
    return new history::HistoryStore();
}

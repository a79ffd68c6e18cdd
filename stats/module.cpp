// The Statistics window and the charts it draws, as a module the game loads
// only when the window is asked for.
#include "uStatistics.h"
#include "version.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT QDialog* tarnwick_make_statistics(history::Store* store, const stats::OpenReview* review,
                                                           QWidget* owner)
{
    const stats::OpenReview none;
    return store ? new TfrmStatistics(*store, review ? *review : none, owner)
                 : new TfrmStatistics(std::vector<history::GameRecord>{}, review ? *review : none, owner);
}

static_assert(std::is_same_v<decltype(&tarnwick_make_statistics), stats::MakeWindow>);

extern "C" Q_DECL_EXPORT const char* tarnwick_module_version()
{
    return TARNWICK_VERSION;
}

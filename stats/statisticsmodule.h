#pragma once

#include "gamerecord.h"
#include "store.h"

#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace stats {

/// Opens the review of a past game; the main window supplies it.
using OpenReview = std::function<void(const history::GameRecord&)>;

/// What the Statistics module exports under kMakeWindowSymbol: a new Statistics
/// window of the games of @p store (which outlives the window) with @p owner as
/// its owner, not yet shown, owned by the caller. @p review may be empty: then a
/// past game opens nothing. The module stays loaded for the rest of the process.
using MakeWindow = QDialog* (*)(history::Store* store, const OpenReview* review, QWidget* owner);
inline constexpr char kMakeWindowSymbol[] = "tarnwick_make_statistics";

}  // namespace stats

#pragma once

class TfrmTarnwick;

/// How long a signal to quit may take to end the game.
namespace QuitDeadlines {
/// From the signal to the start of the orderly close. Longer, and the game
/// is stuck outside its event loop (a file that never answers): it ends.
inline constexpr unsigned kUnheardSeconds = 5;
/// For the orderly close itself, which may wait for another copy's lock.
inline constexpr unsigned kClosingSeconds = 20;
/// Signals closer than this to the first are the same request.
inline constexpr int kRepeatMs = 1000;
}  // namespace QuitDeadlines

/// Turns SIGTERM, SIGINT and SIGHUP (a logout, a closed terminal, a shutdown)
/// into an orderly close of @p window: a finished game is recorded, an open
/// table saved, the settings saved, and then the program ends.
///
/// The handler only writes to a pipe; the window hears of it from the event
/// loop, so nothing unsafe runs inside the signal handler. A close that does
/// not begin or end within its deadline, or a second signal to quit, ends the
/// program at once as the signal would without a handler.
///
/// A display that goes away ends the program too (Qt ends it at once): what
/// the close would keep is kept first, the name prompt answered with the name
/// it shows.
void CloseOnQuitSignals(TfrmTarnwick& window);

#pragma once

class TfrmTarnwick;

/// Turns SIGTERM, SIGINT and SIGHUP (a logout, a closed terminal, a shutdown)
/// into an orderly close of @p window: a finished game is recorded, an open
/// table saved, the settings saved, and then the program ends.
///
/// The handler only writes to a pipe; the window hears of it from the event
/// loop, so nothing unsafe runs inside the signal handler.
void CloseOnQuitSignals(TfrmTarnwick& window);

#pragma once

#include <optional>

/// Answers --help and --version, the only options the game has, before any
/// window system is touched, so both work without a display.
/// @return the exit code when the program is to end at once (the answer is
///         printed on standard output); nothing when the game should start.
///         Other arguments are left alone for QApplication, which takes its
///         own (-platform, -style, ...) and ignores the rest.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);

#pragma once

#include <cstddef>
#include <string>

namespace tarnwick {

inline constexpr int kGameSeconds = 300;

/// What the clock label shows for a number of seconds left.
struct ClockFace {
    std::string text;  ///< m:ss, as 4:59, 1:05, 0:00
    bool red = false;  ///< from 0:29 down
};

/// Minutes and seconds by truncating division.
ClockFace FaceFor(int secondsLeft);

/// What a listener is told as the clock reaches @p secondsLeft: the time left at
/// each whole minute, at 0:30 and at 0:10; empty for every other second and at
/// 0:00, where the end of the game is told instead (EndAnnouncement).
std::string ClockAnnouncement(int secondsLeft);

/// How a game ended, for a listener.
enum class GameEnd { TimeUp, Stopped };

/// What a listener is told when a game ends: how, the final score and the
/// number of words found, as "Time is up. Score: 360, 4 words."
std::string EndAnnouncement(GameEnd how, int score, std::size_t words);

}  // namespace tarnwick

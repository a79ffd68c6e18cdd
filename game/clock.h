#pragma once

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

}  // namespace tarnwick

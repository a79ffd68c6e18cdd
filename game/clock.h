#pragma once

#include <cstddef>
#include <cstdint>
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

/// A game's seconds counted from a steady clock whose readings, in milliseconds, the
/// caller passes in: time counts only while the clock runs, so a hold keeps the part of
/// a second already run, and a program that stood still catches up at its next reading.
class SteadySeconds {
public:
    /// A tick may come a little before its second ends (timers round to milliseconds, a
    /// coarse one fires up to 5% early): a second that ends this soon after a reading counts at it.
    static constexpr std::int64_t kEarlyMs = 100;

    /// Nothing run, held.
    void Reset() { *this = {}; }
    /// Runs from @p nowMs; nothing when it runs already.
    void Run(std::int64_t nowMs);
    /// Holds at @p nowMs, keeping the time run so far; nothing when it is held already.
    void Hold(std::int64_t nowMs);
    [[nodiscard]] bool Running() const { return running_; }
    /// The whole seconds run by @p nowMs that were not counted before; they are counted now.
    std::int64_t Count(std::int64_t nowMs);

private:
    [[nodiscard]] std::int64_t RunMs(std::int64_t nowMs) const;

    std::int64_t heldMs_ = 0;  // run before the stretch that runs now
    std::int64_t sinceMs_ = 0;  // when that stretch began
    bool running_ = false;
    std::int64_t counted_ = 0;
};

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

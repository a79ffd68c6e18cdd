/*
 * Words the time left and the game's end, and counts played seconds from millisecond readings the
 * caller supplies. Run opens a stretch, Hold banks it in heldMs_, and Count hands out the whole
 * seconds not yet handed out.
 */
#include "clock.h"

#include <algorithm>

namespace tarnwick {

ClockFace FaceFor(int secondsLeft)
{
    const int m = secondsLeft / 60;
    const int s = secondsLeft % 60;
    ClockFace face;
    face.text = std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
    face.red = m == 0 && s < 30;
    return face;
}

void SteadySeconds::Run(std::int64_t nowMs)
{
    // A repeated Run must not move sinceMs_, or the stretch so far would be lost.
    if (running_)
        return;
    running_ = true;
    sinceMs_ = nowMs;
}

void SteadySeconds::Hold(std::int64_t nowMs)
{
    if (!running_)
        return;
    // Read before running_ is cleared, as RunMs then leaves out the open stretch.
    heldMs_ = RunMs(nowMs);
    running_ = false;
}

std::int64_t SteadySeconds::RunMs(std::int64_t nowMs) const
{
    // A reading from before the stretch began is no time at all, not time taken back.
    return heldMs_ + (running_ ? std::max<std::int64_t>(0, nowMs - sinceMs_) : 0);
}

std::int64_t SteadySeconds::Count(std::int64_t nowMs)
{
    const std::int64_t whole = (RunMs(nowMs) + kEarlyMs) / 1000;
    // With counted_ at 3 and whole at 5 this gives 2, so a late call catches up; an earlier
    // reading gives 0.
    const std::int64_t due = std::max<std::int64_t>(0, whole - counted_);
    counted_ += due;
    return due;
}

std::string ClockAnnouncement(int secondsLeft)
{
    // Zero would otherwise pass the whole-minute test below.
    if (secondsLeft <= 0)
        return {};
    if (secondsLeft % 60 == 0) {
        const int minutes = secondsLeft / 60;
        return std::to_string(minutes) + (minutes == 1 ? " minute left" : " minutes left");
    }
    if (secondsLeft == 30 || secondsLeft == 10)
        return std::to_string(secondsLeft) + " seconds left";
    return {};
}

std::string EndAnnouncement(GameEnd how, int score, std::size_t words)
{
    return std::string(how == GameEnd::TimeUp ? "Time is up." : "Game over.") + " Score: " + std::to_string(score)
           + ", " + std::to_string(words) + (words == 1 ? " word." : " words.");
}

}  // namespace tarnwick

#pragma once

#include "scoring.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

/// The status line's text for a refused word; empty for an accepted one.
std::string_view VerdictText(Verdict verdict);

/// What a listener is told of a submission: a refusal as the status line says it,
/// an accepted word with its points and the new score, as "CANDOR, 60 points, score 150".
std::string OutcomeAnnouncement(const Submission& submission, int score);

/// What a listener is told as a game starts: "New game, 5 minutes" or "New game, untimed";
/// on the day's grid (@p day as 2026-12-18, otherwise empty) also the day and whether
/// the game counts: "New game on today's grid, 2026-12-18: this game is practice, 5 minutes".
std::string StartAnnouncement(bool timed, int secondsLeft, std::string_view day, bool practice);

/// What a listener is told when a language is chosen: its name and the words of its
/// list, grouped by thousands, as "Deutsch (German): 353,066 words".
std::string LanguageAnnouncement(std::string_view name, std::size_t words);

/// Told for a letter typed while no game runs, and while a game is paused.
inline constexpr std::string_view kNoGameText = "No game is running";
inline constexpr std::string_view kPausedText = "Paused";

}  // namespace tarnwick

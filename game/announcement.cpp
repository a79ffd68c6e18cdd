/*
 * Puts game events and results into the English text told to the player. The functions work from
 * their arguments alone and keep no state, so call order does not matter. Refusals come from
 * VerdictText, so the announcement and the status line share one wording.
 */
#include "announcement.h"

namespace tarnwick {

namespace {

std::string Grouped(std::size_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 353066 that
        // is at i = 3, giving 353,066. The i > 0 test keeps 100 from becoming ,100.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string Minutes(int seconds)
{
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    std::string told = std::to_string(minutes);
    told += minutes == 1 ? " minute" : " minutes";
    // 300 gives "5 minutes", 61 gives "1 minute 1 second".
    if (rest > 0) {
        told += ' ';
        told += std::to_string(rest);
        told += rest == 1 ? " second" : " seconds";
    }
    return told;
}

}  // namespace

std::string_view VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::TooShort: return "Only words 3 letters or longer are accepted";
    case Verdict::IllegalLetters: return "Word Contains Illegal Letters";
    case Verdict::NotInWordList: return "Word not found!";
    case Verdict::AlreadyFound: return "You have already entered that word!";
    case Verdict::Accepted: break;
    }
    return {};
}

std::string OutcomeAnnouncement(const Submission& submission, int score)
{
    if (submission.verdict != Verdict::Accepted)
        return std::string(VerdictText(submission.verdict));
    return submission.word + ", " + std::to_string(submission.points) + " points, score " + std::to_string(score);
}

std::string StartAnnouncement(bool timed, int secondsLeft, std::string_view day, bool practice)
{
    std::string told = "New game";
    // Without a day, practice has no effect on the text.
    if (!day.empty())
        told += " on today's grid, " + std::string(day) + ": this game is " + (practice ? "practice" : "your result");
    return told + ", " + (timed ? Minutes(secondsLeft) : std::string("untimed"));
}

std::string LanguageAnnouncement(std::string_view name, std::size_t words)
{
    return std::string(name) + ": " + Grouped(words) + (words == 1 ? " word" : " words");
}

}  // namespace tarnwick

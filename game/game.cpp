/*
 * Keeps the state of one game and applies the rules to it. Start resets it, picks and typing build
 * a word in trace_, and Submit checks a word against the letter pool rather than the layout on
 * show. Before the first Start the letters are empty, which is how several methods tell that there
 * is no game yet. Arrangements only grow during a game, and End notes how many of them count as
 * played.
 */
#include "game.h"

namespace tarnwick {

void Game::Generate(RandomEngine& random, std::string_view letters)
{
    Start(GenerateLetters(random, letters));
}

void Game::Start(std::string letters)
{
    secondsLeft_ = kGameSeconds;
    trace_.Clear();
    letterPool_ = std::move(letters);
    cells_ = letterPool_;
    arrangements_.assign(1, cells_);
    // playedLayouts_ may keep its old value, since Played reads it only once ended_ is set, and
    // End writes it then.
    ended_ = false;
    pausedByPlayer_ = false;
    holds_ = 0;
    score_ = 0;
    foundWords_.clear();
    longestWord_.clear();
}

void Game::Shuffle(RandomEngine& random)
{
    if (letterPool_.empty())
        return;
    Rearrange(LayRowByRow(ShuffleLetters(letterPool_, random)));
}

void Game::Rearrange(std::string cells)
{
    if (letterPool_.empty())
        return;
    cells_ = std::move(cells);
    trace_.Hold();
    // Words accepted on this layout stay the game's after the next Shuffle, so the review needs it.
    arrangements_.push_back(cells_);
}

bool Game::Pick(Cell cell)
{
    if (Paused() || !AcceptsPick(trace_.Last(), cell))
        return false;
    trace_.Pick(cell, LetterAt(cell));
    return true;
}

bool Game::Type(char letter)
{
    return !cells_.empty() && !Paused() && trace_.Type(cells_, letter);
}

void Game::Backspace()
{
    trace_.Backspace();
}

void Game::ClearWord()
{
    trace_.Clear();
}

Game::SubmitResult Game::Submit(std::string_view typed, const Dictionary& dictionary)
{
    const std::string submitted(typed);  // typed may be Word(), which ends here
    trace_.Clear();
    SubmitResult result{CheckWord(submitted, letterPool_, dictionary, foundWords_)};
    if (result.submission.verdict == Verdict::Accepted) {
        const std::string& word = result.submission.word;
        // Listed only after CheckWord has seen foundWords_ without this word.
        foundWords_.push_back(word);
        result.newLongest = IsNewLongest(longestWord_, word);
        if (result.newLongest)
            longestWord_ = word;
        score_ += result.submission.points;
    }
    return result;
}

bool Game::Tick()
{
    if (Paused())
        return false;
    --secondsLeft_;
    // Only reports that time is up; ending the game is left to the caller's End.
    return secondsLeft_ <= 0;
}

void Game::End()
{
    if (ended_)
        return;
    ended_ = true;
    // A paused game can be ended, and a pause left standing would make Pick and Type refuse
    // letters on the layouts explored afterwards.
    pausedByPlayer_ = false;
    holds_ = 0;
    playedLayouts_ = arrangements_.size();
}

bool Game::TogglePause()
{
    pausedByPlayer_ = Running() && !pausedByPlayer_;
    return pausedByPlayer_;
}

void Game::Hold()
{
    if (Running())
        ++holds_;
}

void Game::Release()
{
    // Start and End zero the count while a window may still hold the clock, so its late Release
    // must not take it below zero.
    if (holds_ > 0)
        --holds_;
}

PlayedGame Game::Played() const
{
    const std::size_t played = ended_ ? playedLayouts_ : arrangements_.size();
    return {{arrangements_.begin(), arrangements_.begin() + std::ptrdiff_t(played)}, letterPool_, foundWords_,
            cells_};
}

char Game::LetterAt(Cell cell) const
{
    return cells_.empty() ? '\0' : cells_[CellIndex(cell)];
}

}  // namespace tarnwick

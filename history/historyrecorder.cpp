#include "historyrecorder.h"

#include "daily.h"
#include "game.h"
#include "historyloader.h"
#include "solver.h"
#include "store.h"

#include <QFileInfo>

#include <algorithm>

namespace history {

HistoryRecorder::HistoryRecorder(Store* store, SteadyClock steady)
    : store_(store)
    , steady_(steady ? std::move(steady) : SteadyClock(&std::chrono::steady_clock::now))
{
}

HistoryRecorder::~HistoryRecorder() = default;

Store& HistoryRecorder::store()
{
    if (!store_) {
        ownStore_ = OpenStore();
        store_ = ownStore_.get();
    }
    return *store_;
}

bool HistoryRecorder::MayHaveWaiting() const
{
    if (store_)
        return store_->Waiting() > 0;
    return QFileInfo::exists(WaitingPathOf(PerUserHistoryFile()));
}

int HistoryRecorder::Waiting()
{
    return store().Waiting();
}

QString HistoryRecorder::KeepWaiting()
{
    store().KeepWaiting();
    return store().TakeReport();
}

void HistoryRecorder::Started(const QDateTime& now, bool timed, const QDate& day, const QString& language,
                              const std::string& languageName)
{
    running_ = true;
    language_ = language;
    languageName_ = languageName;
    timed_ = timed;
    started_ = now.toUTC();
    startedSteady_ = steady_();
    endedSteady_.reset();
    day_ = day;
    practice_ = false;
    attempt_ = false;
    if (day.isValid()) {
        attempt_ = !(attemptedOn_ == day && attemptedIn_ == language) && !store().DayPlayed(day, language);
        practice_ = !attempt_ || !timed;
        attemptedOn_ = day;
        attemptedIn_ = language;
    }
}

QString HistoryRecorder::Left(const tarnwick::Game& game, const QString& name, const tarnwick::Solver& solver,
                              const QDateTime& now)
{
    if (Attempt())
        return Finished(game, name, solver, now);
    running_ = false;
    return {};
}

void HistoryRecorder::Ended()
{
    if (running_ && !endedSteady_)
        endedSteady_ = steady_();
}

void HistoryRecorder::ClockStood()
{
    if (running_) {
        timed_ = false;
        practice_ = practice_ || day_.isValid();
    }
}

QString HistoryRecorder::Finished(const tarnwick::Game& game, const QString& name, const tarnwick::Solver& solver,
                                  [[maybe_unused]] const QDateTime& now)
{
    if (!running_)
        return {};
    running_ = false;

    GameRecord record;
    record.started = started_;
    const auto lasted =
        std::chrono::duration_cast<std::chrono::milliseconds>(endedSteady_.value_or(steady_()) - startedSteady_);
    record.ended = started_.addMSecs(std::max<qint64>(0, lasted.count()));
    record.timed = timed_;
    record.score = game.Score();
    record.name = name;
    for (const std::string& word : game.FoundWords())
        record.words.push_back({QString::fromLatin1(word), tarnwick::WordPoints(word.size())});
    record.longestWord = QString::fromLatin1(game.LongestWord());
    record.language = language_;
    const tarnwick::PlayedGame played = game.Played();
    for (const std::string& layout : played.layouts)
        record.layouts.push_back(QString::fromLatin1(layout));
    record.bestScore = solver.SolvePlayed(played).maxScore;
    if (day_.isValid()) {
        record.day = day_;
        record.daily = GameRecord::Daily::Result;
        record.dailyGenerator = tarnwick::kDailyGeneratorVersion;
    }

    const bool kept = store().Record(record);
    if (day_.isValid()) {
        // A game the history could not take yet is judged by what this window has seen, and by the
        // history where it can still be read: another copy may have played the day's result.
        const bool practice = kept ? record.daily == GameRecord::Daily::Practice
                                   : practice_ || !record.timed || store().DayResult(day_, language_).has_value();
        resultLine_ = QString::fromStdString(tarnwick::DailyResultLine(
            {day_.year(), day_.month(), day_.day()}, record.score, int(record.words.size()),
            record.longestWord.toStdString(), record.bestScore, practice, languageName_));
    }
    return store().TakeReport();
}

}  // namespace history

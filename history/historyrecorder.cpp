#include "historyrecorder.h"

#include "daily.h"
#include "game.h"
#include "historyloader.h"
#include "solver.h"
#include "store.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace history {

HistoryRecorder::HistoryRecorder(Store* store, SteadyClock steady)
    : store_(store)
    , steady_(steady ? std::move(steady) : SteadyClock(&std::chrono::steady_clock::now))
{
}

HistoryRecorder::~HistoryRecorder()
{
    StopKeepingAside();
}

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

QString HistoryRecorder::KeepWaiting(bool* more)
{
    const bool done = store().KeepWaiting(Store::kSlice);
    if (more)
        *more = !done && store().lastProblem().isEmpty();
    return store().TakeReport();
}

void HistoryRecorder::Closing()
{
    // Only a store in use can hold games in memory (they go in with any slice); those in the
    // waiting file go in at the next start.
    StopKeepingAside();
    if (!store_ || store_->Waiting() == 0)
        return;
    store_->KeepWaiting(Store::kSlice);
    if (const QString where = store_->WhereGamesWait(); !where.isEmpty())
        std::fprintf(stderr, "Tarnwick: %s\n", qPrintable(where));
}

void HistoryRecorder::KeepWaitingAside(QObject* context, const std::function<void(const QString&)>& told)
{
    if (aside_)
        return;  // at it already
    if (store_) {
        // A store handed in (a test's) lives on this thread: a slice a turn.
        bool more = false;
        told(KeepWaiting(&more));
        if (more)
            QTimer::singleShot(0, context, [this, context, told] { KeepWaitingAside(context, told); });
        return;
    }
    // The per-user history: a store of its own on a thread of its own, so however long the queue,
    // the window goes on answering. Two stores at once are safe: each game goes in once, by its uid.
    auto report = std::make_shared<QString>();
    aside_ = QThread::create([report] {
        const std::unique_ptr<Store> store = OpenStore();
        while (!QThread::currentThread()->isInterruptionRequested() && !store->KeepWaiting(Store::kSlice)
               && store->lastProblem().isEmpty()) {
        }
        *report = store->TakeReport();
    });
    QObject::connect(aside_, &QThread::finished, context, [this, report, told] {
        StopKeepingAside();
        told(*report);
    });
    aside_->start(QThread::LowPriority);
}

// Waits at most for the slice in hand.
void HistoryRecorder::StopKeepingAside()
{
    if (!aside_)
        return;
    aside_->requestInterruption();
    aside_->wait();
    delete std::exchange(aside_, nullptr);
}

QString HistoryRecorder::Started(const QDateTime& now, bool timed, const QDate& day, const QString& language,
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
    unsure_ = false;
    uid_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (day.isValid()) {
        attempt_ = !(attemptedOn_ == day && attemptedIn_ == language) && !store().DayPlayed(day, language);
        // A history held by another program cannot say whether the day was played: no promise then.
        unsure_ = attempt_ && !store().lastProblem().isEmpty();
        practice_ = !attempt_ || !timed;
        attemptedOn_ = day;
        attemptedIn_ = language;
    }
    if (attempt_) {
        // On disk before the letters show: a kill from here on still spends the day's attempt.
        GameRecord tried;
        tried.uid = uid_;
        tried.started = started_;
        tried.ended = started_;
        tried.timed = timed_;
        tried.name = QString();
        tried.day = day_;
        tried.daily = GameRecord::Daily::Result;
        tried.dailyGenerator = tarnwick::kDailyGeneratorVersion;
        tried.language = language_;
        if (!store().Begin(tried))
            return store().TakeReport();
    }
    return {};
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
    record.uid = uid_;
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

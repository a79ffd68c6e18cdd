// The cost of a key while a word is built: the grid of the real main window
// painted with the walk of a word of N letters (0: no word), and a letter typed
// into the word box and taken back (two keys, each traced and painted).
// Offscreen; QT_SCALE_FACTOR=2 measures a screen of twice the density.
#include "application.h"
#include "highscorestore.h"
#include "historystore.h"
#include "lettergrid.h"
#include "soundcues.h"
#include "uTarnwick.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Silent : SoundCues {
    void play(Cue) override {}
};

// One window for every benchmark, its files in a folder of its own.
struct Window {
    QTemporaryDir dir;
    Silent sounds;
    std::unique_ptr<HighscoreStore> scores;
    std::unique_ptr<history::HistoryStore> games;
    std::unique_ptr<TfrmTarnwick> window;
    TLetterGrid* grid = nullptr;
    QLineEdit* word = nullptr;
    QImage target;

    Window()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        scores = std::make_unique<HighscoreStore>(dir.filePath(QStringLiteral("tarnwick.high")), QString());
        games = std::make_unique<history::HistoryStore>(dir.filePath(QStringLiteral("tarnwick.history")));
        TfrmTarnwick::Services services;
        services.sounds = &sounds;
        services.highscores = scores.get();
        services.history = games.get();
        window = std::make_unique<TfrmTarnwick>(services);
        window->show();
        QApplication::processEvents();
        window->findChild<QAbstractButton*>(QStringLiteral("btnGenerate"))->click();
        grid = window->findChild<TLetterGrid*>(QStringLiteral("sgLetterGrid"));
        word = window->findChild<QLineEdit*>(QStringLiteral("txtWord"));
        word->setFocus();
        const qreal ratio = grid->devicePixelRatioF();
        target = QImage((QSizeF(grid->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
    }

    void key(int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(word, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(word, &release);
    }

    void paint() { grid->render(&target); }

    // Types the letters along rows 0, 1, 2 ... (each row back the other way): a walk of @p letters.
    void buildWord(int letters)
    {
        key(Qt::Key_Escape);
        for (int i = 0; i < letters; ++i) {
            const int row = i / TLetterGrid::kCells;
            const int step = i % TLetterGrid::kCells;
            const int column = row % 2 == 0 ? step : TLetterGrid::kCells - 1 - step;
            const QString letter = grid->cellText(column, row);
            key(Qt::Key_A + (letter[0].unicode() - 'A'), letter);
        }
    }
};

std::unique_ptr<Window> theWindow;  // made once the application is, gone before it

Window& TheWindow()
{
    if (!theWindow)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

void GridPaint(benchmark::State& state)
{
    Window& w = TheWindow();
    w.buildWord(int(state.range(0)));
    if (w.grid->walk().size() != state.range(0))
        state.SkipWithError("the walk is not as long as the word typed");
    for (auto _ : state) {
        w.paint();
        benchmark::DoNotOptimize(w.target.constBits());
    }
    state.counters["walk"] = double(w.grid->walk().size());
}
BENCHMARK(GridPaint)->Arg(0)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

// A letter typed after N, then Backspace: per iteration two keys, each traced and painted.
void TypeAndTakeBack(benchmark::State& state)
{
    Window& w = TheWindow();
    const int letters = int(state.range(0));
    w.buildWord(letters);
    const int row = letters / TLetterGrid::kCells;
    const int step = letters % TLetterGrid::kCells;
    const int column = row % 2 == 0 ? step : TLetterGrid::kCells - 1 - step;
    const QString next = w.grid->cellText(column, row);
    for (auto _ : state) {
        w.key(Qt::Key_A + (next[0].unicode() - 'A'), next);
        w.paint();
        w.key(Qt::Key_Backspace);
        w.paint();
    }
    if (w.grid->walk().size() != letters)
        state.SkipWithError("the word changed");
    state.counters["keys"] = benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate);
}
BENCHMARK(TypeAndTakeBack)->Arg(0)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ConfigureApplication();
    benchmark::RunSpecifiedBenchmarks();
    theWindow.reset();
    benchmark::Shutdown();
    return 0;
}

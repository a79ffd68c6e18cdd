// The engine's costs: the word list, a submission, Generate, Shuffle, the grid solver and a game's review.
#include "dictionary.h"
#include "game.h"
#include "solver.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace tarnwick;

namespace {

const std::string& WordList()
{
    static const std::string bytes = [] {
        std::ifstream file(TARNWICK_SOURCE_DIR "/resources/wordlist.txt", std::ios::binary);
        std::ostringstream out;
        out << file.rdbuf();
        return out.str();
    }();
    return bytes;
}

// The largest other language's list, German.
const std::string& GermanList()
{
    static const std::string bytes = [] {
        std::ifstream file(TARNWICK_SOURCE_DIR "/resources/languages/de.txt", std::ios::binary);
        std::ostringstream out;
        out << file.rdbuf();
        return out.str();
    }();
    return bytes;
}

const Dictionary& Loaded()
{
    static const Dictionary d = [] {
        Dictionary x;
        x.LoadInPlace(WordList());
        return x;
    }();
    return d;
}

void ReportSize(benchmark::State& state, const Dictionary& d)
{
    state.counters["entries"] = double(d.Count());
    state.counters["bytes_held"] = double(d.MemoryUsed());
    state.counters["list_bytes"] = double(WordList().size());
    state.counters["held_per_list_byte"] = double(d.MemoryUsed()) / double(WordList().size());
}

// As the game loads the embedded list: read where it lies.
void DictionaryLoadInPlace(benchmark::State& state)
{
    Dictionary d;
    for (auto _ : state) {
        d.LoadInPlace(WordList());
        benchmark::DoNotOptimize(d.Count());
    }
    ReportSize(state, d);
}
BENCHMARK(DictionaryLoadInPlace)->Unit(benchmark::kMillisecond);

// The German list, as the game loads it at its first lookup once German is chosen.
void GermanLoadInPlace(benchmark::State& state)
{
    Dictionary d;
    for (auto _ : state) {
        d.LoadInPlace(GermanList());
        benchmark::DoNotOptimize(d.Count());
    }
    state.counters["entries"] = double(d.Count());
    state.counters["list_bytes"] = double(GermanList().size());
}
BENCHMARK(GermanLoadInPlace)->Unit(benchmark::kMillisecond);

// The German trie, built for the review and the day's best score.
void GermanSolverBuild(benchmark::State& state)
{
    Dictionary d;
    d.LoadInPlace(GermanList());
    for (auto _ : state) {
        Solver solver(d);
        benchmark::DoNotOptimize(solver.TrieNodes());
    }
}
BENCHMARK(GermanSolverBuild)->Unit(benchmark::kMillisecond);

// As tests and a compressed resource load a list: from a copy.
void DictionaryLoadCopy(benchmark::State& state)
{
    Dictionary d;
    for (auto _ : state) {
        d.Load(WordList());
        benchmark::DoNotOptimize(d.Count());
    }
    ReportSize(state, d);
}
BENCHMARK(DictionaryLoadCopy)->Unit(benchmark::kMillisecond);

void DictionaryHit(benchmark::State& state)
{
    const Dictionary& d = Loaded();
    const char* words[] = {"aardvark", "house", "mountains", "zymurgy", "elephant", "cat", "quixotic", "table"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.Contains(words[i++ % 8]));
}
BENCHMARK(DictionaryHit);

void DictionaryMiss(benchmark::State& state)
{
    const Dictionary& d = Loaded();
    const char* words[] = {"aardvarkz", "hous", "mountainss", "zzz", "qqqq", "catt", "xylophonez", "tablez"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.Contains(words[i++ % 8]));
}
BENCHMARK(DictionaryMiss);

// All the checks and the scoring of one word, on a game that has not found it yet.
void Submission(benchmark::State& state)
{
    RandomEngine random(1);
    Game game;
    game.Generate(random);
    const Dictionary& d = Loaded();
    const Solver solver(d);
    const GridWords words = solver.Solve(game.Cells(), game.LetterPool());
    const std::string word = words.words.front().word;  // accepted: every check runs
    for (auto _ : state) {
        state.PauseTiming();
        Game fresh = game;
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh.Submit(word, d));
    }
}
BENCHMARK(Submission);

void Generate(benchmark::State& state)
{
    RandomEngine random(1);
    Game game;
    for (auto _ : state) {
        game.Generate(random);
        benchmark::DoNotOptimize(game.Cells().data());
    }
}
BENCHMARK(Generate);

void Shuffle(benchmark::State& state)
{
    RandomEngine random(1);
    Game game;
    game.Generate(random);
    for (auto _ : state) {
        game.Shuffle(random);
        benchmark::DoNotOptimize(game.Cells().data());
    }
}
BENCHMARK(Shuffle);

void SolverBuild(benchmark::State& state)
{
    for (auto _ : state) {
        Solver solver(Loaded());
        benchmark::DoNotOptimize(solver.TrieNodes());
    }
    state.counters["trie_nodes"] = double(Solver(Loaded()).TrieNodes());
}
BENCHMARK(SolverBuild)->Unit(benchmark::kMillisecond);

// A full grid against the whole list, on ten random grids in turn.
void SolveGrid(benchmark::State& state)
{
    const Solver solver(Loaded());
    RandomEngine random(2026);
    std::vector<Game> games(10);
    for (Game& g : games)
        g.Generate(random);
    std::size_t i = 0;
    std::size_t words = 0;
    for (auto _ : state) {
        const Game& g = games[i++ % games.size()];
        const GridWords result = solver.Solve(g.Cells(), g.LetterPool());
        words += result.words.size();
    }
    state.counters["words_per_grid"] = double(words) / double(state.iterations());
}
BENCHMARK(SolveGrid)->Unit(benchmark::kMicrosecond);

// The review after a game with two Shuffles: three layouts of one pool, solved and merged.
// The time is for the whole game; per layout it is a third of it.
void SolveGameOfThreeLayouts(benchmark::State& state)
{
    const Solver solver(Loaded());
    RandomEngine random(2026);
    std::vector<Game> games(10);
    for (Game& g : games) {
        g.Generate(random);
        g.Shuffle(random);
        g.Shuffle(random);
    }
    std::size_t i = 0;
    std::size_t words = 0;
    for (auto _ : state) {
        const GridWords result = solver.SolveGame(games[i++ % games.size()]);
        words += result.words.size();
    }
    state.counters["layouts"] = 3;
    state.counters["words_per_game"] = double(words) / double(state.iterations());
}
BENCHMARK(SolveGameOfThreeLayouts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

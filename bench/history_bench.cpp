// Benchmarks of the undo history: Undo and Redo of a Delete of every second entry of 65,536 against
// the Delete itself, the take and put that they are made of at growing sizes, and the memory
// that the history needs to undo a Delete of every entry of freedoom2.wad against the directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <malloc.h>

#include "fosker.h"
#include "history.h"
#include "pellam.h"
#include "ratio_reporter.h"

namespace {

const char kFreedoom2[] = "/usr/share/games/doom/freedoom2.wad";
constexpr int32_t kManyEntries = 65536;

// A record of count entries named L00000..., 16 bytes each.
void MakeRecord(WadRecord* wad, int32_t count)
{
    PellamAllocWad(wad);
    std::vector<PellamEntry> entries(static_cast<size_t>(count), PellamEntry{});
    for (int32_t i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "L%05X", static_cast<unsigned>(i));
        std::memcpy(entries[i].name, name, 8);
        entries[i].size = 16;
        entries[i].data = static_cast<uint8_t*>(std::malloc(16));
        std::memset(entries[i].data, i & 0xFF, 16);
    }
    if (!PellamInsertEntries(wad, 0, entries))
        std::abort();
}

std::vector<int32_t> EverySecond(int32_t count)
{
    std::vector<int32_t> indices;
    for (int32_t i = 1; i < count; i += 2)
        indices.push_back(i);
    return indices;
}

double SecondsOf(void (*run)(History*, WadRecord*, const int32_t*), History* history,
                 WadRecord* wad, const int32_t* list)
{
    const auto start = std::chrono::steady_clock::now();
    run(history, wad, list);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DeleteStep(History* history, WadRecord*, const int32_t* list)
{
    HistoryBeginStep(history, "Delete Entry");
    HistoryDeleteEntries(history, list);
    if (!HistoryEndStep(history))
        std::abort();
}

void UndoStep(History* history, WadRecord*, const int32_t*)
{
    if (!HistoryUndo(history))
        std::abort();
}

void RedoStep(History* history, WadRecord*, const int32_t*)
{
    if (!HistoryRedo(history))
        std::abort();
}

enum class Phase { remove, undo, redo };

// Each iteration runs the whole command on one record of 65,536 entries (Delete Entry of every
// second one through the history, its Undo, its Redo, and an Undo to start again) and times the
// one phase asked for: all three measured the same way, in the same run.
void DeleteUndoRedo(benchmark::State& state, Phase timed)
{
    WadRecord wad;
    MakeRecord(&wad, kManyEntries);
    History* history = HistoryCreate(&wad);
    std::vector<int32_t> list = EverySecond(kManyEntries);
    list.push_back(-1);
    for (auto _ : state) {
        const double removed = SecondsOf(DeleteStep, history, &wad, list.data());
        const double undone = SecondsOf(UndoStep, history, &wad, nullptr);
        const double redone = SecondsOf(RedoStep, history, &wad, nullptr);
        UndoStep(history, &wad, nullptr);
        state.SetIterationTime(timed == Phase::remove ? removed
                               : timed == Phase::undo ? undone
                                                      : redone);
    }
    if (wad.numEntries != kManyEntries)
        std::abort();
    HistoryDestroy(history);
    PellamDeallocWad(&wad);
}

// The plain library delete of the same entries, which frees their bytes: for comparison.
void PlainDelete(benchmark::State& state)
{
    WadRecord wad;
    PellamDeallocWad(&wad);
    std::vector<int32_t> list = EverySecond(kManyEntries);
    list.push_back(-1);
    for (auto _ : state) {
        state.PauseTiming();
        MakeRecord(&wad, kManyEntries);
        state.ResumeTiming();
        PellamDeleteEntries(&wad, list.data());
    }
    PellamDeallocWad(&wad);
}

// PellamTakeEntries and PellamPutEntries of every second entry, at growing sizes: one pass each.
void TakeAndPut(benchmark::State& state, bool timePut)
{
    const auto count = static_cast<int32_t>(state.range(0));
    WadRecord wad;
    MakeRecord(&wad, count);
    const std::vector<int32_t> indices = EverySecond(count);
    std::vector<PellamEntry> taken;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!PellamTakeEntries(&wad, indices, taken))
            std::abort();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                .count();
        start = std::chrono::steady_clock::now();
        if (!PellamPutEntries(&wad, indices, taken))
            std::abort();
        const double put = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                               .count();
        state.SetIterationTime(timePut ? put : took);
    }
    state.SetComplexityN(count);
    PellamDeallocWad(&wad);
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// The heap that the history takes to hold a Delete of every entry of freedoom2.wad, and after its
// Undo, against the record's directory in memory (its three arrays) and in the file.
void DeleteAllMemory(benchmark::State& state)
{
    WadRecord wad;
    PellamDeallocWad(&wad);
    if (!FoskerLoadWadFile(kFreedoom2, &wad))
        std::abort();
    std::vector<int32_t> all;
    for (int32_t i = 0; i < wad.numEntries; ++i)
        all.push_back(i);
    all.push_back(-1);
    const int32_t entries = wad.numEntries;
    double held = 0, afterUndo = 0, lumpBytes = 0;
    for (auto _ : state) {
        History* history = HistoryCreate(&wad);
        const size_t before = HeapInUse();
        DeleteStep(history, &wad, all.data());
        held = static_cast<double>(HeapInUse() - before);
        lumpBytes = static_cast<double>(HistoryHeldBytes(history));
        UndoStep(history, &wad, nullptr);
        afterUndo = static_cast<double>(HeapInUse() - before);
        HistoryDestroy(history);
    }
    const double directory =
        entries * double(sizeof(WadDirEntry) + sizeof(uint8_t*) + sizeof(uint32_t));
    state.counters["entries"] = entries;
    state.counters["history_kB"] = held / 1e3;
    state.counters["after_undo_kB"] = afterUndo / 1e3;
    state.counters["directory_kB"] = directory / 1e3;
    state.counters["file_directory_kB"] = entries * 16.0 / 1e3;
    state.counters["lumps_moved_MB"] = lumpBytes / 1e6;
    state.counters["history_over_directory"] = held / directory;
    PellamDeallocWad(&wad);
}

void PrintRatios(const std::map<std::string, double>& seconds)
{
    auto time = [&](const std::string& name) {
        auto found = seconds.find(name);
        return found == seconds.end() ? 0.0 : found->second;
    };
    const double removed = time("Delete/every_second_of_65536");
    std::printf("\nRatios (target: Undo and Redo within 1.5x of the Delete)\n");
    for (const char* what : {"Undo", "Redo", "PlainDelete"}) {
        const double ours = time(std::string(what) + "/every_second_of_65536");
        if (ours > 0 && removed > 0)
            std::printf("%-12s %8.3f ms / Delete %8.3f ms = %.2fx\n", what, ours * 1e3,
                        removed * 1e3, ours / removed);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const struct {
        const char* name;
        Phase phase;
    } phases[] = {{"Delete", Phase::remove}, {"Undo", Phase::undo}, {"Redo", Phase::redo}};
    for (const auto& p : phases) {
        const Phase phase = p.phase;
        benchmark::RegisterBenchmark((std::string(p.name) + "/every_second_of_65536").c_str(),
                                     [phase](benchmark::State& state) {
                                         DeleteUndoRedo(state, phase);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("PlainDelete/every_second_of_65536", PlainDelete)
        ->Unit(benchmark::kMillisecond);
    for (bool put : {false, true})
        benchmark::RegisterBenchmark(
            put ? "PellamPutEntries/every_second" : "PellamTakeEntries/every_second",
            [put](benchmark::State& state) { TakeAndPut(state, put); })
            ->RangeMultiplier(2)
            ->Range(16384, 262144)
            ->ArgName("entries")
            ->UseManualTime()
            ->Complexity(benchmark::oN)
            ->Unit(benchmark::kMillisecond);
    if (std::filesystem::exists(kFreedoom2))
        benchmark::RegisterBenchmark("HistoryMemory/delete_all_of_freedoom2", DeleteAllMemory)
            ->Iterations(1);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter.seconds);
    return 0;
}

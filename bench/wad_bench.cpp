// Benchmarks of the WAD libraries, with the plain file operations they are measured against:
// one read of the whole file into one buffer, and one write of the same bytes from memory.
// The peak memory of a load is measured in a fresh child process from the kernel's counters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "drennic.h"
#include "fosker.h"
#include "pellam.h"
#include "ratio_reporter.h"

namespace fs = std::filesystem;

namespace {

const char kFreedoom2[] = "/usr/share/games/doom/freedoom2.wad";
constexpr int32_t kManyEntries = 65536;
constexpr int32_t kMostEntries = 262144;

fs::path BenchFolder()
{
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / "tarvok_bench";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// A record of count entries named L00000..., each holding size(i) bytes.
template <typename SizeOf>
void MakeRecord(WadRecord* wad, int32_t count, SizeOf sizeOf)
{
    PellamAllocWad(wad);
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        char name[9] = {};
        std::snprintf(name, sizeof name, "L%05X", static_cast<unsigned>(i));
        PellamInsertEntry(wad, i, name);
        bytes.assign(static_cast<size_t>(sizeOf(i)), static_cast<uint8_t>(i));
        PellamReplaceEntry(wad, i, name, bytes.data(), static_cast<int32_t>(bytes.size()));
    }
}

// count entries of 0 to 511 bytes, every sixteenth a marker: about 16 MB for 65,536 entries.
std::string GeneratedWad(int32_t count)
{
    std::string file = (BenchFolder() / (std::to_string(count) + ".wad")).string();
    WadRecord wad;
    MakeRecord(&wad, count, [](int32_t i) { return i % 16 == 0 ? 0 : (i * 7919) % 512; });
    if (!FoskerSaveWadFile(file.c_str(), &wad))
        std::abort();
    PellamDeallocWad(&wad);
    return file;
}

const std::string& ManyEntriesWad()
{
    static const std::string path = GeneratedWad(kManyEntries);
    return path;
}

struct WadFile {
    const char* label;
    std::string path;
};

std::vector<WadFile> WadFiles()
{
    std::vector<WadFile> files;
    if (fs::exists(kFreedoom2))
        files.push_back({"freedoom2", kFreedoom2});
    files.push_back({"65536_entries", ManyEntriesWad()});
    static const std::string most = GeneratedWad(kMostEntries);
    files.push_back({"262144_entries", most});
    return files;
}

std::vector<uint8_t> ReadWhole(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
    return bytes;
}

// Where a read or a load gets its memory from. Fresh: between iterations the C library hands
// every freed page back to the system, those inside the heap too, so each iteration pays for new
// pages, as the first load of a run does. Reused: freed pages stay with the process and the next
// iteration writes into them.
enum class Memory { reused, fresh };

void UseMemory(Memory memory)
{
    const bool fresh = memory == Memory::fresh;
    mallopt(M_MMAP_THRESHOLD, fresh ? 128 << 10 : 32 << 20);
    mallopt(M_TRIM_THRESHOLD, fresh ? 128 << 10 : 1 << 30);
    malloc_trim(0);
}

// Minor page faults of the process so far: each page the process touches for the first time
// costs one.
long MinorFaults()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times read() in each iteration and frees what it made untimed; reports the page faults of the
// timed part, which tell whether the memory was fresh.
template <typename Read, typename Free>
void TimeReads(benchmark::State& state, const std::string& path, Memory memory, Read read,
               Free free)
{
    UseMemory(memory);
    long faults = 0;
    for (auto _ : state) {
        const long before = MinorFaults();
        read();
        faults += MinorFaults() - before;
        state.PauseTiming();
        free();
        if (memory == Memory::fresh)
            malloc_trim(0);  // the freed chunks inside the heap give their pages back too
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    UseMemory(Memory::reused);
}

// With reused memory the buffer is made once: a file larger than what the C library keeps in
// its heap (32 MB) would otherwise get fresh pages from the system in every iteration.
void PlainRead(benchmark::State& state, const std::string& path, Memory memory)
{
    const size_t size = static_cast<size_t>(fs::file_size(path));
    void* kept = memory == Memory::reused ? std::malloc(size) : nullptr;
    if (kept != nullptr)
        std::memset(kept, 0, size);
    void* buffer = nullptr;
    TimeReads(
        state, path, memory,
        [&] {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            std::fseek(file, 0, SEEK_END);
            size_t length = static_cast<size_t>(std::ftell(file));
            std::fseek(file, 0, SEEK_SET);
            buffer = kept != nullptr ? kept : std::malloc(length);
            if (std::fread(buffer, 1, length, file) != length)
                std::abort();
            std::fclose(file);
            benchmark::DoNotOptimize(buffer);
        },
        [&] {
            if (buffer != kept)
                std::free(buffer);
        });
    std::free(kept);
}

// The floor of a save: the file's bytes, already in memory, written to a new file in one call.
void PlainWrite(benchmark::State& state, const std::string& path)
{
    const std::string target = (BenchFolder() / "written.wad").string();
    const std::vector<uint8_t> bytes = ReadWhole(path);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);  // a new file, as the save's is: no truncation timed
        state.ResumeTiming();
        std::FILE* file = std::fopen(target.c_str(), "wb");
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0)
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void Load(benchmark::State& state, const std::string& path, Memory memory)
{
    WadRecord wad;
    PellamDeallocWad(&wad);
    TimeReads(
        state, path, memory,
        [&] {
            if (!FoskerLoadWadFile(path.c_str(), &wad))
                std::abort();
        },
        [&] { PellamDeallocWad(&wad); });
}

void Save(benchmark::State& state, const std::string& path)
{
    const std::string target = (BenchFolder() / "saved.wad").string();
    WadRecord wad;
    PellamDeallocWad(&wad);
    if (!FoskerLoadWadFile(path.c_str(), &wad))
        std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);  // no old file to free, as for the plain write
        state.ResumeTiming();
        if (!FoskerSaveWadFile(target.c_str(), &wad))
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(target)));
    PellamDeallocWad(&wad);
}

// Run as a child: the whole file read into one buffer, or loaded, and the process ends, as a
// program that opens a WAD at its start does. What it made goes with the process.
int ReadOnce(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0)
        return 1;
    const size_t length = static_cast<size_t>(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    void* buffer = std::malloc(length);
    const bool read = buffer != nullptr && std::fread(buffer, 1, length, file) == length;
    benchmark::DoNotOptimize(buffer);
    return read ? 0 : 1;
}

int LoadOnce(const char* path)
{
    WadRecord wad;
    PellamDeallocWad(&wad);
    return FoskerLoadWadFile(path, &wad) ? 0 : 1;
}

extern "C" char** environ;

// Times a whole child process of this program started with mode and path: its start, its work
// and its end, as a user waits for them.
void TimeProcess(benchmark::State& state, const char* mode, const std::string& path)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words = {self, mode, path};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
}

// The kernel's figure in kB from /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == key && status >> word)
            return std::stol(word);
    return -1;
}

// Run as a child: the resident memory that one load adds, from a fresh process's high-water mark.
int MeasureLoadPeak(const char* path)
{
    std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts again from here
    long before = StatusKilobytes("VmRSS:");
    WadRecord wad;
    PellamDeallocWad(&wad);
    if (!FoskerLoadWadFile(path, &wad))
        return 1;
    long peak = StatusKilobytes("VmHWM:");
    std::printf("%ld %ld %d\n", before, peak, wad.numEntries);
    PellamDeallocWad(&wad);
    return 0;
}

void LoadPeakMemory(benchmark::State& state, const std::string& path)
{
    long before = 0, peak = 0;
    int entries = 0;
    for (auto _ : state) {
        std::string command =
            "'" + fs::read_symlink("/proc/self/exe").string() + "' --load-peak '" + path + "'";
        std::FILE* child = popen(command.c_str(), "r");
        if (child == nullptr || std::fscanf(child, "%ld %ld %d", &before, &peak, &entries) != 3 ||
            pclose(child) != 0)
            std::abort();
    }
    const double added = (peak - before) * 1024.0;
    const double file = static_cast<double>(fs::file_size(path));
    const double directory = entries * double(sizeof(WadDirEntry) + sizeof(uint8_t*));
    state.counters["peak_MB"] = added / 1e6;
    state.counters["file_MB"] = file / 1e6;
    state.counters["dir_MB"] = directory / 1e6;
    state.counters["peak_over_file_and_dir"] = added / (file + directory);
}

void HexDump(benchmark::State& state)
{
    const int32_t size = static_cast<int32_t>(state.range(0));
    const int32_t lines = static_cast<int32_t>(state.range(1));
    WadRecord wad;
    MakeRecord(&wad, 1, [size](int32_t) { return size; });
    std::string text;
    for (auto _ : state) {
        PellamGetHexEntry(text, 0, &wad, lines);
        benchmark::DoNotOptimize(text.data());
    }
    PellamDeallocWad(&wad);
}

// Delete Entry with every second entry selected: one PellamDeleteEntries call with the index list,
// for records of 16,384 to 262,144 entries.
void DeleteEverySecond(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> indices;
    for (int32_t i = 1; i < count; i += 2)
        indices.push_back(i);
    indices.push_back(-1);
    WadRecord wad;
    PellamDeallocWad(&wad);
    for (auto _ : state) {
        state.PauseTiming();
        MakeRecord(&wad, count, [](int32_t) { return 16; });
        state.ResumeTiming();
        PellamDeleteEntries(&wad, indices.data());
        state.PauseTiming();
        if (wad.numEntries != count / 2)
            std::abort();
        PellamDeallocWad(&wad);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

// Paste of 10,000 entries of 64 bytes into the middle of a record of 65,536.
void Paste10000(benchmark::State& state)
{
    WadRecord source, wad;
    MakeRecord(&source, 10000, [](int32_t) { return 64; });
    std::vector<int32_t> all(10001, -1);
    for (int32_t i = 0; i < 10000; ++i)
        all[i] = i;
    DrennicInitClipboard();
    DrennicCopyEntries(&source, all.data());
    PellamDeallocWad(&wad);
    for (auto _ : state) {
        state.PauseTiming();
        MakeRecord(&wad, kManyEntries, [](int32_t) { return 16; });
        state.ResumeTiming();
        DrennicPasteEntries(&wad, kManyEntries / 2);
        state.PauseTiming();
        if (wad.numEntries != kManyEntries + 10000)
            std::abort();
        PellamDeallocWad(&wad);
        state.ResumeTiming();
    }
    DrennicDeinitClipboard();
    PellamDeallocWad(&source);
}

void PrintRatios(const std::map<std::string, double>& seconds)
{
    std::printf("\nRatios (targets: load <= 1.3x the plain read, save <= 1.2x the plain write; a\n"
                "whole process that loads against one that reads the file)\n");
    for (const WadFile& file : WadFiles()) {
        auto time = [&](const std::string& what) {
            auto found = seconds.find(what);
            return found == seconds.end() ? 0.0 : found->second;
        };
        auto print = [&](const std::string& what, const char* base, const std::string& suffix) {
            double ours = time(what + "/" + file.label + suffix);
            double plain = time(std::string(base) + "/" + file.label + suffix);
            if (ours > 0 && plain > 0)
                std::printf("%-15s %-19s %8.2f ms / %-11s %8.2f ms = %.2fx\n", file.label,
                            (what + suffix).c_str(), ours * 1e3, base, plain * 1e3, ours / plain);
        };
        print("Load", "PlainRead", "/fresh_memory");
        print("Load", "PlainRead", "/reused_memory");
        print("Save", "PlainWrite", "");
        print("ProcessLoad", "ProcessRead", "");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0)
        return MeasureLoadPeak(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--read-once") == 0)
        return ReadOnce(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0)
        return LoadOnce(argv[2]);

    for (const WadFile& file : WadFiles()) {
        const std::string path = file.path;
        const std::string label = std::string("/") + file.label;
        auto add = [](const std::string& name, std::function<void(benchmark::State&)> body) {
            return benchmark::RegisterBenchmark(name.c_str(), body)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        for (Memory memory : {Memory::fresh, Memory::reused}) {
            const std::string regime =
                memory == Memory::fresh ? "/fresh_memory" : "/reused_memory";
            add("PlainRead" + label + regime,
                [path, memory](benchmark::State& state) { PlainRead(state, path, memory); });
            add("Load" + label + regime,
                [path, memory](benchmark::State& state) { Load(state, path, memory); });
        }
        add("ProcessRead" + label,
            [path](benchmark::State& state) { TimeProcess(state, "--read-once", path); });
        add("ProcessLoad" + label,
            [path](benchmark::State& state) { TimeProcess(state, "--load-once", path); });
        add("PlainWrite" + label, [path](benchmark::State& state) { PlainWrite(state, path); });
        add("Save" + label, [path](benchmark::State& state) { Save(state, path); });
        add("LoadPeakMemory" + label,
            [path](benchmark::State& state) { LoadPeakMemory(state, path); })
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("HexDump", HexDump)
        ->Args({100, 16})
        ->Args({20 << 20, 16})
        ->Args({20 << 20, 4096})
        ->ArgNames({"bytes", "lines"})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DeleteEverySecond", DeleteEverySecond)
        ->RangeMultiplier(2)
        ->Range(16384, 262144)
        ->ArgName("entries")
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Paste10000Into65536", Paste10000)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter.seconds);
    fs::remove_all(BenchFolder());
    return 0;
}

// Benchmarks of the lump library's sounds and music: the export of every digital sound of
// freedoom2.wad to WAV files against sox converting the same raw samples in the same run, the
// waveform's columns of the longest sound and of a 10-minute 44.1 kHz one, and reading every
// piece of music.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fosker.h"
#include "freedoom_wad.h"
#include "lumps.h"
#include "pellam.h"
#include "ratio_reporter.h"

// Times the lump library on the sounds and music of freedoom2.wad and on generated input, then
// compares the WAV export with sox. main registers the benchmarks and runs them through a
// RatioReporter, whose table of seconds gives the closing ratio. The export, sox and music
// benchmarks find their input with EntriesOf, and the first two write into the one folder that
// Folder makes. The long sounds are built once, on first use, and preparation stays ahead of the
// timed loops.
extern char** environ;

namespace {

// The benchmark names in main spell this number out as text (WaveformColumns1920), so the two have
// to change together.
constexpr int32_t kScreenColumns = 1920;

// The indices come back in directory order, since the outer loop walks the entries. A type given
// twice in wanted would list its entries twice.
std::vector<int32_t> EntriesOf(const WadRecord& wad, std::initializer_list<LumpsType> wanted)
{
    const std::vector<LumpsType> types = LumpsTypeDirectory(wad);
    std::vector<int32_t> entries;
    for (int32_t i = 0; i < wad.numEntries; ++i)
        for (LumpsType type : wanted)
            if (types[i] == type)
                entries.push_back(i);
    return entries;
}

std::string EntryName(const WadRecord& wad, int32_t index)
{
    // A name that fills all 8 characters has no terminator, so the length is capped at 8.
    return std::string(wad.entries[index].name, strnlen(wad.entries[index].name, 8));
}

// A folder of this run's files, removed at the end.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        // The process number keeps two runs at the same time out of each other's files.
        std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("tarvok_sound_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return made;
    }();
    return folder;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed after a short write too. Its result counts
    // because buffered bytes may be written only then, and a full disk can show up after fwrite
    // has reported success.
    return std::fclose(file) == 0 && written;
}

// What the sound window's Export does for each sound: the lump read, the WAV made and written.
void ExportEverySound(benchmark::State& state)
{
    const WadRecord& wad = Freedoom2();
    const std::vector<int32_t> sounds = EntriesOf(wad, {LumpsType::dmxSound});
    double samples = 0;
    for (auto _ : state)
        for (int32_t index : sounds) {
            const LumpsBytes lump = LumpsEntryBytes(wad, index);
            LumpsSound sound;
            std::vector<uint8_t> wav;
            // Entries that share a name write to the same file, the later one replacing the
            // earlier.
            if (LumpsReadDmxSound(lump.data, lump.size, &sound).status != LumpsStatus::ok ||
                LumpsWriteWav(sound, &wav).status != LumpsStatus::ok ||
                !WriteFile(Folder() / (EntryName(wad, index) + ".wav"), wav))
                std::abort();
            samples += static_cast<double>(sound.samples.size());
        }
    state.counters["sounds"] = static_cast<double>(sounds.size());
    // samples adds up over all iterations and kAvgIterations divides it by their number: 3
    // iterations over 1,000 samples add up to 3,000 and report 1,000.
    state.counters["samples"] = benchmark::Counter(samples, benchmark::Counter::kAvgIterations);
}

bool HaveSox()
{
    // The shell returns a non-zero status when it finds no sox, so zero means that sox was found
    // and ran.
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

// sox run once for each sound, on the same samples as raw files written before the timing.
void SoxEverySound(benchmark::State& state)
{
    const WadRecord& wad = Freedoom2();
    struct Job {
        std::string raw, wav, rate;
    };
    std::vector<Job> jobs;
    for (int32_t index : EntriesOf(wad, {LumpsType::dmxSound})) {
        const LumpsBytes lump = LumpsEntryBytes(wad, index);
        LumpsSound sound;
        LumpsReadDmxSound(lump.data, lump.size, &sound);
        const std::string name = EntryName(wad, index);
        // The -sox ending keeps these files apart from the name.wav files that ExportEverySound
        // writes into the same folder.
        jobs.push_back({(Folder() / (name + ".raw")).string(),
                        (Folder() / (name + "-sox.wav")).string(), std::to_string(sound.sampleRate)});
        if (!WriteFile(jobs.back().raw, sound.samples))
            std::abort();
    }
    for (auto _ : state)
        for (const Job& job : jobs) {
            // Raw samples carry no header, so the rate, the unsigned 8-bit encoding and the single
            // channel have to stand before the input file. The null pointer ends the list.
            const char* argv[] = {"sox", "-q", "-t", "raw", "-r", job.rate.c_str(), "-e", "unsigned-integer",
                                  "-b", "8", "-c", "1", job.raw.c_str(), "-t", "wav", job.wav.c_str(),
                                  nullptr};
            pid_t child;
            int status = 0;
            // Each child is waited for before the next starts, so the conversions run one at a
            // time. The status is non-zero both for a failing exit and for death by a signal.
            if (posix_spawnp(&child, "sox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
                waitpid(child, &status, 0) != child || status != 0)
                std::abort();
        }
    state.counters["sounds"] = static_cast<double>(jobs.size());
}

const LumpsSound& LongestSound()
{
    static const LumpsSound longest = [] {
        const WadRecord& wad = Freedoom2();
        LumpsSound best;
        for (int32_t index : EntriesOf(wad, {LumpsType::dmxSound})) {
            const LumpsBytes lump = LumpsEntryBytes(wad, index);
            LumpsSound sound;
            LumpsReadDmxSound(lump.data, lump.size, &sound);
            // Strictly longer, so the first of equally long sounds stays.
            if (sound.samples.size() > best.samples.size())
                best = sound;
        }
        return best;
    }();
    return longest;
}

// Ten minutes at 44.1 kHz of a slow sweep with noise.
const LumpsSound& TenMinutes()
{
    static const LumpsSound sound = [] {
        LumpsSound made{44100, std::vector<uint8_t>(44100 * 600)};
        uint32_t noise = 1;
        for (size_t i = 0; i < made.samples.size(); ++i) {
            noise = noise * 1664525 + 1013904223;
            // The ramp climbs by 1 every 7 samples and starts again after 700, giving 78 to 177.
            // The top three bits of noise add 0 to 7, so values stay between 78 and 184 and the
            // cast loses nothing. The noise starts from a fixed value, so each run measures the
            // same samples.
            made.samples[i] = static_cast<uint8_t>(128 + ((i / 7) % 100) - 50 + (noise >> 29));
        }
        return made;
    }();
    return sound;
}

void MakeWaveform(benchmark::State& state, const LumpsSound& sound)
{
    LumpsWaveform waveform;
    for (auto _ : state)
        LumpsMakeWaveform(sound.samples, &waveform);
    state.counters["samples"] = static_cast<double>(sound.samples.size());
}

// A repaint's columns of the whole sound across a wide screen, with the pyramid made once.
void WaveformColumns(benchmark::State& state, const LumpsSound& sound)
{
    LumpsWaveform waveform;
    LumpsMakeWaveform(sound.samples, &waveform);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LumpsWaveformColumns(sound.samples, waveform, 0, sound.samples.size(), kScreenColumns)
                .data());
    state.counters["columns"] = kScreenColumns;
}

// The floor for the columns without a pyramid: one pass over every sample.
void PlainScan(benchmark::State& state, const LumpsSound& sound)
{
    for (auto _ : state) {
        // Made anew in each iteration, so that a scan does not start from the result before.
        // Without DoNotOptimize the compiler could drop the whole loop.
        LumpsSampleRange range;
        for (uint8_t sample : sound.samples) {
            range.low = std::min(range.low, sample);
            range.high = std::max(range.high, sample);
        }
        benchmark::DoNotOptimize(range);
    }
}

void ReadEveryPieceOfMusic(benchmark::State& state)
{
    const WadRecord& wad = Freedoom2();
    const std::vector<int32_t> music = EntriesOf(wad, {LumpsType::midi, LumpsType::mus});
    double notes = 0;
    for (auto _ : state)
        for (int32_t index : music) {
            const LumpsBytes lump = LumpsEntryBytes(wad, index);
            LumpsMusic piece;
            if (LumpsReadMusic(lump.data, lump.size, &piece).status != LumpsStatus::ok)
                std::abort();
            notes += static_cast<double>(piece.notes.size());
        }
    state.counters["pieces"] = static_cast<double>(music.size());
    state.counters["notes"] = benchmark::Counter(notes, benchmark::Counter::kAvgIterations);
}

// The longest MUS score its 16-bit length allows: 10,000 notes on 16 channels, each pressed
// and released 2 ticks later.
std::vector<uint8_t> LongMus()
{
    std::vector<uint8_t> score;
    for (int i = 0; i < 10000; ++i) {
        const uint8_t channel = static_cast<uint8_t>(i % 16);
        // Six bytes a note: press, note with its top bit set to announce a volume, volume 100,
        // release with its top bit set to announce a delay, note, delay 2. For i = 17 that is
        // 0x11, 0xB9, 100, 0x81, 57, 2. Notes run from 40 to 79, which leaves the top bit free.
        score.insert(score.end(), {static_cast<uint8_t>(0x10 | channel), static_cast<uint8_t>(0x80 | (40 + i % 40)), 100,
                                   static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(40 + i % 40), 2});
    }
    score.push_back(0x60);
    std::vector<uint8_t> lump = {'M', 'U', 'S', 0x1A, 0, 0, 16, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    lump.insert(lump.end(), score.begin(), score.end());
    // The score length goes in low byte first: 10,000 notes of 6 bytes and the end event make
    // 60,001, or 0xEA61, so 0x61 and then 0xEA.
    lump[4] = static_cast<uint8_t>(score.size());
    lump[5] = static_cast<uint8_t>(score.size() >> 8);
    return lump;
}

void ConvertLongMus(benchmark::State& state)
{
    const std::vector<uint8_t> lump = LongMus();
    std::vector<uint8_t> midi;
    for (auto _ : state)
        LumpsMusToMidi(lump.data(), lump.size(), &midi);
    state.counters["midi_bytes"] = static_cast<double>(midi.size());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("ExportEverySoundToWav/freedoom2", ExportEverySound)
        ->Unit(benchmark::kMillisecond);
    // The iterations are fixed because the library would otherwise choose them by this process's
    // CPU time, and the work here is done in child processes.
    if (HaveSox())
        benchmark::RegisterBenchmark("SoxEverySound/freedoom2", SoxEverySound)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    else
        std::fprintf(stderr, "sox is not installed: scripts/bench installs it\n");
    // The pairs hold functions, not sounds, so a sound is built when a benchmark that needs it
    // first runs and not at registration.
    for (auto [name, sound] : {std::pair{"longest_of_freedoom2", &LongestSound},
                               std::pair{"10_minutes_44100Hz", &TenMinutes}}) {
        // A lambda cannot capture a structured binding before C++20, hence this copy.
        const auto get = sound;
        benchmark::RegisterBenchmark((std::string("MakeWaveform/") + name).c_str(),
                                     [get](benchmark::State& state) { MakeWaveform(state, get()); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("WaveformColumns1920/") + name).c_str(),
                                     [get](benchmark::State& state) { WaveformColumns(state, get()); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("PlainScan/") + name).c_str(),
                                     [get](benchmark::State& state) { PlainScan(state, get()); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("ReadEveryPieceOfMusic/freedoom2", ReadEveryPieceOfMusic)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MusToMidi/10000_notes", ConvertLongMus)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // These keys must match the registered names. A benchmark that did not run reads as 0 and the
    // ratio is left out. The reporter keeps real time, so waiting for sox counts.
    const double ours = reporter.seconds["ExportEverySoundToWav/freedoom2"];
    const double sox = reporter.seconds["SoxEverySound/freedoom2"];
    if (ours > 0 && sox > 0)
        std::printf("\nExport of every sound to WAV %.2f ms / sox on the same samples %.2f ms = %.3fx"
                    " (sox is %.0f times slower)\n",
                    ours * 1e3, sox * 1e3, ours / sox, sox / ours);
    return 0;
}

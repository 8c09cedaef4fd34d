// The sound window under Wine, in the running program with freedoom2.wad open, its window 1000 x
// 500 pixels on the screen: the waveform drawn again and painted (a resize, which draws every
// column anew) for the longest sound of the WAD and for a 10-minute 44.1 kHz sound put into the
// document, against the 16 ms of one 60 Hz frame, beside a default MDI child resized the same way;
// and Export's file of every digital sound made and written, without the file dialog
// (bench/sound_bench.cpp times sox on the same samples).
//   sound_window_bench [WAD]   (default: the installed freedoom2.wad)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/open_entry.h"
#include "bench/wine/bench_clock.h"
#include "bench/wine/bench_program.h"
#include "lumps.h"
#include "pellam.h"
#include "sound/sound_commands.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"
#include "ui/document.h"

namespace {

constexpr int kRuns = 41;
constexpr int kWidth = 1000;
constexpr int kHeight = 500;
constexpr uint32_t kLongRate = 44100;
constexpr uint32_t kLongSamples = 10 * 60 * kLongRate;

using ui::Pump;

HWND OpenWindow(int32_t index)
{
    OpenEntryWindow(index);
    Pump();
    HWND window = reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
    UpdateWindow(window);
    return window;
}

// Each run sizes the window one pixel narrower or back, so that every column is drawn again,
// and paints it.
void MeasureRepaint(const char* label, HWND window)
{
    std::vector<double> times;
    for (int run = 0; run <= kRuns; ++run) {
        const double start = Milliseconds();
        MoveWindow(window, 0, 0, kWidth - run % 2, kHeight, TRUE);
        UpdateWindow(window);
        if (run > 0)  // the first is the warm-up
            times.push_back(Milliseconds() - start);
        Pump();
    }
    std::printf("%-56s %8.3f ms (frame: 16 ms)\n", label, Median(times));
    std::fflush(stdout);
}

// The longest digital sound of the document.
int32_t LongestSound(const std::vector<LumpsType>& types)
{
    int32_t longest = -1;
    for (int32_t i = 0; i < app.currentWad->numEntries; ++i)
        if (types[static_cast<size_t>(i)] == LumpsType::dmxSound &&
            (longest < 0 || app.currentWad->entries[i].size >
                                app.currentWad->entries[longest].size))
            longest = i;
    return longest;
}

// A 10-minute sound, a slow sweep through the levels, as a new entry at the end.
int32_t AddLongSound()
{
    LumpsSound sound;
    sound.sampleRate = kLongRate;
    sound.samples.resize(kLongSamples);
    for (uint32_t i = 0; i < kLongSamples; ++i)
        sound.samples[i] = static_cast<uint8_t>(128 + ((i / 50) % 200) - 100);
    std::vector<uint8_t> lump;
    LumpsWriteDmxSound(sound, &lump);
    const int32_t index = app.currentWad->numEntries;
    PellamInsertEntry(app.currentWad, index, "DSLONG");
    ReplaceEntryBytes(index, lump);
    return index;
}

void MeasureExport(const std::vector<LumpsType>& types)
{
    const std::string path = ui::ExeFolder() + "bench-sound.wav";
    const double start = Milliseconds();
    int sounds = 0;
    for (int32_t i = 0; i < app.currentWad->numEntries; ++i) {
        if (types[static_cast<size_t>(i)] != LumpsType::dmxSound)
            continue;
        const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, i);
        std::vector<uint8_t> file;
        SoundFileOfLump(types[static_cast<size_t>(i)], bytes.data, bytes.size, &file);
        FoskerSaveLump(file.data(), static_cast<int32_t>(file.size()), path.c_str());
        ++sounds;
    }
    std::printf("%-56s %8.3f ms\n",
                ("export of every digital sound (" + std::to_string(sounds) + ")").c_str(),
                Milliseconds() - start);
    DeleteFileA(path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    int problems = 0;
    if (!StartBenchProgram(problems) || !OpenBenchWad(BenchWadPath(argc, argv)))
        return 1;
    const std::vector<LumpsType> types = LumpsTypeDirectory(*app.currentWad);
    const int32_t longest = LongestSound(types);
    if (longest < 0) {
        std::printf("no digital sound in the WAD\n");
        return EndBenchProgram(1);
    }
    const std::string name(app.currentWad->entries[longest].name,
                           strnlen(app.currentWad->entries[longest].name, 8));
    const uint32_t samples = LumpsEntryBytes(*app.currentWad, longest).size - 8 - 32;
    MeasureRepaint(("waveform of " + name + " (" + std::to_string(samples) + " samples)").c_str(),
                   OpenWindow(longest));
    const double start = Milliseconds();
    HWND longWindow = OpenWindow(AddLongSound());
    std::printf("%-56s %8.3f ms\n", "10-minute sound: window opened (read, pyramid, drawn)",
                Milliseconds() - start);
    MeasureRepaint("waveform of a 10-minute 44.1 kHz sound", longWindow);
    // The floor: the same resizes of a child that draws nothing of its own.
    MeasureRepaint("a default MDI child, the same resizes", ui::CreateDefaultChild("floor"));
    MeasureExport(types);
    return EndBenchProgram(problems);
}

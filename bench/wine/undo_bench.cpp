// Undo and Redo under Wine, in the running program, each sent to the frame as a menu click:
// Delete of every second entry of 65,536, its Undo and its Redo (each with the directory window's
// refill and the change notice), median of several runs, the document rebuilt (untimed) before
// each; then what the history holds after Delete of every entry of the WAD, against the WAD's
// own lump bytes and the growth of the process's private memory.
//   undo_bench [WAD]   (default: the installed freedoom2.wad)
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <vector>

#include "bench/wine/bench_clock.h"
#include "bench/wine/bench_program.h"
#include "dirwin/entry_list.h"
#include "history.h"
#include "resource.h"

namespace {

constexpr int kRuns = 5;
constexpr int kEntries = 65536;

HWND List()
{
    return GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
}

double TimedCommand(int command)
{
    const double start = Milliseconds();
    SendMessageA(app.frameWnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    const double time = Milliseconds() - start;
    ui::Pump();
    return time;
}

// Every second entry selected, with redraw off: each LB_SETSEL would otherwise repaint.
void SelectEverySecond()
{
    SendMessageA(List(), WM_SETREDRAW, FALSE, 0);
    SendMessageA(List(), LB_SETSEL, FALSE, -1);
    for (int i = 1; i < app.currentWad->numEntries; i += 2)
        SendMessageA(List(), LB_SETSEL, TRUE, i);
    SendMessageA(List(), WM_SETREDRAW, TRUE, 0);
}

// Delete, Undo and Redo of every second entry; false when an undo or redo did not give the
// directory's size back.
bool MeasureEverySecond()
{
    std::vector<double> deletes, undos, redos;
    bool sound = true;
    for (int run = 0; run < kRuns; ++run) {
        LoadSyntheticWad(kEntries);
        AnnounceChange(nullptr, DocumentChange::directory);  // the list refilled
        SelectEverySecond();
        ui::Pump();
        deletes.push_back(TimedCommand(IDM_DELETEENTRY));
        sound = sound && app.currentWad->numEntries == kEntries / 2;
        undos.push_back(TimedCommand(IDM_UNDO));
        sound = sound && app.currentWad->numEntries == kEntries;
        redos.push_back(TimedCommand(IDM_REDO));
        sound = sound && app.currentWad->numEntries == kEntries / 2;
    }
    // The same steps without the window: the history's own part, and the refill of the list
    // with as many entries as the Delete and the Undo leave.
    std::vector<double> historyDeletes, historyUndos, historyRedos, fillsHalf, fillsWhole;
    for (int run = 0; run < kRuns; ++run) {
        LoadSyntheticWad(kEntries);
        std::vector<int32_t> indices;
        for (int32_t i = 1; i < kEntries; i += 2)
            indices.push_back(i);
        indices.push_back(-1);
        double start = Milliseconds();
        {
            const DocumentStep step(nullptr, "Delete Entry");
            DocumentDeleteEntries(indices.data());
        }
        historyDeletes.push_back(Milliseconds() - start);
        start = Milliseconds();
        FillEntryList(app.dirWnd);
        fillsHalf.push_back(Milliseconds() - start);
        start = Milliseconds();
        HistoryUndo(app.history);
        historyUndos.push_back(Milliseconds() - start);
        start = Milliseconds();
        FillEntryList(app.dirWnd);
        fillsWhole.push_back(Milliseconds() - start);
        start = Milliseconds();
        HistoryRedo(app.history);
        historyRedos.push_back(Milliseconds() - start);
        ui::Pump();
    }
    const double deleted = Median(deletes);
    std::printf("\nsynthetic, %d entries of 256 bytes (ms, median of %d)\n", kEntries, kRuns);
    std::printf("%-36s %9.1f\n", "Delete of every second", deleted);
    std::printf("%-36s %9.1f  %.2fx the Delete (target 1.5x)\n", "  its Undo", Median(undos),
                Median(undos) / deleted);
    std::printf("%-36s %9.1f  %.2fx the Delete (target 1.5x)\n", "  its Redo", Median(redos),
                Median(redos) / deleted);
    std::printf("of which the history's step: delete %.1f, undo %.1f, redo %.1f\n",
                Median(historyDeletes), Median(historyUndos), Median(historyRedos));
    std::printf("and the list's refill: %d entries %.1f, %d entries %.1f\n", kEntries / 2,
                Median(fillsHalf), kEntries, Median(fillsWhole));
    std::fflush(stdout);
    return sound;
}

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return counters.PrivateUsage;
}

// Delete of every entry of the WAD: the history takes the deleted bytes without a copy.
bool MeasureDeleteAll(const char* path)
{
    if (!LoadBenchWad(path)) {
        std::printf("%s: could not load it, skipped\n", path);
        return true;
    }
    AnnounceChange(nullptr, DocumentChange::directory);
    const int32_t entries = app.currentWad->numEntries;
    int64_t lumpBytes = 0;
    for (const WadDirEntry& entry : app.currentWad->entries)
        lumpBytes += entry.size;
    SendMessageA(List(), LB_SETSEL, TRUE, -1);
    ui::Pump();
    const SIZE_T before = PrivateBytes();
    const double time = TimedCommand(IDM_DELETEENTRY);
    const SIZE_T after = PrivateBytes();
    const int64_t held = HistoryHeldBytes(app.history);
    const double undone = TimedCommand(IDM_UNDO);
    std::printf("\n%s, %d entries, %.1f MB of lumps: Delete of all %.1f ms, its Undo %.1f ms\n",
                path, entries, lumpBytes / 1048576.0, time, undone);
    std::printf("  held by the history after the Delete: %.1f MB (%.2fx the lumps)\n",
                held / 1048576.0, static_cast<double>(held) / static_cast<double>(lumpBytes));
    std::printf("  private memory of the process grew by %.2f MB\n",
                (static_cast<double>(after) - static_cast<double>(before)) / 1048576.0);
    std::fflush(stdout);
    return app.currentWad->numEntries == entries;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* wadPath = BenchWadPath(argc, argv);
    int problems = 0;
    if (!StartBenchProgram(problems))
        return 1;
    LoadSyntheticWad(16);
    OpenDocumentWindow("bench.wad");
    ui::Pump();
    if (!MeasureEverySecond() || !MeasureDeleteAll(wadPath)) {
        std::printf("an undo or redo did not give the directory back\n");
        ++problems;
    }
    // The document is changed; the benchmark ends it without the question.
    ForgetDocumentHistory();
    app.docSaved = 1;
    return EndBenchProgram(problems);
}

// The directory edit commands under Wine, in the running program: each command sent to the frame
// as a menu click, its dialogs answered at once by the UI tests' driver (tests/ui/driver.h). Per
// command: the whole command, the time its dialogs were open, the refill and refresh on the
// state it leaves (timed on their own, the same calls), and the rest, the command's own work.
// Median of several runs, the document reloaded (untimed) before each.
//   edit_commands_bench [WAD]   (default: the installed freedoom2.wad, and a synthetic 65,536)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_window.h"
#include "app/startup.h"
#include "bench/wine/bench_clock.h"
#include "bench/wine/bench_program.h"
#include "dirwin/dir_window.h"
#include "dirwin/entry_info.h"
#include "dirwin/entry_list.h"
#include "drennic.h"
#include "fosker.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"

namespace {

constexpr int kRuns = 5;
constexpr int kBlock = 10000;  // entries cut, copied and pasted (all of a smaller WAD)

using ui::ChooseFile;
using ui::Expect;
using ui::Press;
using ui::Pump;

// The time dialogs are open, from their creation to their destruction; the driver answers them.
struct DialogClock {
    HHOOK hook = nullptr;
    double openedAt = 0;
    double openTime = 0;
} dialogClock;

bool IsTopLevelDialog(HWND window)
{
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0 && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0;
}

LRESULT CALLBACK TimeDialogs(int code, WPARAM wParam, LPARAM lParam)
{
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if ((create->style & WS_CHILD) == 0 && IsTopLevelDialog(window))
            dialogClock.openedAt = Milliseconds();
    } else if (code == HCBT_DESTROYWND && IsTopLevelDialog(window)) {
        dialogClock.openTime += Milliseconds() - dialogClock.openedAt;
    }
    return CallNextHookEx(dialogClock.hook, code, wParam, lParam);
}

// The document of one column: reloaded into currentWad before every run.
struct Document {
    const char* label;
    std::function<bool()> load;
};

HWND List()
{
    return GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
}

// With redraw off: each LB_SETSEL would otherwise scroll its item into view and repaint.
void SelectOnly(const std::function<bool(int)>& selected)
{
    SendMessageA(List(), WM_SETREDRAW, FALSE, 0);
    SendMessageA(List(), LB_SETSEL, FALSE, -1);
    for (int i = 0; i < app.currentWad->numEntries; ++i)
        if (selected(i))
            SendMessageA(List(), LB_SETSEL, TRUE, i);
    SendMessageA(List(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(List(), nullptr, TRUE);
}

int Block()
{
    return std::min(kBlock, app.currentWad->numEntries);
}

int Middle()
{
    return app.currentWad->numEntries / 2;
}

// The block of entries around the middle that Cut and Copy take.
int BlockFirst()
{
    return Middle() - Block() / 2;
}

bool InBlock(int i)
{
    return i >= BlockFirst() && i < BlockFirst() + Block();
}

// The first entry from the middle on that holds bytes, for Export.
int NonEmptyFromMiddle()
{
    for (int i = Middle(); i < app.currentWad->numEntries; ++i)
        if (app.currentWad->entries[i].size > 0)
            return i;
    return 0;
}

struct Case {
    const char* label;
    int command;
    std::function<void()> prepare;  // selection, clipboard, files; untimed
    bool refills;                   // refill and refresh, or refresh only
    bool finishes;                  // does either
    const char* dialog = nullptr;   // the caption of the dialog the command opens
    ui::Answer answer = nullptr;    // and what it gets
};

struct Figures {
    double total, dialog, finishing;
};

Figures RunOnce(const Document& document, const Case& c)
{
    document.load();
    FillEntryList(app.dirWnd);
    RefreshEntryInfo(app.dirWnd, DirDumpLines());
    c.prepare();
    if (c.dialog != nullptr)
        Expect(c.dialog, c.answer);
    Pump();
    dialogClock.openTime = 0;
    double start = Milliseconds();
    SendMessageA(app.frameWnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
    double total = Milliseconds() - start;
    double dialog = dialogClock.openTime;
    Pump();
    double finishing = 0;
    if (c.finishes) {
        start = Milliseconds();
        if (c.refills)
            FillEntryList(app.dirWnd);
        RefreshEntryInfo(app.dirWnd, DirDumpLines());
        finishing = Milliseconds() - start;
        Pump();
    }
    return {total, dialog, finishing};
}

// Prints the table of one document and returns each command's medians.
std::vector<Figures> Measure(const Document& document, const std::vector<Case>& cases)
{
    document.load();
    std::printf("\n%s, %d entries (ms, median of %d)\n", document.label,
                app.currentWad->numEntries, kRuns);
    std::printf("%-40s %9s %9s %11s %9s\n", "command", "total", "dialogs", "refill etc",
                "own work");
    std::vector<Figures> medians;
    for (const Case& c : cases) {
        std::vector<double> totals, dialogTimes, finishings, own;
        for (int run = 0; run < kRuns; ++run) {
            Figures f = RunOnce(document, c);
            totals.push_back(f.total);
            dialogTimes.push_back(f.dialog);
            finishings.push_back(f.finishing);
            own.push_back(f.total - f.dialog - f.finishing);
        }
        medians.push_back({Median(totals), Median(dialogTimes), Median(finishings)});
        std::printf("%-40s %9.1f %9.1f %11.1f %9.1f\n", c.label, Median(totals),
                    Median(dialogTimes), Median(finishings), Median(own));
        std::fflush(stdout);
    }
    return medians;
}

// The library's part of Delete of every second entry: the one PellamDeleteEntries call, without
// the list box.
void MeasureBareDelete(const Document& document)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        document.load();
        std::vector<int32_t> indices;
        for (int32_t i = 1; i < app.currentWad->numEntries; i += 2)
            indices.push_back(i);
        indices.push_back(-1);
        double start = Milliseconds();
        PellamDeleteEntries(app.currentWad, indices.data());
        times.push_back(Milliseconds() - start);
    }
    std::printf("%-40s %9.1f\n", "  of which PellamDeleteEntries", Median(times));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* wadPath = BenchWadPath(argc, argv);
    int problems = 0;
    if (!StartBenchProgram(problems))
        return 1;
    dialogClock.hook = SetWindowsHookExA(WH_CBT, TimeDialogs, nullptr, GetCurrentThreadId());
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    const std::string lump = std::string(folder) + "tarvok-bench-in.lmp";
    const std::string exported = std::string(folder) + "tarvok-bench-out.lmp";
    ui::WriteFile(lump, std::vector<uint8_t>(4096, 0x5A));
    LoadSyntheticWad(16);
    OpenDocumentWindow("bench.wad");
    Pump();

    // The clipboard for Paste: the block copied from the middle of the same document.
    auto fillClipboard = [] {
        std::vector<int32_t> indices;
        for (int i = 0; i < Block(); ++i)
            indices.push_back(BlockFirst() + i);
        indices.push_back(-1);
        DrennicCopyEntries(app.currentWad, indices.data());
    };
    auto selectMiddle = [] { SelectOnly([](int i) { return i == Middle(); }); };
    const char kEverySecond[] = "Delete of every second";
    const std::vector<Case> cases = {
        {"Select All", IDM_SELECTALL, [] { SelectOnly([](int i) { return i == 0; }); }, false,
         false},
        {"Copy of 10,000 (or all)", IDM_COPY, [] { SelectOnly(InBlock); }, true, true},
        {"Cut of 10,000 (or all)", IDM_CUT, [] { SelectOnly(InBlock); }, true, true},
        {"Paste of 10,000 (or all), one selected", IDM_PASTE,
         [&] {
             fillClipboard();
             selectMiddle();
         },
         true, true},
        {"Delete of one", IDM_DELETEENTRY, selectMiddle, true, true},
        {kEverySecond, IDM_DELETEENTRY, [] { SelectOnly([](int i) { return i % 2 == 1; }); },
         true, true},
        {"New Entry (dialog: OK)", IDM_NEWENTRY, selectMiddle, true, true, "New Entry Name",
         Press(IDOK)},
        {"Rename Entry (dialog: OK)", IDM_RENAMEENTRY, selectMiddle, true, true, "Rename Entry",
         Press(IDOK)},
        {"Import Raw Lump (4 KB file)", IDM_IMPORT, selectMiddle, true, true, "Import Lump",
         ChooseFile(lump)},
        {"Export Raw Lump", IDM_EXPORT,
         [&] {
             DeleteFileA(exported.c_str());
             int entry = NonEmptyFromMiddle();
             SelectOnly([entry](int i) { return i == entry; });
         },
         false, false, "Export Lump", ChooseFile(exported)},
        {"Change IWAD/PWAD", IDM_CHANGETYPE, selectMiddle, false, true},
    };

    std::vector<Document> documents;
    if (LoadBenchWad(wadPath))
        documents.push_back({"freedoom2.wad", [wadPath] { return LoadBenchWad(wadPath); }});
    else
        std::printf("%s: could not load it, skipped\n", wadPath);
    documents.push_back({"synthetic, 256-byte entries", [] { return LoadSyntheticWad(65536); }});
    for (const Document& document : documents) {
        const std::vector<Figures> medians = Measure(document, cases);
        MeasureBareDelete(document);
        for (size_t i = 0; i < cases.size(); ++i)
            if (std::strcmp(cases[i].label, kEverySecond) == 0 && medians[i].finishing > 0)
                std::printf("%s: %.2fx its own refill (target 1.5x)\n", kEverySecond,
                            medians[i].total / medians[i].finishing);
    }

    DeleteFileA(lump.c_str());
    DeleteFileA(exported.c_str());
    UnhookWindowsHookEx(dialogClock.hook);
    return EndBenchProgram(problems);
}

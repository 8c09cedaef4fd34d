// The directory edit commands under Wine, in the running program: each command sent to the frame
// as a menu click, its dialogs answered at once by a CBT hook. Per command: the whole command,
// the time its dialogs were open, the refill and refresh on the state it leaves (timed on their
// own, the same calls), and the rest, the command's own work. Median of several runs, the
// document reloaded (untimed) before each.
//   edit_commands_bench [WAD]   (default: the installed freedoom2.wad, and a synthetic 65,536)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "bench/wine/bench_clock.h"
#include "app/frame_window.h"
#include "app/startup.h"
#include "dirwin/dir_window.h"
#include "dirwin/entry_info.h"
#include "drennic.h"
#include "fosker.h"
#include "pellam.h"
#include "resource.h"

namespace {

constexpr int kRuns = 5;
constexpr int kBlock = 10000;  // entries cut, copied and pasted (all of a smaller WAD)

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchAppMessage(msg);
}

// Dialogs: answered one timer turn after they are activated, and timed from their creation to
// their destruction.
struct Dialogs {
    HHOOK hook = nullptr;
    std::string file;  // what a file dialog is given
    std::vector<HWND> seen;     // this run's dialogs, each answered once
    std::vector<HWND> pending;  // to be answered at the next timer turn
    double openedAt = 0;
    double openTime = 0;
} dialogs;

void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    for (HWND dialog : dialogs.pending) {
        if (!IsWindow(dialog))
            continue;
        if (GetDlgItem(dialog, 0x47C) != nullptr)  // a common file dialog's file name box
            SetDlgItemTextA(dialog, 0x47C, dialogs.file.c_str());
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    dialogs.pending.clear();
}

bool IsTopLevelDialog(HWND window)
{
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0 && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0;
}

LRESULT CALLBACK DialogHook(int code, WPARAM wParam, LPARAM lParam)
{
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if ((create->style & WS_CHILD) == 0 && IsTopLevelDialog(window))
            dialogs.openedAt = Milliseconds();
    } else if (code == HCBT_ACTIVATE && IsTopLevelDialog(window) &&
               std::find(dialogs.seen.begin(), dialogs.seen.end(), window) == dialogs.seen.end()) {
        dialogs.seen.push_back(window);
        dialogs.pending.push_back(window);
        SetTimer(nullptr, 0, USER_TIMER_MINIMUM, AnswerDialogs);
    } else if (code == HCBT_DESTROYWND && IsTopLevelDialog(window)) {
        dialogs.openTime += Milliseconds() - dialogs.openedAt;
    }
    return CallNextHookEx(dialogs.hook, code, wParam, lParam);
}

// The document of one column: reloaded into currentWad before every run.
struct Document {
    const char* label;
    std::function<bool()> load;
};

bool LoadWad(const char* path)
{
    return FoskerLoadWadFile(path, app.currentWad);
}

bool LoadSynthetic(int count)
{
    PellamDeallocWad(app.currentWad);
    WadRecord* wad = app.currentWad;
    for (int i = 0; i < count; ++i) {
        WadDirEntry entry = {};
        char name[16];
        std::snprintf(name, sizeof name, "L%07d", i);
        std::memcpy(entry.name, name, 8);
        entry.size = 256;
        auto* data = static_cast<uint8_t*>(std::malloc(256));
        std::memset(data, i & 0xFF, 256);
        wad->entries.push_back(entry);
        wad->lumpData.push_back(data);
    }
    wad->numEntries = count;
    return true;
}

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
    Pump();
    dialogs.openTime = 0;
    dialogs.seen.clear();
    double start = Milliseconds();
    SendMessageA(app.frameWnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
    double total = Milliseconds() - start;
    double dialog = dialogs.openTime;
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

void Measure(const Document& document, const std::vector<Case>& cases)
{
    document.load();
    std::printf("\n%s, %d entries (ms, median of %d)\n", document.label,
                app.currentWad->numEntries, kRuns);
    std::printf("%-40s %9s %9s %11s %9s\n", "command", "total", "dialogs", "refill etc",
                "own work");
    for (const Case& c : cases) {
        std::vector<double> totals, dialogTimes, finishings, own;
        for (int run = 0; run < kRuns; ++run) {
            Figures f = RunOnce(document, c);
            totals.push_back(f.total);
            dialogTimes.push_back(f.dialog);
            finishings.push_back(f.finishing);
            own.push_back(f.total - f.dialog - f.finishing);
        }
        std::printf("%-40s %9.1f %9.1f %11.1f %9.1f\n", c.label, Median(totals),
                    Median(dialogTimes), Median(finishings), Median(own));
        std::fflush(stdout);
    }
}

// The library's part of Delete of every second entry: the same PellamDeleteEntry calls from the
// top down, without the list box.
void MeasureBareDelete(const Document& document)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        document.load();
        double start = Milliseconds();
        for (int32_t i = app.currentWad->numEntries - 1; i >= 0; --i)
            if (i % 2 == 1)
                PellamDeleteEntry(app.currentWad, i);
        times.push_back(Milliseconds() - start);
    }
    std::printf("%-40s %9.1f\n", "  of which PellamDeleteEntry calls", Median(times));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* wadPath = argc > 1 ? argv[1] : "Z:\\usr\\share\\games\\doom\\freedoom2.wad";
    if (StartTarvok(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL) != kStillRunning)
        return 1;
    dialogs.hook = SetWindowsHookExA(WH_CBT, DialogHook, nullptr, GetCurrentThreadId());
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    const std::string lump = std::string(folder) + "tarvok-bench-in.lmp";
    const std::string exported = std::string(folder) + "tarvok-bench-out.lmp";
    {
        std::vector<uint8_t> bytes(4096, 0x5A);
        FILE* file = std::fopen(lump.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    LoadSynthetic(16);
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
    const std::vector<Case> cases = {
        {"Select All", IDM_SELECTALL, [] { SelectOnly([](int i) { return i == 0; }); }, false,
         false},
        {"Copy of 10,000 (or all)", IDM_COPY, [] { SelectOnly(InBlock); }, true, true},
        {"Cut of 10,000 (or all)", IDM_CUT, [] { SelectOnly(InBlock); }, true, true},
        {"Paste of 10,000 (or all), one selected", IDM_PASTE,
         [&] {
             fillClipboard();
             SelectOnly([](int i) { return i == Middle(); });
         },
         true, true},
        {"Delete of one", IDM_DELETEENTRY, [] { SelectOnly([](int i) { return i == Middle(); }); },
         true, true},
        {"Delete of every second", IDM_DELETEENTRY,
         [] { SelectOnly([](int i) { return i % 2 == 1; }); }, true, true},
        {"New Entry (dialog: OK)", IDM_NEWENTRY,
         [] { SelectOnly([](int i) { return i == Middle(); }); }, true, true},
        {"Rename Entry (dialog: OK)", IDM_RENAMEENTRY,
         [] { SelectOnly([](int i) { return i == Middle(); }); }, true, true},
        {"Import Raw Lump (4 KB file)", IDM_IMPORT,
         [&] {
             dialogs.file = lump;
             SelectOnly([](int i) { return i == Middle(); });
         },
         true, true},
        {"Export Raw Lump", IDM_EXPORT,
         [&] {
             dialogs.file = exported;
             DeleteFileA(exported.c_str());
             int entry = NonEmptyFromMiddle();
             SelectOnly([entry](int i) { return i == entry; });
         },
         false, false},
        {"Change IWAD/PWAD", IDM_CHANGETYPE,
         [] { SelectOnly([](int i) { return i == Middle(); }); }, false, true},
    };

    std::vector<Document> documents;
    if (LoadWad(wadPath))
        documents.push_back({"freedoom2.wad", [wadPath] { return LoadWad(wadPath); }});
    else
        std::printf("%s: could not load it, skipped\n", wadPath);
    documents.push_back({"synthetic, 256-byte entries", [] { return LoadSynthetic(65536); }});
    for (const Document& document : documents) {
        Measure(document, cases);
        MeasureBareDelete(document);
    }

    DeleteFileA(lump.c_str());
    DeleteFileA(exported.c_str());
    UnhookWindowsHookEx(dialogs.hook);
    return 0;
}

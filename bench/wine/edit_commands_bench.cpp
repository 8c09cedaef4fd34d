// The directory edit commands under Wine, in the running program: each command sent to the frame
// as a menu click, its dialogs answered at once by the UI tests' driver (tests/ui/driver.h). Per
// command: the whole command less the time its dialogs were open, against its floor in the same
// run: the selection read, its library call, the list items that the change touches, and the
// panel's description (see Floor). Medians of several runs, the document reloaded (untimed)
// before each part.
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
#include "ui/file_dialogs.h"
#include "ui/name_dialogs.h"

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

// The floor of a command: what it cannot do without, on the same state, timed in the same run
// as the command. The selection read; the same dialog, answered the same way (its open time taken
// off as the command's is, so that what the dialog costs around its window is on both sides);
// the library call on the selected entries; the list's items that the change touches (each
// LB_DELETESTRING or LB_INSERTSTRING it needs, redraw off and on again) or, when none changes,
// the list's one scroll back to its top; and the panel's description of entry 0.
using Floor = std::function<void(const std::vector<int32_t>& selected)>;

struct Case {
    const char* label;
    int command;
    std::function<void()> prepare;  // selection, clipboard, files; untimed
    Floor floor;
    const char* dialog = nullptr;   // the caption of the dialog the command opens
    ui::Answer answer = nullptr;    // and what it gets
};

// The list's items [first, end) put in again from the record, or taken out, with redraw off.
void InsertItems(int32_t first, int32_t end)
{
    SendMessageA(List(), WM_SETREDRAW, FALSE, 0);
    char name[9] = "";
    for (int32_t i = first; i < end; ++i) {
        std::memcpy(name, app.currentWad->entries[static_cast<size_t>(i)].name, 8);
        SendMessageA(List(), LB_INSERTSTRING, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(name));
    }
    SendMessageA(List(), WM_SETREDRAW, TRUE, 0);
}

void DeleteItems(const std::vector<int32_t>& selected)
{
    SendMessageA(List(), WM_SETREDRAW, FALSE, 0);
    for (auto i = selected.rbegin(); i != selected.rend(); ++i)
        if (*i >= 0)
            SendMessageA(List(), LB_DELETESTRING, static_cast<WPARAM>(*i), 0);
    SendMessageA(List(), WM_SETREDRAW, TRUE, 0);
}

void ScrollToTop()
{
    SendMessageA(List(), LB_SETTOPINDEX, 0, 0);
}

struct Figures {
    double command;  // the whole command, less the time its dialogs were open
    double floor;    // the same less its dialogs' open time
    double library;  // of which the library call and the list
};

Figures RunOnce(const Document& document, const Case& c)
{
    auto fresh = [&] {
        document.load();
        FillEntryList(app.dirWnd);
        RefreshEntryInfo(app.dirWnd, DirDumpLines());
        c.prepare();
        Pump();
    };
    fresh();
    if (c.dialog != nullptr)
        Expect(c.dialog, c.answer);
    dialogClock.openTime = 0;
    double start = Milliseconds();
    SendMessageA(app.frameWnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
    const double command = Milliseconds() - start - dialogClock.openTime;
    Pump();

    fresh();
    if (c.dialog != nullptr)
        Expect(c.dialog, c.answer);
    dialogClock.openTime = 0;
    start = Milliseconds();
    const EntrySelection selection = SelectedEntries(List());
    const double read = Milliseconds();
    c.floor(selection.indices);
    const double library = Milliseconds() - read - dialogClock.openTime;
    RefreshEntryInfo(app.dirWnd, DirDumpLines());
    const double floor = Milliseconds() - start - dialogClock.openTime;
    Pump();
    return {command, floor, library};
}

// Prints the table of one document: each command against its floor, medians of kRuns.
void Measure(const Document& document, const std::vector<Case>& cases)
{
    document.load();
    std::printf("\n%s, %d entries (ms, median of %d runs; the floor timed in the same run)\n",
                document.label, app.currentWad->numEntries, kRuns);
    std::printf("%-40s %9s %9s %14s %7s\n", "command", "command", "floor", "library+list",
                "ratio");
    for (const Case& c : cases) {
        std::vector<double> commands, floors, libraries, ratios;
        for (int run = 0; run < kRuns; ++run) {
            const Figures f = RunOnce(document, c);
            commands.push_back(f.command);
            floors.push_back(f.floor);
            libraries.push_back(f.library);
            ratios.push_back(f.command / std::max(f.floor, 0.001));
        }
        std::printf("%-40s %9.2f %9.2f %14.2f %6.2fx\n", c.label, Median(commands),
                    Median(floors), Median(libraries), Median(ratios));
        std::fflush(stdout);
    }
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
    auto copy = [](const std::vector<int32_t>& selected) {
        DrennicCopyEntries(app.currentWad, selected.data());
        ScrollToTop();
    };
    auto removed = [](bool (*take)(WadRecord*, const int32_t*)) {
        return [take](const std::vector<int32_t>& selected) {
            take(app.currentWad, selected.data());
            DeleteItems(selected);
        };
    };
    auto cut = [](WadRecord* wad, const int32_t* indices) {
        return DrennicCutEntries(wad, indices);
    };
    auto remove = [](WadRecord* wad, const int32_t* indices) {
        PellamDeleteEntries(wad, indices);
        return true;
    };
    auto inserted = [](const std::vector<int32_t>& selected) {
        const int32_t before = app.currentWad->numEntries;
        DrennicPasteEntries(app.currentWad, selected.front());
        InsertItems(selected.front(), selected.front() + app.currentWad->numEntries - before);
    };
    auto newEntry = [](const std::vector<int32_t>& selected) {
        char name[9] = "NEWENTRY";
        DialogBoxParamA(app.appInstance, "NEWNAMEENTRY", app.dirWnd, NewEntryNameProc,
                        reinterpret_cast<LPARAM>(name));
        PellamInsertEntry(app.currentWad, selected.front(), name);
        InsertItems(selected.front(), selected.front() + 1);
    };
    auto rename = [](const std::vector<int32_t>& selected) {
        char name[9] = "";
        std::memcpy(name, app.currentWad->entries[static_cast<size_t>(selected.front())].name, 8);
        DialogBoxParamA(app.appInstance, "RENAMEENTRY", app.dirWnd, RenameEntryProc,
                        reinterpret_cast<LPARAM>(name));
        PellamRenameEntry(app.currentWad, selected.front(), name);
        DeleteItems({selected.front()});
        InsertItems(selected.front(), selected.front() + 1);
    };
    auto import = [](const std::vector<int32_t>& selected) {
        char path[kPathSize] = "";
        ChooseLumpToImport(path);
        uint8_t* data = nullptr;
        int32_t size = 0;
        FoskerLoadLump(&data, &size, path);
        char name[9] = "";
        std::memcpy(name, app.currentWad->entries[static_cast<size_t>(selected.front())].name, 8);
        PellamReplaceEntry(app.currentWad, selected.front(), name, data, size);
        std::free(data);
        ScrollToTop();
    };
    auto exportLump = [](const std::vector<int32_t>& selected) {
        char path[kPathSize] = "";
        ChooseLumpToExport(path);
        const auto index = static_cast<size_t>(selected.front());
        FoskerSaveLump(app.currentWad->lumpData[index], app.currentWad->entries[index].size,
                       path);
    };
    const std::vector<Case> cases = {
        {"Select All", IDM_SELECTALL, [] { SelectOnly([](int i) { return i == 0; }); },
         [](const std::vector<int32_t>&) { SendMessageA(List(), LB_SETSEL, TRUE, -1); }},
        {"Copy of one", IDM_COPY, selectMiddle, copy},
        {"Copy of 10,000 (or all)", IDM_COPY, [] { SelectOnly(InBlock); }, copy},
        {"Cut of one", IDM_CUT, selectMiddle, removed(cut)},
        {"Cut of 10,000 (or all)", IDM_CUT, [] { SelectOnly(InBlock); }, removed(cut)},
        {"Paste of one, one selected", IDM_PASTE,
         [&] {
             selectMiddle();
             DrennicCopyEntries(app.currentWad, SelectedEntries(List()).indices.data());
         },
         inserted},
        {"Paste of 10,000 (or all), one selected", IDM_PASTE,
         [&] {
             fillClipboard();
             selectMiddle();
         },
         inserted},
        {"Delete of one", IDM_DELETEENTRY, selectMiddle, removed(remove)},
        {"Delete of every second", IDM_DELETEENTRY,
         [] { SelectOnly([](int i) { return i % 2 == 1; }); }, removed(remove)},
        {"New Entry (dialog: OK)", IDM_NEWENTRY, selectMiddle, newEntry, "New Entry Name",
         Press(IDOK)},
        {"Rename Entry (dialog: OK)", IDM_RENAMEENTRY, selectMiddle, rename, "Rename Entry",
         Press(IDOK)},
        {"Import Raw Lump (4 KB file)", IDM_IMPORT, selectMiddle, import, "Import Lump",
         ChooseFile(lump)},
        {"Export Raw Lump", IDM_EXPORT,
         [&] {
             DeleteFileA(exported.c_str());
             int entry = NonEmptyFromMiddle();
             SelectOnly([entry](int i) { return i == entry; });
         },
         exportLump, "Export Lump", ChooseFile(exported)},
        {"Change IWAD/PWAD", IDM_CHANGETYPE, selectMiddle,
         [](const std::vector<int32_t>&) { SetWadType(app.currentWad, WadTypeValue("IWAD")); }},
    };

    std::vector<Document> documents;
    if (LoadBenchWad(wadPath))
        documents.push_back({"freedoom2.wad", [wadPath] { return LoadBenchWad(wadPath); }});
    else
        std::printf("%s: could not load it, skipped\n", wadPath);
    documents.push_back({"synthetic, 256-byte entries", [] { return LoadSyntheticWad(65536); }});
    for (const Document& document : documents)
        Measure(document, cases);

    DeleteFileA(lump.c_str());
    DeleteFileA(exported.c_str());
    UnhookWindowsHookEx(dialogClock.hook);
    return EndBenchProgram(problems);
}

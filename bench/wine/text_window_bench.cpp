// The text window under Wine on a 10 MB text lump of 100,000 LF lines, each holding the word
// "sprite" once, in the running program, the windows shown: opening the window on it, and
// Replace All of the word (the text replaced, put into the control, and written into the entry),
// and a key typed in the middle of the text, with and without Word Wrap; median of a few runs.
// Beside each the floor: a bare edit control of the same kind taking the same text with
// WM_SETTEXT, or the same key.
//   text_window_bench
#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_window.h"
#include "app/open_entry.h"
#include "bench/wine/bench_clock.h"
#include "bench/wine/bench_program.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/driver.h"
#include "text/text_window.h"
#include "ui/app_state.h"
#include "ui/mdi_child.h"

namespace {

constexpr int kRuns = 7;
constexpr int kLines = 100000;
constexpr size_t kLineBytes = 100;

// The lump's bytes, and the same text as the control holds it (CRLF), before and after the
// replacement of the word.
struct BenchText {
    std::vector<uint8_t> bytes;
    std::wstring shown;
    std::wstring replaced;
};

BenchText MakeText()
{
    BenchText text;
    for (int i = 0; i < kLines; ++i) {
        char line[kLineBytes + 1];
        std::snprintf(line, sizeof line, "Frame %06d = sprite %04d, duration %d, next %06d", i,
                      i % 9000, i % 16, i + 1);
        std::string padded(line);
        padded.resize(kLineBytes - 1, ' ');
        text.bytes.insert(text.bytes.end(), padded.begin(), padded.end());
        text.bytes.push_back('\n');
        text.shown.append(padded.begin(), padded.end());
        text.shown += L"\r\n";
        std::string after = padded;
        after.replace(after.find("sprite"), 6, "sprites");
        text.replaced.append(after.begin(), after.end());
        text.replaced += L"\r\n";
    }
    return text;
}

void Report(const char* label, const std::function<double()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(run());
        ui::Pump();
    }
    std::printf("%-68s %9.1f ms\n", label, Median(times));
    std::fflush(stdout);
}

double Timed(const std::function<void()>& step)
{
    const double start = Milliseconds();
    step();
    return Milliseconds() - start;
}

// The window's edit control as a bare one: the same class, styles and font, no limit; wrapped,
// the styles of Word Wrap.
HWND CreateBareEdit(HWND parent, HFONT font, bool wrapped = false)
{
    const DWORD scroll = wrapped ? 0 : WS_HSCROLL | ES_AUTOHSCROLL;
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                                    ES_AUTOVSCROLL | ES_NOHIDESEL | scroll,
                                0, 0, 600, 400, parent, nullptr, app.appInstance, nullptr);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    return edit;
}

HWND EditOf(HWND window)
{
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = L"";
        GetClassNameW(child, name, 16);
        if (lstrcmpiW(name, L"Edit") == 0)
            return child;
    }
    return nullptr;
}

// A key typed in the middle of the text, as the message loop hands it to the control: its key
// down, its character and its key up, then the paint; painted is the window to paint.
double TypeKey(HWND edit, HWND painted, size_t at)
{
    SendMessageW(edit, EM_SETSEL, at, static_cast<LPARAM>(at));
    return Timed([&] {
        SendMessageW(edit, WM_KEYDOWN, 'X', 0x002D0001);
        SendMessageW(edit, WM_CHAR, 'x', 0x002D0001);
        SendMessageW(edit, WM_KEYUP, 'X', static_cast<LPARAM>(0xC02D0001));
        UpdateWindow(painted);
    });
}

void ReplaceAllInWindow(HWND window)
{
    std::wstring what = L"sprite", with = L"sprites";
    FINDREPLACEW find = {};
    find.lStructSize = sizeof find;
    find.hwndOwner = window;
    find.Flags = FR_REPLACEALL | FR_MATCHCASE | FR_WHOLEWORD | FR_DOWN;
    find.lpstrFindWhat = &what[0];
    find.wFindWhatLen = static_cast<WORD>(what.size() + 1);
    find.lpstrReplaceWith = &with[0];
    find.wReplaceWithLen = static_cast<WORD>(with.size() + 1);
    SendMessageW(window, RegisterWindowMessageW(FINDMSGSTRINGW), 0,
                 reinterpret_cast<LPARAM>(&find));
    UpdateWindow(window);
}

}  // namespace

int main()
{
    int problems = 0;
    if (!StartBenchProgram(problems))
        return EndBenchProgram(1);
    const BenchText text = MakeText();
    PellamAllocWad(app.currentWad);
    PellamInsertEntry(app.currentWad, 0, "SCRIPTS");
    PellamReplaceEntryBytes(app.currentWad, 0, text.bytes.data(),
                            static_cast<int32_t>(text.bytes.size()));
    OpenDocumentWindow("");
    ui::Pump();
    std::printf("a text lump of %zu bytes, %d lines\n", text.bytes.size(), kLines);

    Report("text window: opened on the lump (shown, painted)", [] {
        const double time = Timed([] {
            OpenEntryWindow(0);
            for (HWND window : ui::ChildrenOfClass(kTextWindowClass))
                UpdateWindow(window);
        });
        for (HWND window : ui::ChildrenOfClass(kTextWindowClass))
            SendMessageA(window, WM_CLOSE, 0, 0);
        return time;
    });
    HFONT font = CreateChildListFont();
    HWND host = ui::CreateDefaultChild("bare edit");
    Report("bare edit control: WM_SETTEXT of the same text (painted)", [&] {
        HWND edit = CreateBareEdit(host, font);
        const double time = Timed([&] {
            SetWindowTextW(edit, text.shown.c_str());
            UpdateWindow(edit);
        });
        DestroyWindow(edit);
        return time;
    });
    OpenEntryWindow(0);
    std::vector<HWND> windows = ui::ChildrenOfClass(kTextWindowClass);
    if (windows.size() != 1) {
        std::printf("no text window\n");
        return EndBenchProgram(1);
    }
    HWND window = windows[0];
    HWND edit = EditOf(window);
    Report("text window: Replace All of 100,000 words (written into the entry)", [&] {
        SetWindowTextW(edit, text.shown.c_str());
        return Timed([&] { ReplaceAllInWindow(window); });
    });
    HWND bare = CreateBareEdit(host, font);
    Report("bare edit control: WM_SETTEXT of the replaced text (painted)", [&] {
        SetWindowTextW(bare, text.shown.c_str());
        return Timed([&] {
            SetWindowTextW(bare, text.replaced.c_str());
            UpdateWindow(bare);
        });
    });
    DestroyWindow(bare);

    const size_t middle = text.shown.size() / 2;
    for (bool wrapped : {false, true}) {
        if (wrapped)
            SendMessageA(window, WM_COMMAND, IDM_WORDWRAP, 0);
        edit = EditOf(window);
        SetWindowTextW(edit, text.shown.c_str());
        Report(wrapped ? "text window, Word Wrap: a key typed in the middle (painted)"
                       : "text window: a key typed in the middle (painted)",
               [&] { return TypeKey(edit, window, middle); });
        bare = CreateBareEdit(host, font, wrapped);
        SetWindowTextW(bare, text.shown.c_str());
        Report(wrapped ? "bare edit control, wrapping: the same key (painted)"
                       : "bare edit control: the same key (painted)",
               [&] { return TypeKey(bare, bare, middle); });
        DestroyWindow(bare);
    }
    DeleteObject(font);
    return EndBenchProgram(problems);
}

// The text window under Wine on a 10 MB text lump of 100,000 LF lines, each holding the word
// "sprite" once, in the running program, the windows shown: opening the window on it, and
// Replace All of the word (the text replaced, put into the control, and written into the entry),
// median of a few runs. Beside each the floor: a bare edit control of the same kind taking the
// same text with WM_SETTEXT.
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

// The window's edit control as a bare one: the same class, styles and font, no limit.
HWND CreateBareEdit(HWND parent, HFONT font)
{
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                    ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                                0, 0, 600, 400, parent, nullptr, app.appInstance, nullptr);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    return edit;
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
    HWND edit = GetWindow(window, GW_CHILD);
    for (; edit != nullptr; edit = GetWindow(edit, GW_HWNDNEXT)) {
        wchar_t name[16] = L"";
        GetClassNameW(edit, name, 16);
        if (lstrcmpiW(name, L"Edit") == 0)
            break;
    }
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
    DeleteObject(font);
    return EndBenchProgram(problems);
}

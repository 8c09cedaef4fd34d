#include "text/text_window.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fosker.h"
#include "lumps.h"
#include "resource.h"
#include "text/text_commands.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/entry_ref.h"
#include "ui/mdi_child.h"
#include "ui/message_box.h"
#include "ui/window_record.h"

namespace {

constexpr UINT_PTR kWriteTimer = 1;
// A pause in typing this long writes the text into the entry: one typing run, one change.
constexpr UINT kWritePause = 500;
constexpr int kMargin = 4;
constexpr SIZE kOpenChars = {80, 25};  // the text shown as the window opens, in characters
constexpr int kSearchChars = 256;  // the Find and Replace dialogs' fields, their zero included

// What the control's one step holds when it is an Import Text: its Undo gives back the text before
// it, which is written in the format it had, and its Redo the file's text in the file's format.
struct ImportStep {
    bool held = false;
    std::u16string textBefore;
    LumpsTextFormat before, imported;
};

// One record per text window.
struct TextWindow {
    EntryRef entry;
    std::string problem;  // why no text is shown (the entry is gone or not text)
    HWND position;        // "Ln 12, Col 5" above the text, or the problem
    HWND edit;
    HFONT font;
    int lineHeight;
    bool wordWrap;
    LumpsTextFormat format;          // how the entry stores its text
    std::vector<uint8_t> shownBytes;  // the entry's bytes when the window last read or wrote it
    bool pending;                    // edited since the text was last written
    bool settingText;                // the window's own WM_SETTEXT: no edit of the user's
    bool undoing;
    bool undone;       // the control's last step was Undo, which Redo takes back
    std::string note;  // what the last command says beside the position
    ImportStep import;
    TextSearch search;
    HWND findDialog;
    FINDREPLACEW find;
    wchar_t findWhat[kSearchChars];
    wchar_t replaceWith[kSearchChars];
};

TextWindow* RecordOfEdit(HWND edit)
{
    return RecordOf<TextWindow>(GetParent(edit), kTextWindowClass);
}

UINT FindReplaceMessage()
{
    static const UINT message = RegisterWindowMessageW(FINDMSGSTRINGW);
    return message;
}

std::string Narrow(const std::u16string& text)
{
    const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(std::max(size, 1)), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(std::strlen(narrow.c_str()));
    return narrow;
}

void ShowPosition(TextWindow& text)
{
    std::string shown = text.problem;
    if (shown.empty()) {
        const LumpsTextPosition at = CaretPosition(text.edit, text.wordWrap);
        shown = "Ln " + std::to_string(at.line) + ", Col " + std::to_string(at.column);
        if (!text.note.empty())
            shown += "      " + text.note;
    }
    char now[512] = "";
    GetWindowTextA(text.position, now, sizeof now);
    if (shown != now)
        SetWindowTextA(text.position, shown.c_str());
}

// The control's own Undo and Redo on TEXTMENU, which the text windows share: Undo while the
// control holds a step that is not an Undo, Redo right after an Undo.
void ShowUndoItems(const TextWindow& text)
{
    const bool step = text.problem.empty() && SendMessageW(text.edit, EM_CANUNDO, 0, 0) != 0;
    EnableMenuItem(app.textMenu.menu, IDM_UNDO,
                   MF_BYCOMMAND | (step && !text.undone ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(app.textMenu.menu, IDM_REDO,
                   MF_BYCOMMAND | (step && text.undone ? MF_ENABLED : MF_GRAYED));
}

bool IsActiveChild(HWND window)
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0)) == window;
}

void Layout(HWND window, TextWindow& text)
{
    RECT client;
    GetClientRect(window, &client);
    if (!text.problem.empty()) {
        MoveWindow(text.position, kMargin, kMargin, std::max<LONG>(0, client.right - 2 * kMargin),
                   std::max<LONG>(0, client.bottom - 2 * kMargin), TRUE);
        return;
    }
    const int top = text.lineHeight + 2 * kMargin;
    MoveWindow(text.position, kMargin, kMargin, std::max<LONG>(0, client.right - 2 * kMargin),
               text.lineHeight, TRUE);
    MoveWindow(text.edit, 0, top, client.right, std::max<LONG>(0, client.bottom - top), TRUE);
}

// The edit control's text, set by the window: not an edit of the user's.
void SetEditText(TextWindow& text, const std::u16string& shown)
{
    text.settingText = true;
    SetWindowTextW(text.edit, reinterpret_cast<const wchar_t*>(shown.c_str()));
    text.settingText = false;
}

bool SameBytes(const std::vector<uint8_t>& kept, LumpsBytes bytes)
{
    return kept.size() == bytes.size &&
           (bytes.size == 0 || std::memcmp(kept.data(), bytes.data, bytes.size) == 0);
}

// The text goes into the entry when it was edited: encoded as the entry stores its text, and
// written only when the bytes differ (typing that was undone changes nothing). A text that is
// what model holds (an imported file) is written as model's bytes, whatever their line breaks.
void WritePendingText(HWND window, TextWindow& text, LumpsBytes model = {})
{
    KillTimer(window, kWriteTimer);
    if (!text.pending || app.currentWad == nullptr || !text.problem.empty())
        return;
    text.pending = false;
    const int32_t index = ResolveEntry(*app.currentWad, text.entry);
    if (index < 0)
        return;
    const std::u16string shown = EditText(text.edit);
    const LumpsBytes previous = LumpsEntryBytes(*app.currentWad, index);
    std::vector<uint8_t> bytes;
    const LumpsResult encoded = LumpsEncodeText(shown.data(), shown.size(), text.format,
                                                model.data != nullptr ? model : previous, &bytes);
    if (encoded.status == LumpsStatus::refused)
        FatalError("Memory allocation failed");
    if (!encoded.reason.empty())
        text.note = encoded.reason + ".";
    if (!FoskerLumpFits(app.currentWad, index, static_cast<int64_t>(bytes.size()))) {
        text.note = "The text is too large for the WAD: it is not written.";
        text.pending = true;
    } else if (!SameBytes(bytes, previous)) {
        text.shownBytes = bytes;
        WriteEntryBytes(window, index, bytes, "Edit Text");
    }
    ShowPosition(text);
}

void ShowProblem(HWND window, TextWindow& text, std::string problem)
{
    text.problem = std::move(problem);
    text.pending = false;
    text.shownBytes.clear();
    ShowWindow(text.edit, SW_HIDE);
    Layout(window, text);
    ShowPosition(text);
    if (IsActiveChild(window))
        ShowUndoItems(text);
}

// Reads the entry again: its text, or the reason why there is none to show. The text shown
// stays (caret, the control's Undo) while the entry's bytes are the ones the window knows, and
// while it holds edits not yet written.
void ReadEntryAgain(HWND window, TextWindow& text)
{
    const int32_t index = ResolveEntry(*app.currentWad, text.entry);
    CaptionWithEntryName(window, text.entry);
    if (index < 0) {
        ShowProblem(window, text, EntryGoneMessage(text.entry));
        return;
    }
    const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, index);
    if (text.problem.empty() && (text.pending || SameBytes(text.shownBytes, bytes)))
        return;
    std::u16string shown;
    LumpsTextFormat format;
    const LumpsResult decoded = LumpsDecodeText(bytes.data, bytes.size, &shown, &format);
    if (decoded.status == LumpsStatus::refused) {
        ShowProblem(window, text,
                    EntryName(text.entry) + " cannot be shown as text. " + decoded.reason + ".");
        return;
    }
    const bool wasShown = text.problem.empty();
    text.problem.clear();
    text.format = format;
    text.shownBytes.assign(bytes.data, bytes.data + bytes.size);
    text.import.held = false;  // the control's step goes with its text
    const LumpsTextRange selection = EditSelection(text.edit);
    SetEditText(text, shown);
    if (wasShown)
        SendMessageW(text.edit, EM_SETSEL, std::min(selection.start, shown.size()),
                     static_cast<LPARAM>(std::min(selection.end, shown.size())));
    text.undone = false;
    ShowWindow(text.edit, SW_SHOW);
    Layout(window, text);
    ShowPosition(text);
    if (IsActiveChild(window))
        ShowUndoItems(text);
}

WNDPROC editProc;

// The control's Undo, from the Edit menu or its own context menu: an Undo of its one step or, right
// after one, the Redo. A step that is an Import Text takes its format along.
LRESULT UndoInControl(HWND edit, TextWindow& text, UINT message)
{
    text.undoing = true;
    const LRESULT result = CallWindowProcW(editProc, edit, message, 0, 0);
    text.undoing = false;
    text.undone = !text.undone;
    if (text.import.held)
        text.format = EditText(edit) == text.import.textBefore ? text.import.before
                                                                : text.import.imported;
    ShowUndoItems(text);
    ShowPosition(text);
    return result;
}

// The edit control tells of no caret move; its keys, clicks and selections show the position.
LRESULT CALLBACK PositionEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_UNDO || message == EM_UNDO)
        if (TextWindow* text = RecordOfEdit(edit); text != nullptr && text->edit == edit)
            return UndoInControl(edit, *text, message);
    const LRESULT result = CallWindowProcW(editProc, edit, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SETFOCUS:
    case EM_SETSEL:
        if (TextWindow* text = RecordOfEdit(edit); text != nullptr && text->edit == edit)
            ShowPosition(*text);
        break;
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) != 0)
            if (TextWindow* text = RecordOfEdit(edit); text != nullptr && text->edit == edit)
                ShowPosition(*text);
        break;
    }
    return result;
}

// A Unicode edit control (the text is UTF-16), in the fixed font, without a length limit; it
// breaks long lines only with Word Wrap.
HWND CreateTextEdit(HWND window, const TextWindow& text)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if (!text.wordWrap)
        style |= WS_HSCROLL | ES_AUTOHSCROLL;
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 0, 0, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TEXTEDIT)),
                                app.appInstance, nullptr);
    if (edit == nullptr)
        FatalError("Memory allocation failed");
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(text.font), FALSE);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PositionEditProc)));
    return edit;
}

void ShowWordWrapCheck(const TextWindow& text)
{
    CheckMenuItem(app.textMenu.menu, IDM_WORDWRAP,
                  MF_BYCOMMAND | (text.wordWrap ? MF_CHECKED : MF_UNCHECKED));
}

// Word Wrap: a control of the other kind in place of the old one (an edit control cannot change
// its wrapping), with the same text and selection.
void ToggleWordWrap(HWND window, TextWindow& text)
{
    const std::u16string shown = EditText(text.edit);
    const LumpsTextRange selection = EditSelection(text.edit);
    const bool focused = GetFocus() == text.edit;
    HWND old = text.edit;
    text.wordWrap = !text.wordWrap;
    text.edit = CreateTextEdit(window, text);
    SetEditText(text, shown);
    DestroyWindow(old);
    text.undone = false;
    text.import.held = false;
    Layout(window, text);
    SelectAndShow(text.edit, selection);
    if (focused)
        SetFocus(text.edit);
    ShowWordWrapCheck(text);
    ShowUndoItems(text);
    ShowPosition(text);
}

HWND SearchOwner(const TextWindow& text)
{
    return text.findDialog != nullptr && IsWindow(text.findDialog) ? text.findDialog
                                                                   : app.frameWnd;
}

void ShowSearchResult(TextWindow& text, SearchResult result)
{
    text.note.clear();
    if (result == SearchResult::notFound)
        Tell(SearchOwner(text), "Cannot find \"" + Narrow(text.search.what) + "\".",
             MB_ICONINFORMATION);
    else if (result == SearchResult::wrapped)
        text.note = text.search.options.down ? "Passed the end of the text."
                                             : "Passed the start of the text.";
    ShowPosition(text);
}

void CloseFindDialog(TextWindow& text)
{
    if (text.findDialog != nullptr && IsWindow(text.findDialog))
        DestroyWindow(text.findDialog);
    if (app.findDialog == text.findDialog)
        app.findDialog = nullptr;
    text.findDialog = nullptr;
}

// The Find or Replace dialog, owned by this window; one at a time in the program.
void OpenFindDialog(HWND window, TextWindow& text, bool replace)
{
    if (app.findDialog != nullptr && IsWindow(app.findDialog))
        DestroyWindow(app.findDialog);
    app.findDialog = nullptr;
    // The selection, when it is a short piece of one line, is what to look for.
    const LumpsTextRange selection = EditSelection(text.edit);
    if (selection.end > selection.start && selection.end - selection.start < kSearchChars) {
        const std::u16string picked =
            EditText(text.edit).substr(selection.start, selection.end - selection.start);
        if (picked.find_first_of(u"\r\n") == std::u16string::npos)
            text.search.what = picked;
    }
    const std::u16string what = text.search.what.substr(0, kSearchChars - 1);
    const std::u16string with = text.search.with.substr(0, kSearchChars - 1);
    std::copy(what.begin(), what.end(), text.findWhat);
    text.findWhat[what.size()] = L'\0';
    std::copy(with.begin(), with.end(), text.replaceWith);
    text.replaceWith[with.size()] = L'\0';
    text.find = FINDREPLACEW{};
    text.find.lStructSize = sizeof text.find;
    text.find.hwndOwner = window;
    text.find.Flags = (text.search.options.down ? FR_DOWN : 0) |
                      (text.search.options.matchCase ? FR_MATCHCASE : 0) |
                      (text.search.options.wholeWord ? FR_WHOLEWORD : 0);
    text.find.lpstrFindWhat = text.findWhat;
    text.find.wFindWhatLen = kSearchChars;
    text.find.lpstrReplaceWith = text.replaceWith;
    text.find.wReplaceWithLen = kSearchChars;
    text.findDialog = replace ? ReplaceTextW(&text.find) : FindTextW(&text.find);
    app.findDialog = text.findDialog;
}

void OnFindMessage(HWND window, TextWindow& text, const FINDREPLACEW& find)
{
    if (find.Flags & FR_DIALOGTERM) {
        if (app.findDialog == text.findDialog)
            app.findDialog = nullptr;
        text.findDialog = nullptr;
        SetFocus(text.edit);
        return;
    }
    text.search.what = reinterpret_cast<const char16_t*>(find.lpstrFindWhat);
    text.search.with = reinterpret_cast<const char16_t*>(find.lpstrReplaceWith);
    text.search.options.matchCase = (find.Flags & FR_MATCHCASE) != 0;
    text.search.options.wholeWord = (find.Flags & FR_WHOLEWORD) != 0;
    text.search.options.down = (find.Flags & FR_DOWN) != 0;
    text.search.options.wrap = true;
    if (find.Flags & FR_FINDNEXT) {
        ShowSearchResult(text, FindNextMatch(text.edit, text.search));
    } else if (find.Flags & FR_REPLACE) {
        ShowSearchResult(text, ReplaceMatch(text.edit, text.search));
    } else if (find.Flags & FR_REPLACEALL) {
        const size_t count = ReplaceAllMatches(text.edit, text.search);
        if (count == 0) {
            ShowSearchResult(text, SearchResult::notFound);
        } else {
            text.note = std::to_string(count) + (count == 1 ? " replacement." : " replacements.");
            ShowPosition(text);
        }
    }
    // A replacement is written at once: the dialog may stay open for long.
    WritePendingText(window, text);
}

void RunEditCommand(HWND window, TextWindow& text, int command)
{
    switch (command) {
    case IDM_CUT:
        SendMessageW(text.edit, WM_CUT, 0, 0);
        break;
    case IDM_COPY:
        SendMessageW(text.edit, WM_COPY, 0, 0);
        break;
    case IDM_PASTE:
        SendMessageW(text.edit, WM_PASTE, 0, 0);
        break;
    case IDM_SELECTALL:
        SendMessageW(text.edit, EM_SETSEL, 0, -1);
        break;
    case IDM_DELETEENTRY:
        // Del is Delete Entry's key, which the accelerator takes before the control sees it.
        SendMessageW(text.edit, WM_KEYDOWN, VK_DELETE, 0);
        break;
    case IDM_UNDO:
    case IDM_REDO:
        // The control keeps one step, and its Undo of an Undo is the Redo.
        if ((command == IDM_UNDO) != text.undone && SendMessageW(text.edit, EM_CANUNDO, 0, 0))
            SendMessageW(text.edit, EM_UNDO, 0, 0);
        break;
    case IDM_FIND:
    case IDM_REPLACE:
        OpenFindDialog(window, text, command == IDM_REPLACE);
        return;
    case IDM_FINDNEXT:
        if (text.search.what.empty())
            OpenFindDialog(window, text, false);
        else
            ShowSearchResult(text, FindNextMatch(text.edit, text.search));
        return;
    case IDM_GOTOLINE:
        GoToLine(app.frameWnd, text.edit);
        break;
    case IDM_IMPORT: {
        ImportStep step = {true, EditText(text.edit), text.format, {}};
        std::vector<uint8_t> file;
        if (ImportText(text.edit, &text.format, &file)) {
            step.imported = text.format;
            text.import = std::move(step);
            WritePendingText(window, text, {file.data(), file.size()});
        }
        break;
    }
    case IDM_EXPORT: {
        WritePendingText(window, text);
        const int32_t index = ResolveEntry(*app.currentWad, text.entry);
        if (index >= 0)
            ExportText(LumpsEntryBytes(*app.currentWad, index));
        break;
    }
    case IDM_WORDWRAP:
        ToggleWordWrap(window, text);
        break;
    default:
        return;
    }
    ShowUndoItems(text);
    ShowPosition(text);
}

void OnCommand(HWND window, TextWindow& text, WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(lParam) == text.edit && lParam != 0) {
        if (HIWORD(wParam) == EN_CHANGE && !text.settingText) {
            text.pending = true;
            if (!text.undoing)
                text.undone = false;
            text.note.clear();
            SetTimer(window, kWriteTimer, kWritePause, nullptr);
            ShowUndoItems(text);
            ShowPosition(text);
        }
        return;
    }
    const int command = LOWORD(wParam);
    if (command == IDM_CLOSEWINDOW)
        SendMessageA(window, WM_CLOSE, 0, 0);
    else if (text.problem.empty())
        RunEditCommand(window, text, command);
}

// The client size whose edit control, below a line of that height, shows that many characters
// of its font. What the control keeps around its text (edge, scroll bars, margins and an inset of
// its own) is measured on it at a trial size; the inset below the text is the one above it.
SIZE EditSizeFor(HWND edit, const TEXTMETRICA& font, SIZE chars, int top)
{
    constexpr int kTrial = 400;
    MoveWindow(edit, 0, 0, kTrial, kTrial, FALSE);
    RECT client, text;
    GetClientRect(edit, &client);
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    return {chars.cx * font.tmAveCharWidth + kTrial - (text.right - text.left),
            top + chars.cy * font.tmHeight + kTrial - client.bottom + 2 * text.top};
}

bool OnCreate(HWND window, LPARAM createParam)
{
    TextWindow* text = AttachEntryRecord<TextWindow>(window, createParam);
    if (text == nullptr)
        return false;
    text->font = CreateChildListFont();
    HDC dc = GetDC(window);
    HGDIOBJ before = SelectObject(dc, text->font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(window, dc);
    text->lineHeight = std::max<int>(1, metrics.tmHeight);
    text->search.options.down = true;
    text->search.options.wrap = true;
    text->position = CreateChildControl(window, "STATIC", WS_CHILD | WS_VISIBLE | SS_LEFT |
                                        SS_NOPREFIX, IDC_TEXTPOSITION, 0, 0, 0, 0);
    SendMessageA(text->position, WM_SETFONT, reinterpret_cast<WPARAM>(text->font), FALSE);
    text->edit = CreateTextEdit(window, *text);
    const int top = text->lineHeight + 2 * kMargin;  // the position line above the edit
    OpenAtClientSize(window, EditSizeFor(text->edit, metrics, kOpenChars, top));
    ReadEntryAgain(window, *text);
    return true;
}

void OnDestroy(HWND window, TextWindow& text)
{
    WritePendingText(window, text);
    CloseFindDialog(text);
    DeleteObject(text.font);
}

}  // namespace

LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TextWindow* text = RecordOf<TextWindow>(window);
    PassFocusToControl(window, message, lParam,
                       text != nullptr && text->problem.empty() ? text->edit : nullptr);
    if (message == FindReplaceMessage() && message != 0) {
        if (text != nullptr)
            OnFindMessage(window, *text, *reinterpret_cast<const FINDREPLACEW*>(lParam));
        return 0;
    }
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, lParam) ? 0 : -1;
    case WM_SIZE:
        SwitchMenuOnSize(window, wParam, app.textMenu);
        if (text != nullptr && wParam != SIZE_MINIMIZED)
            Layout(window, *text);
        break;
    case WM_MDIACTIVATE:
        // Leaving the window ends the typing run: the window the user goes to reads the entry.
        // Its Find dialog goes too, which would search and replace in a window behind.
        if (text != nullptr && reinterpret_cast<HWND>(wParam) == window) {
            WritePendingText(window, *text);
            CloseFindDialog(*text);
        }
        SwitchMenuOnActivate(window, lParam, app.textMenu);
        if (text != nullptr && reinterpret_cast<HWND>(lParam) == window) {
            ShowWordWrapCheck(*text);
            ShowUndoItems(*text);
        }
        return 0;
    case WM_TIMER:
        if (text != nullptr && wParam == kWriteTimer) {
            WritePendingText(window, *text);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (text != nullptr)
            OnCommand(window, *text, wParam, lParam);
        break;
    case MSG_COMMIT_PENDING:
        if (text != nullptr)
            WritePendingText(window, *text);
        return 0;
    case MSG_SHOWS_ENTRY:
        return text != nullptr &&
               ResolveEntry(*app.currentWad, text->entry) == static_cast<int32_t>(wParam);
    case MSG_DOCUMENT_CHANGED:
        if (text != nullptr)
            ReadEntryAgain(window, *text);
        return 0;
    case WM_DESTROY:
        if (text != nullptr)
            OnDestroy(window, *text);
        break;
    case WM_NCDESTROY:
        FreeRecord<TextWindow>(window);
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

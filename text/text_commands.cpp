/*
 * Carries out the text window's commands by sending messages to its edit control and passing the
 * text to the Lumps functions, which search, index and decode it. Nothing is kept between calls:
 * the text and the selection are read from the control each time, so a command sees what the one
 * before it left there. Offsets are UTF-16 code units from the start of the text, the unit that
 * the control's selection messages use too. Changes go in through ReplaceSelection, which keeps
 * them within reach of Undo.
 */
#include "text/text_commands.h"

#include <cstdlib>
#include <string>

#include "fosker.h"
#include "text/goto_line_dialog.h"
#include "ui/app_state.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"

namespace {

// wchar_t has 16 bits on Windows, so the cast needs no conversion; the pointer is good only while
// text lives unchanged.
const wchar_t* Wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The library's only refusal here is running out of memory, where the program cannot go on.
void RequireMemory(const LumpsResult& result)
{
    if (result.status == LumpsStatus::refused)
        FatalError("Memory allocation failed");
}

// Without a match the selection stays where it was.
SearchResult ShowFound(HWND edit, const LumpsFindResult& found)
{
    if (!found.found)
        return SearchResult::notFound;
    SelectAndShow(edit, found.range);
    return found.wrapped ? SearchResult::wrapped : SearchResult::found;
}

}  // namespace

LumpsLineIndex IndexEditLines(HWND edit)
{
    LumpsLineIndex index;
    // The control's own buffer, read in place: a copy of a long text costs more than the index.
    const auto buffer = reinterpret_cast<HLOCAL>(SendMessageW(edit, EM_GETHANDLE, 0, 0));
    const auto* text =
        buffer != nullptr ? static_cast<const char16_t*>(LocalLock(buffer)) : nullptr;
    // The handle is the control's own, so it is unlocked after indexing but not freed. Without a
    // handle or a lock, the index is made from a copy instead.
    if (text != nullptr) {
        const auto length = static_cast<size_t>(GetWindowTextLengthW(edit));
        RequireMemory(LumpsIndexLines(text, length, &index));
        LocalUnlock(buffer);
        return index;
    }
    const std::u16string copy = EditText(edit);
    RequireMemory(LumpsIndexLines(copy.data(), copy.size(), &index));
    return index;
}

std::u16string EditText(HWND edit)
{
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(edit)), u'\0');
    if (!text.empty()) {
        // The count passed includes the terminating zero, which lands in the string's own
        // terminator: for 5 characters it is 6. The length asked for beforehand can exceed what is
        // copied, hence the resize.
        const int got = GetWindowTextW(edit, reinterpret_cast<wchar_t*>(&text[0]),
                                       static_cast<int>(text.size()) + 1);
        text.resize(static_cast<size_t>(got));
    }
    return text;
}

LumpsTextRange EditSelection(HWND edit)
{
    DWORD start = 0, end = 0;
    // The ends are taken through the pointers because the message's return value has only 16 bits
    // for each.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

void SelectAndShow(HWND edit, LumpsTextRange range)
{
    SendMessageW(edit, EM_SETSEL, range.start, static_cast<LPARAM>(range.end));
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void ReplaceSelection(HWND edit, const std::u16string& text)
{
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(text)));
}

// With 4 to 7 selected, the search starts at 7 going down and at 4 going up, so that it moves on
// from a match already selected.
SearchResult FindNextMatch(HWND edit, const TextSearch& search)
{
    const std::u16string text = EditText(edit);
    const LumpsTextRange selection = EditSelection(edit);
    LumpsFindResult found;
    RequireMemory(LumpsFindText(text.data(), text.size(), search.what,
                                search.options.down ? selection.end : selection.start,
                                search.options, &found));
    return ShowFound(edit, found);
}

// When the selection is no match, nothing is replaced and this only finds the next one, which a
// second call can then replace.
SearchResult ReplaceMatch(HWND edit, const TextSearch& search)
{
    const std::u16string text = EditText(edit);
    const LumpsTextRange selection = EditSelection(edit);
    if (LumpsIsMatch(text.data(), text.size(), selection, search.what, search.options)) {
        // For a match at 10 to 13 replaced by five characters, 10 to 15 is selected next: down
        // goes on from 15, up from 10.
        ReplaceSelection(edit, search.with);
        // The search goes on past what was put in: from its end down, from its start up.
        SendMessageW(edit, EM_SETSEL, selection.start,
                     static_cast<LPARAM>(selection.start + search.with.size()));
    }
    return FindNextMatch(edit, search);
}

size_t ReplaceAllMatches(HWND edit, const TextSearch& search)
{
    const std::u16string text = EditText(edit);
    std::u16string result;
    size_t count = 0;
    RequireMemory(LumpsReplaceAll(text.data(), text.size(), search.what, search.with,
                                  search.options, &result, &count));
    // Returning here leaves the selection and the control's Undo step untouched.
    if (count == 0)
        return 0;
    SendMessageW(edit, EM_SETSEL, 0, -1);
    ReplaceSelection(edit, result);
    SelectAndShow(edit, {0, 0});
    return count;
}

LumpsTextPosition CaretPosition(HWND edit, const LumpsLineIndex* wrappedLines)
{
    const LumpsTextRange selection = EditSelection(edit);
    // The control tells only the selection's two ends; the caret is at the one it is drawn at.
    size_t caret = selection.end;
    POINT drawn;
    // The drawn position is compared only while this control has the focus, since the caret
    // belongs to the focused window.
    if (selection.start != selection.end && GetFocus() == edit && GetCaretPos(&drawn)) {
        const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, selection.start, 0);
        // The casts keep the sign of a position scrolled out of view: -5 would otherwise read as
        // 65531.
        if (static_cast<short>(LOWORD(at)) == drawn.x && static_cast<short>(HIWORD(at)) == drawn.y)
            caret = selection.start;
    }
    if (wrappedLines != nullptr)
        return LumpsPositionOf(*wrappedLines, caret);
    const auto line = static_cast<size_t>(SendMessageW(edit, EM_LINEFROMCHAR, caret, 0));
    const auto start = static_cast<size_t>(SendMessageW(edit, EM_LINEINDEX, line, 0));
    // Both numbers count from 1: a caret at 25 in a line that starts at 20 is in column 6.
    return {line + 1, caret - start + 1};
}

void GoToLine(HWND owner, HWND edit)
{
    const LumpsLineIndex index = IndexEditLines(edit);
    size_t line = 0, start = 0;
    if (AskLineNumber(owner, index.starts.size(), &line) && LumpsLineStart(index, line, &start)) {
        SelectAndShow(edit, {start, start});
        SetFocus(edit);
    }
}

// The control is changed only after the file has been chosen, loaded and decoded, so a failure
// leaves the text as it was. A file refused as text has already filled bytes by then, but format
// is set only on success.
bool ImportText(HWND edit, LumpsTextFormat* format, std::vector<uint8_t>* bytes)
{
    char path[kPathSize] = "";
    if (!ChooseTextToImport(path))
        return false;
    uint8_t* data = nullptr;
    int32_t size = 0;
    if (!FoskerLoadLump(&data, &size, path)) {
        Tell(app.frameWnd, "Could not open file", MB_ICONWARNING);
        return false;
    }
    std::u16string text;
    LumpsTextFormat read;
    const LumpsResult decoded = LumpsDecodeText(data, static_cast<size_t>(size), &text, &read);
    bytes->assign(data, data + size);
    std::free(data);
    if (decoded.status == LumpsStatus::refused) {
        Tell(app.frameWnd,
             "Could not import " + std::string(path) + " as text. " + decoded.reason + ".",
             MB_ICONWARNING);
        return false;
    }
    // Replacing the selection, unlike setting the window text, keeps an Undo step. It also raises
    // EN_CHANGE, by which the text window marks the text as pending, and without that mark its
    // write after the import would do nothing.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    ReplaceSelection(edit, text);
    SelectAndShow(edit, {0, 0});
    *format = read;
    return true;
}

void ExportText(LumpsBytes bytes)
{
    char path[kPathSize] = "";
    if (!ChooseTextToExport(path))
        return;
    // An entry without bytes may have a null pointer; this gives the save a valid address to go
    // with the size of 0.
    static const uint8_t kNothing = 0;
    if (!FoskerSaveLump(bytes.data != nullptr ? bytes.data : &kNothing,
                        static_cast<int32_t>(bytes.size), path))
        Tell(app.frameWnd, "Error saving file", MB_ICONWARNING);
}

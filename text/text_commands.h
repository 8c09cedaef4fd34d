// The text window's commands, over its edit control: the text and the selection, Find, Replace
// and Replace All, the caret's line and column, Go To Line, and the text from or to a file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "lumps.h"

// The edit control's whole text, and its selection, in UTF-16 code units.
std::u16string EditText(HWND edit);
LumpsTextRange EditSelection(HWND edit);
// Selects range and scrolls the caret into view.
void SelectAndShow(HWND edit, LumpsTextRange range);
// Puts text in place of the selection, as one step that the control's Undo takes back.
void ReplaceSelection(HWND edit, const std::u16string& text);

// What Find and Replace look for (wrap always on: a search goes on from the other end).
struct TextSearch {
    std::u16string what;
    std::u16string with;
    LumpsFindOptions options;
};

enum class SearchResult { found, wrapped, notFound };

// Find Next from the selection; a match found is selected.
SearchResult FindNextMatch(HWND edit, const TextSearch& search);
// Replace: a selection that is a match becomes search.with, then Find Next from there.
SearchResult ReplaceMatch(HWND edit, const TextSearch& search);
// Replace All, as one step of the control's Undo; how many were replaced.
size_t ReplaceAllMatches(HWND edit, const TextSearch& search);

// Where the lines of the control's text start (its breaks, not the ones Word Wrap makes).
LumpsLineIndex IndexEditLines(HWND edit);
// The caret's line and column: the control's own lines, or, where it breaks long lines (Word
// Wrap) and so its line numbers are not the text's, those of wrappedLines, its text's index.
LumpsTextPosition CaretPosition(HWND edit, const LumpsLineIndex* wrappedLines);
// Go To Line through its dialog: the caret to the start of the chosen line.
void GoToLine(HWND owner, HWND edit);

// Import Text: a file's text in place of the whole text; format becomes the file's (its line
// breaks, its charset) and bytes its bytes. False when nothing was imported (cancelled,
// unreadable, not text: the user was told).
bool ImportText(HWND edit, LumpsTextFormat* format, std::vector<uint8_t>* bytes);
// Export Text: the entry's bytes, as they are, into a file the user chooses.
void ExportText(LumpsBytes bytes);

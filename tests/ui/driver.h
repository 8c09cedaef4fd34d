// Drives the program in-process as a user would, for the UI tests and the Wine benchmarks: starts
// it through its real start-up code, sends it commands and keys, pumps its messages, and answers
// its message boxes and dialogs. A thread-local WH_CBT hook catches every box and dialog as it is
// activated, records what it shows, and runs the answer queued for it: an answer is matched to its
// window by caption or text, so an unexpected box never takes another one's answer. Nothing here
// depends on GoogleTest; what goes wrong is handed to the session's reporter (tests/ui/harness.h
// makes it a test failure).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/app_state.h"

namespace ui {

// The static control that holds a message box's text.
constexpr int kMessageBoxText = 0xFFFF;

// A message box, dialog or common file dialog that the program showed.
struct ShownWindow {
    HWND window = nullptr;
    std::string caption;
    std::string text;         // a message box's text; empty for other dialogs
    HWND owner = nullptr;
    UINT icon = 0;            // the MB_ICON flag that its icon stands for, or 0
    std::vector<int> buttons; // ids of the visible push buttons, in child order
    int defaultButton = 0;    // id of the default push button, read one loop turn after activation
    bool expected = false;    // an answer was queued for it
};

// What to do with a shown window; runs one loop turn after it was activated, inside its modal
// loop, so it may send messages that open further dialogs (and queue answers for them).
using Answer = std::function<void(HWND)>;

// Clicks the button with this id (posts WM_COMMAND with BN_CLICKED).
Answer Press(int id);
// Sets an edit control's text with WM_SETTEXT, then clicks the button.
Answer SetTextAndPress(int edit, const std::string& text, int id);
// A common file dialog: types the file name (full path) and clicks OK.
Answer ChooseFile(const std::string& path);
// Runs the caller's own steps on the window (test assertions allowed), then clicks the button
// when the window is still open.
Answer Inspect(std::function<void(HWND)> steps, int pressAfterwards);

// Queues an answer for the next window whose caption, or whose text, is exactly captionOrText;
// of several that match, the one queued first.
void Expect(const std::string& captionOrText, Answer answer);
// Every window shown since the session began, in order.
const std::vector<ShownWindow>& Shown();
// The windows shown since the last call (or since the session began), and forgets them.
std::vector<ShownWindow> TakeShown();

// Receives each problem as it happens: a window that no answer matched (it is cancelled), a
// window still open 5 s after its answer (it is cancelled), a file that could not be written,
// and at the end every answer never used.
using ProblemReport = std::function<void(const std::string& problem)>;

// Hooks this thread for a session of driving the program.
void BeginSession(ProblemReport report);
// Reports the answers never used, ends the program without questions if it runs, and undoes
// start-up (instance mutex, window classes, AppState) so that the next session can start again.
void EndSession();

// Start-up as WinMain runs it, pumped afterwards: an exit code, or kStillRunning when the frame
// is up. The tail stays valid for the whole session.
int StartProgram(const char* commandLineTail = "");
// File > Exit, pumped until the quit message: the quit message's wParam, or -1 when the program
// is still running (the user cancelled).
int ExitProgram();
bool ProgramRunning();
// The quit message's wParam once the program has ended by itself (Pump saw it); -1 before.
int ExitCode();

// Processes every pending message through the program's own dispatch (accelerators included).
void Pump();
// Sends the frame a command, as a menu click does, and pumps.
void Command(int id);
// A key through the real message loop, so that accelerators and the grey rule apply: posted to
// the window with the keyboard focus (the frame when none has it), which the loop turns into a
// WM_CHAR where the key types one.
void PressKey(WORD virtualKey, bool control = false, bool shift = false);

// An MDI child of a class of the driver's own, with default handling only and no menu: another
// window on the document for the program's windows; it becomes active.
HWND CreateDefaultChild(const char* title);

// The MDI children of that class, in the MDI client's order (the active one first).
std::vector<HWND> ChildrenOfClass(const char* className);

// Menu item state by command (GetMenuState with MF_BYCOMMAND).
UINT MenuState(HMENU menu, UINT command);
bool IsGreyed(HMENU menu, UINT command);
std::string WindowText(HWND window);

// Folder of the running executable, with a trailing backslash.
std::string ExeFolder();
// Where Debian's freedoom package puts the WAD of that name, as a Windows path.
std::string FreedoomFile(const char* name);
// Writes bytes to a file; the whole file, replacing it (a failure is reported as a problem).
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
// Removes a folder (with a trailing backslash) and everything in it, read-only files included.
void DeleteTree(const std::string& folder);

}  // namespace ui

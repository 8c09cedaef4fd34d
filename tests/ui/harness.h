// In-process UI test harness: starts the program through its real start-up code, drives it as a
// user would and reads back what a user sees. Message boxes and modal dialogs are caught by a
// thread-local WH_CBT hook, recorded, and answered with what the test queued; a box that no test
// expected fails the test with its text.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"

namespace ui {

// A message box, dialog or common file dialog that the program showed.
struct ShownWindow {
    HWND window = nullptr;
    std::string caption;
    std::string text;         // a message box's text (static 0xFFFF); empty for other dialogs
    HWND owner = nullptr;
    UINT icon = 0;            // MB_ICONWARNING, MB_ICONINFORMATION, MB_ICONERROR, MB_ICONQUESTION or 0
    std::vector<int> buttons; // ids of the visible push buttons, in child order
    int defaultButton = 0;    // id of the default push button, read one loop turn after activation
    bool expected = false;    // an answer was queued for it
};

// What to do with a shown window; runs one loop turn after it was activated, inside its modal
// loop, so it may send messages that open further dialogs.
using Answer = std::function<void(HWND)>;

// Clicks the button with this id (posts WM_COMMAND with BN_CLICKED).
Answer Press(int id);
// Sets an edit control's text with WM_SETTEXT, then clicks the button.
Answer SetTextAndPress(int edit, const std::string& text, int id);
// A common file dialog: types the file name (full path) and clicks OK.
Answer ChooseFile(const std::string& path);
// Runs a test's own steps on the window (gtest assertions allowed), then clicks the button.
Answer Inspect(std::function<void(HWND)> steps, int pressAfterwards);

// Queues the answer for the next window that is shown.
void Expect(Answer answer);
// Every window shown since the test started, in order.
const std::vector<ShownWindow>& Shown();
// The windows shown since the last call (or since the test started), and forgets them.
std::vector<ShownWindow> TakeShown();

// Processes every pending message through the program's own dispatch (accelerators included).
void Pump();

// Sends the frame a command, as a menu click does, and pumps.
void Command(int id);
// A key through the real message loop, so that accelerators and the grey rule apply.
void PressKey(WORD virtualKey, bool control = false);

// A default-handling MDI child of one of the placeholder classes (WM_MDICREATE); it becomes active.
HWND CreatePlaceholderChild(const char* className, const char* title);

// Menu item state by command (GetMenuState with MF_BYCOMMAND).
UINT MenuState(HMENU menu, UINT command);
bool IsGreyed(HMENU menu, UINT command);
std::string WindowText(HWND window);

// Folder of the running executable, with a trailing backslash.
std::string ExeFolder();
// A fresh folder for this test, with a trailing backslash; removed at the end of the test.
std::string TestFolder();
// The Freedoom WAD of that name as a Windows path, or "" when it is not installed.
std::string FreedoomPath(const char* name);
// Writes bytes to a file; the whole file, replacing it.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

// The base of every in-process UI test. Each test starts from a fresh program; TearDown ends it
// and fails the test for every unexpected window.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs start-up with this command-line tail and asserts that the frame is up.
    void Start(const char* commandLineTail = "");
    // Start-up as WinMain runs it; returns its exit code (kStillRunning when the frame is up).
    int StartWithExitCode(const char* commandLineTail = "");
    // File > Exit, pumped until the quit message; the quit message's wParam, or -1 when the
    // program is still running (the user cancelled).
    int Exit();
    bool Running() const;

private:
    std::string tail_;
};

}  // namespace ui

/*
 * Runs the program inside the test's own thread and answers the modal windows it opens. A test
 * queues answers first; when a dialog is activated, a hook records it, takes the matching answer
 * and sets a timer, and the timer runs the answer from whatever message loop is active then,
 * usually the dialog's own. That is how a call that blocks in a modal dialog still returns. A
 * second timer closes windows that stay open after their answer. All of this shares one session
 * object, which BeginSession sets up and EndSession tears down together with the program's state.
 */
#include "tests/ui/driver.h"

#include <dlgs.h>

#include <cstdio>
#include <set>

#include "app/startup.h"
#include "resource.h"
#include "ui/document.h"
#include "ui/mdi_child.h"

namespace ui {
namespace {

struct QueuedAnswer {
    std::string captionOrText;
    Answer answer;
};

struct PendingAnswer {
    // An index rather than a pointer, because session.shown may move its elements as it grows.
    size_t shownIndex;
    Answer answer;  // empty when no queued answer matched the window
};

struct Session {
    ProblemReport report;
    HHOOK hook = nullptr;
    UINT_PTR watchdog = 0;
    std::vector<QueuedAnswer> queued;
    std::vector<ShownWindow> shown;
    // How many elements of shown TakeShown has already handed out.
    size_t taken = 0;
    std::vector<PendingAnswer> pending;
    // Dialogs already recorded. A dialog is activated again when a box above it closes, and must
    // not use up a second answer.
    std::set<HWND> handled;
    std::vector<std::pair<HWND, DWORD>> answeredAt;  // for the watchdog
    // Kept here so that the pointer given to the program stays valid after StartProgram returns.
    std::string commandLineTail;
    bool quit = false;
    int quitCode = -1;
};

Session session;

std::string ClassName(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Returns the MB_ICON flag of a message box, or 0 without a known icon. LoadIconA gives the same
// shared handle for a stock icon each time, so comparing handles is enough.
UINT IconOf(HWND window)
{
    UINT found = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        LONG style = GetWindowLongA(child, GWL_STYLE);
        if (ClassName(child) != "Static" || (style & SS_TYPEMASK) != SS_ICON)
            continue;
        HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        const struct {
            LPCSTR id;
            UINT flag;
        } icons[] = {{IDI_WARNING, MB_ICONWARNING},
                     {IDI_INFORMATION, MB_ICONINFORMATION},
                     {IDI_ERROR, MB_ICONERROR},
                     {IDI_QUESTION, MB_ICONQUESTION}};
        for (const auto& candidate : icons)
            if (icon != nullptr && icon == LoadIconA(nullptr, candidate.id))
                found = candidate.flag;
    }
    return found;
}

// The ids of the visible push buttons; only the default one when defaultOnly.
std::vector<int> PushButtonsOf(HWND window, bool defaultOnly = false)
{
    std::vector<int> ids;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        LONG style = GetWindowLongA(child, GWL_STYLE);
        // The type bits tell push buttons from the check boxes, radio buttons and group boxes that
        // share the class "Button".
        LONG type = style & BS_TYPEMASK;
        if (ClassName(child) == "Button" && (style & WS_VISIBLE) &&
            (type == BS_DEFPUSHBUTTON || (type == BS_PUSHBUTTON && !defaultOnly)))
            ids.push_back(GetDlgCtrlID(child));
    }
    return ids;
}

// Posted, not sent, so that the caller finishes before the window starts to close.
void Cancel(HWND window)
{
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void CALLBACK RunPendingAnswers(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Thread timers repeat until killed; this one is meant to fire once.
    KillTimer(nullptr, timer);
    std::vector<PendingAnswer> pending;
    // An answer may open another box, whose message loop can enter this function again. Taking the
    // whole list first keeps that inner run from repeating these items.
    pending.swap(session.pending);
    for (PendingAnswer& item : pending) {
        ShownWindow& shown = session.shown[item.shownIndex];
        if (!IsWindow(shown.window))
            continue;
        // Read here rather than in the hook, which runs before the activation is complete. 0 means
        // no default button.
        std::vector<int> defaults = PushButtonsOf(shown.window, true);
        shown.defaultButton = defaults.empty() ? 0 : defaults.front();
        const HWND window = shown.window;  // an answer's own boxes may grow session.shown
        if (item.answer) {
            item.answer(window);
        } else {
            session.report("unexpected window \"" + shown.caption + "\": \"" + shown.text + "\"");
            Cancel(window);
        }
        // The watchdog's 5 s run from the end of the answer: an Inspect's steps may take long on
        // a busy machine before they press the button.
        session.answeredAt.emplace_back(window, GetTickCount());
    }
}

// A window that stays open long after its answer ran would hang the run: close it and report it.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    DWORD now = GetTickCount();
    for (auto& [window, since] : session.answeredAt) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
        // 512 ms.
        if (window != nullptr && IsWindow(window) && now - since > 5000) {
            session.report("window \"" + WindowText(window) + "\" still open 5 s after its answer");
            Cancel(window);
            // Restarts the 5 s, so a window that ignores the cancel is not reported on each 500 ms
            // tick.
            since = now;
        }
    }
}

// Takes the first queued answer meant for this window out of the queue; empty when none is.
Answer TakeAnswerFor(const ShownWindow& shown)
{
    for (auto it = session.queued.begin(); it != session.queued.end(); ++it) {
        // The earliest match wins, so two answers queued under one caption serve two windows in
        // the order they were queued.
        if (it->captionOrText == shown.caption || it->captionOrText == shown.text) {
            Answer answer = std::move(it->answer);
            session.queued.erase(it);
            return answer;
        }
    }
    return {};
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        // "#32770" is the system class of dialogs and message boxes. The class is tested first, so
        // other windows never enter the set.
        if (ClassName(window) == "#32770" && session.handled.insert(window).second) {
            ShownWindow shown;
            shown.window = window;
            shown.caption = WindowText(window);
            if (HWND text = GetDlgItem(window, kMessageBoxText))
                shown.text = WindowText(text);
            shown.owner = GetWindow(window, GW_OWNER);
            shown.icon = IconOf(window);
            shown.buttons = PushButtonsOf(window);
            // The size before push_back is the index this window is about to get.
            PendingAnswer pending{session.shown.size(), TakeAnswerFor(shown)};
            shown.expected = static_cast<bool>(pending.answer);
            session.shown.push_back(shown);
            session.pending.push_back(std::move(pending));
            // The answer cannot run here, since the window is not active yet and its message loop
            // may not have begun. If several windows are pending, the first timer serves them all
            // and later ones find an empty list.
            SetTimer(nullptr, 0, USER_TIMER_MINIMUM, RunPendingAnswers);
        }
    }
    // The result must be passed on: a nonzero value would prevent the activation.
    return CallNextHookEx(session.hook, code, wParam, lParam);
}

}  // namespace

Answer Press(int id)
{
    return [id](HWND window) {
        // Posting lets the answer return before the dialog handles the button and perhaps ends.
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    };
}

Answer SetTextAndPress(int edit, const std::string& text, int id)
{
    // Captured by value, because the answer runs long after this call has returned. The text is
    // sent and the press posted, so the text is in place first.
    return [edit, text, id](HWND window) {
        SendDlgItemMessageA(window, edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        Press(id)(window);
    };
}

Answer ChooseFile(const std::string& path)
{
    // The Explorer-style dialog takes the file name in its ComboBoxEx, cmb13.
    return SetTextAndPress(cmb13, path, IDOK);
}

Answer Inspect(std::function<void(HWND)> steps, int pressAfterwards)
{
    return [steps, pressAfterwards](HWND window) {
        steps(window);
        // The steps may have destroyed the window themselves.
        if (IsWindow(window))
            Press(pressAfterwards)(window);
    };
}

void Expect(const std::string& captionOrText, Answer answer)
{
    session.queued.push_back({captionOrText, std::move(answer)});
}

const std::vector<ShownWindow>& Shown()
{
    return session.shown;
}

std::vector<ShownWindow> TakeShown()
{
    // With 3 windows shown and 2 already taken, this copies just the third.
    std::vector<ShownWindow> recent(session.shown.begin() + session.taken, session.shown.end());
    session.taken = session.shown.size();
    return recent;
}

void BeginSession(ProblemReport report)
{
    session = Session{};
    session.report = std::move(report);
    // The hook covers the calling thread only, so the program must run on the thread that begins
    // the session.
    session.hook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    if (session.hook == nullptr)
        session.report("the WH_CBT hook could not be set");
    session.watchdog = SetTimer(nullptr, 0, 500, Watchdog);
}

void EndSession()
{
    for (const QueuedAnswer& left : session.queued)
        session.report("answer for \"" + left.captionOrText + "\" never used");
    // Cleared before the program is closed, so that a window appearing during shutdown cannot pick
    // up a leftover answer.
    session.queued.clear();
    if (ProgramRunning()) {
        // End without questions: the session's document, and what its windows hold, given up.
        CommitPendingEdits();
        // Set after the commit, in case that marks the document as changed.
        app.docSaved = 1;
        SendMessageA(app.frameWnd, WM_CLOSE, 0, 0);
        Pump();
    }
    if (app.frameWnd != nullptr)
        DestroyChildMenus();
    if (app.instanceMutex != nullptr)
        CloseHandle(app.instanceMutex);
    UnregisterWindowClasses();
    // Reset only now, since the steps above still read handles from app.
    app = AppState{};
    KillTimer(nullptr, session.watchdog);
    UnhookWindowsHookEx(session.hook);
    session = Session{};
}

int StartProgram(const char* commandLineTail)
{
    session.commandLineTail = commandLineTail;
    int exitCode = StartTarvok(GetModuleHandleA(nullptr), session.commandLineTail.c_str(),
                               SW_SHOWNORMAL);
    Pump();
    return exitCode;
}

int ExitProgram()
{
    Command(IDM_EXIT);
    // Without WM_QUIT the program is still running, for example after a cancelled question, and
    // its state is left alone.
    if (!session.quit)
        return -1;
    DestroyChildMenus();
    // Tells EndSession that the child menus are already destroyed.
    app.frameWnd = nullptr;
    return session.quitCode;
}

bool ProgramRunning()
{
    return app.frameWnd != nullptr && IsWindow(app.frameWnd) && !session.quit;
}

int ExitCode()
{
    return session.quit ? session.quitCode : -1;
}

void Pump()
{
    MSG msg;
    // Drains the queue without waiting, so a timer that is not yet due does not run here.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageW hands out WM_QUIT like other messages. It is recorded, and the messages
        // behind it are still handled.
        if (msg.message == WM_QUIT) {
            session.quit = true;
            session.quitCode = static_cast<int>(msg.wParam);
            continue;
        }
        DispatchAppMessage(msg);
    }
}

void Command(int id)
{
    SendMessageA(app.frameWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Pump();
}

void PressKey(WORD virtualKey, bool control, bool shift)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    // Posted key messages do not change the thread's key state, so the modifiers are set by hand
    // for code that asks for them.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND target = GetFocus() ? GetFocus() : app.frameWnd;
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    Pump();
    // Repeat count 1, with the top two bits saying that the key was down and is now released.
    PostMessageA(target, WM_KEYUP, virtualKey, 0xC0000001);
    Pump();
    // Otherwise the modifiers would still count as held for the next key.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_SHIFT] = keys[VK_LSHIFT] = 0;
    SetKeyboardState(keys);
}

HWND CreateDefaultChild(const char* title)
{
    constexpr char kClass[] = "UiDefaultChild";
    WNDCLASSA windowClass = {};
    // The class is registered on first use only; later calls find it.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kClass, &windowClass)) {
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = DefMDIChildProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = kClass;
        RegisterClassA(&windowClass);
    }
    HWND child = CreateMdiChild(kClass, title);
    Pump();
    return child;
}

std::vector<HWND> ChildrenOfClass(const char* className)
{
    std::vector<HWND> children;
    // Each search resumes behind the child found last and ends with null.
    for (HWND child = FindWindowExA(app.mdiClient, nullptr, className, nullptr); child;
         child = FindWindowExA(app.mdiClient, child, className, nullptr))
        children.push_back(child);
    return children;
}

UINT MenuState(HMENU menu, UINT command)
{
    // Gives 0xFFFFFFFF when the menu has no such command.
    return GetMenuState(menu, command, MF_BYCOMMAND);
}

bool IsGreyed(HMENU menu, UINT command)
{
    return (MenuState(menu, command) & MF_GRAYED) != 0;
}

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    // One byte more for the terminating NUL, which the resize below drops again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string ExeFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Keeps the trailing backslash, so a file name can be appended directly: C:\t\a.exe gives
    // C:\t\.
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string FreedoomFile(const char* name)
{
    return std::string("Z:\\usr\\share\\games\\doom\\") + name;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr &&
                   std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so a failure there counts as a failed
    // write.
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written && session.report)
        session.report("could not write " + path);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // A file that cannot be opened gives the same empty result as an empty file.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    std::fclose(file);
    return bytes;
}

// The folder must end in a backslash, as names are appended to it directly.
void DeleteTree(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following "." would enter the same folder again without end, and ".." would leave
            // the tree.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(path + "\\");
            } else {
                // DeleteFileA refuses read-only files, so the attribute goes first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Works on an empty folder only, hence after its contents are deleted and the search handle is
    // closed.
    RemoveDirectoryA(folder.c_str());
}

}  // namespace ui

#include "tests/ui/harness.h"

#include <cstdio>
#include <set>

#include "app/frame_window.h"
#include "app/startup.h"
#include "resource.h"

namespace ui {
namespace {

struct PendingAnswer {
    size_t shownIndex;
    Answer answer;  // empty when the window was not expected
};

struct HarnessState {
    HHOOK hook = nullptr;
    UINT_PTR watchdog = 0;
    std::vector<Answer> queued;
    std::vector<ShownWindow> shown;
    size_t taken = 0;
    std::vector<PendingAnswer> pending;
    std::set<HWND> handled;
    std::vector<std::pair<HWND, DWORD>> answeredAt;  // for the watchdog
    bool quit = false;
    int quitCode = -1;
    std::string folder;
};

HarnessState harness;

std::string ClassName(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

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

std::vector<int> PushButtonsOf(HWND window)
{
    std::vector<int> ids;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        LONG style = GetWindowLongA(child, GWL_STYLE);
        LONG type = style & BS_TYPEMASK;
        if (ClassName(child) == "Button" && (style & WS_VISIBLE) &&
            (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
            ids.push_back(GetDlgCtrlID(child));
    }
    return ids;
}

int DefaultButtonOf(HWND window)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        LONG style = GetWindowLongA(child, GWL_STYLE);
        if (ClassName(child) == "Button" && (style & WS_VISIBLE) &&
            (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return GetDlgCtrlID(child);
    }
    return 0;
}

void CALLBACK RunPendingAnswers(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    std::vector<PendingAnswer> pending;
    pending.swap(harness.pending);
    for (PendingAnswer& item : pending) {
        ShownWindow& shown = harness.shown[item.shownIndex];
        if (!IsWindow(shown.window))
            continue;
        shown.defaultButton = DefaultButtonOf(shown.window);
        harness.answeredAt.emplace_back(shown.window, GetTickCount());
        if (item.answer) {
            item.answer(shown.window);
        } else {
            ADD_FAILURE() << "unexpected window \"" << shown.caption << "\": " << shown.text;
            PostMessageA(shown.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
}

// A window that stays open long after its answer ran would hang the test: close it and fail.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    DWORD now = GetTickCount();
    for (auto& [window, since] : harness.answeredAt) {
        if (window != nullptr && IsWindow(window) && now - since > 5000) {
            ADD_FAILURE() << "window \"" << WindowText(window) << "\" still open 5 s after its answer";
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            since = now;
        }
    }
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (ClassName(window) == "#32770" && harness.handled.insert(window).second) {
            ShownWindow shown;
            shown.window = window;
            shown.caption = WindowText(window);
            if (HWND text = GetDlgItem(window, 0xFFFF))
                shown.text = WindowText(text);
            shown.owner = GetWindow(window, GW_OWNER);
            shown.icon = IconOf(window);
            shown.buttons = PushButtonsOf(window);
            PendingAnswer pending{harness.shown.size(), {}};
            if (!harness.queued.empty()) {
                shown.expected = true;
                pending.answer = harness.queued.front();
                harness.queued.erase(harness.queued.begin());
            }
            harness.shown.push_back(shown);
            harness.pending.push_back(std::move(pending));
            SetTimer(nullptr, 0, USER_TIMER_MINIMUM, RunPendingAnswers);
        }
    }
    return CallNextHookEx(harness.hook, code, wParam, lParam);
}

void DeleteTree(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(path + "\\");
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

const char* const kWindowClasses[] = {"MDIFrame",        "MDIWadDirChild",  "MDIEndoomChild",
                                      "MDITextureChild", "MDIMapEditChild", "MDIPlaypalChild",
                                      "PlaypalPalette"};

}  // namespace

Answer Press(int id)
{
    return [id](HWND window) {
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    };
}

Answer SetTextAndPress(int edit, const std::string& text, int id)
{
    return [edit, text, id](HWND window) {
        SendDlgItemMessageA(window, edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        Press(id)(window);
    };
}

Answer ChooseFile(const std::string& path)
{
    // The Explorer-style dialog takes the file name in its ComboBoxEx (cmb13).
    return SetTextAndPress(0x47C, path, IDOK);
}

Answer Inspect(std::function<void(HWND)> steps, int pressAfterwards)
{
    return [steps, pressAfterwards](HWND window) {
        steps(window);
        if (IsWindow(window))
            Press(pressAfterwards)(window);
    };
}

void Expect(Answer answer)
{
    harness.queued.push_back(std::move(answer));
}

const std::vector<ShownWindow>& Shown()
{
    return harness.shown;
}

std::vector<ShownWindow> TakeShown()
{
    std::vector<ShownWindow> recent(harness.shown.begin() + harness.taken, harness.shown.end());
    harness.taken = harness.shown.size();
    return recent;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            harness.quit = true;
            harness.quitCode = static_cast<int>(msg.wParam);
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

void PressKey(WORD virtualKey, bool control)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND target = GetFocus() ? GetFocus() : app.frameWnd;
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    Pump();
    PostMessageA(target, WM_KEYUP, virtualKey, 0xC0000001);
    Pump();
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    SetKeyboardState(keys);
}

HWND CreatePlaceholderChild(const char* className, const char* title)
{
    HWND child = CreateMdiChild(className, title);
    Pump();
    return child;
}

UINT MenuState(HMENU menu, UINT command)
{
    return GetMenuState(menu, command, MF_BYCOMMAND);
}

bool IsGreyed(HMENU menu, UINT command)
{
    return (MenuState(menu, command) & MF_GRAYED) != 0;
}

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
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
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string TestFolder()
{
    if (harness.folder.empty()) {
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("tarvok-") + (info ? info->name() : "test") + "-" +
                           std::to_string(GetCurrentProcessId());
        for (char& c : name)
            if (c == '/' || c == '\\' || c == ':')
                c = '_';
        harness.folder = std::string(temp) + name + "\\";
        CreateDirectoryA(harness.folder.c_str(), nullptr);
    }
    return harness.folder;
}

std::string FreedoomPath(const char* name)
{
    std::string path = std::string("Z:\\usr\\share\\games\\doom\\") + name;
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? "" : path;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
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

void UiTest::SetUp()
{
    harness = HarnessState{};
    harness.hook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(harness.hook, nullptr);
    harness.watchdog = SetTimer(nullptr, 0, 500, Watchdog);
    DeleteFileA((ExeFolder() + "TARVOK.INI").c_str());
}

void UiTest::TearDown()
{
    if (Running()) {
        // End without questions: the test's document is given up.
        harness.queued.clear();
        app.docSaved = 1;
        SendMessageA(app.frameWnd, WM_CLOSE, 0, 0);
        Pump();
    }
    if (app.frameWnd != nullptr)
        DestroyChildMenus();
    EXPECT_TRUE(harness.queued.empty()) << harness.queued.size() << " queued answers never used";
    // Let a later test in this process start again: the mutex and the classes go.
    if (app.instanceMutex != nullptr)
        CloseHandle(app.instanceMutex);
    for (const char* name : kWindowClasses)
        UnregisterClassA(name, app.appInstance);
    app = AppState{};
    KillTimer(nullptr, harness.watchdog);
    UnhookWindowsHookEx(harness.hook);
    DeleteFileA((ExeFolder() + "TARVOK.INI").c_str());
    if (!harness.folder.empty())
        DeleteTree(harness.folder);
    harness = HarnessState{};
}

int UiTest::StartWithExitCode(const char* commandLineTail)
{
    tail_ = commandLineTail;
    int exitCode = StartTarvok(GetModuleHandleA(nullptr), tail_.c_str(), SW_SHOWNORMAL);
    Pump();
    return exitCode;
}

void UiTest::Start(const char* commandLineTail)
{
    ASSERT_EQ(StartWithExitCode(commandLineTail), kStillRunning);
    ASSERT_TRUE(IsWindow(app.frameWnd));
}

int UiTest::Exit()
{
    Command(IDM_EXIT);
    if (!harness.quit)
        return -1;
    DestroyChildMenus();
    app.frameWnd = nullptr;
    return harness.quitCode;
}

bool UiTest::Running() const
{
    return app.frameWnd != nullptr && IsWindow(app.frameWnd) && !harness.quit;
}

}  // namespace ui

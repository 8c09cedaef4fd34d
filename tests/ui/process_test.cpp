// Tests that start tarvok.exe itself: the single instance, exit codes, the command line through
// WinMain, the settings file.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "resource.h"
#include "tests/ui/harness.h"

using ui::ExeFolder;

namespace {

// A copy of tarvok.exe in a fresh folder, so that its settings file is the test's own.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "tarvok-process-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                  std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        exe_ = folder_ + "tarvok.exe";
        ASSERT_TRUE(CopyFileA((ExeFolder() + "..\\..\\tarvok.exe").c_str(), exe_.c_str(), FALSE));
    }

    void TearDown() override
    {
        for (PROCESS_INFORMATION& process : processes_) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        DeleteFileA(exe_.c_str());
        DeleteFileA((folder_ + "TARVOK.INI").c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    HANDLE Launch(const std::string& arguments = "")
    {
        std::string commandLine = "\"" + exe_ + "\"" + (arguments.empty() ? "" : " " + arguments);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(exe_.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process)) {
            ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
            return nullptr;
        }
        processes_.push_back(process);
        return process.hProcess;
    }

    // The first top-level window of that class that belongs to the process and passes the test,
    // waited for up to 10 s; null when none came.
    static HWND WindowOf(HANDLE process, const char* className,
                         const std::function<bool(HWND)>& wanted)
    {
        DWORD id = GetProcessId(process);
        for (int attempt = 0; attempt < 200; ++attempt) {
            HWND window = nullptr;
            while ((window = FindWindowExA(nullptr, window, className, nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == id && wanted(window))
                    return window;
            }
            Sleep(50);
        }
        return nullptr;
    }

    // The frame of the process, once it is shown.
    static HWND FrameOf(HANDLE process)
    {
        WaitForInputIdle(process, 10000);
        return WindowOf(process, "MDIFrame", [](HWND frame) { return IsWindowVisible(frame); });
    }

    // A message box of the process once it is shown, and its text; null when none came.
    static HWND BoxOf(HANDLE process, std::string* text)
    {
        HWND box = WindowOf(process, "#32770", [](HWND box) { return IsWindowVisible(box); });
        char buffer[256] = "";
        DWORD_PTR length = 0;
        if (box != nullptr)
            SendMessageTimeoutA(GetDlgItem(box, ui::kMessageBoxText), WM_GETTEXT, sizeof buffer,
                                reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &length);
        *text = buffer;
        return box;
    }

    static DWORD ExitCodeOf(HANDLE process)
    {
        EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
        DWORD code = 12345;
        GetExitCodeProcess(process, &code);
        return code;
    }

    std::string folder_;
    std::string exe_;
    std::vector<PROCESS_INFORMATION> processes_;
};

}  // namespace

TEST_F(ProcessTest, SecondStartEndsWithExitCodeZeroAndNoWindow)
{
    HANDLE first = Launch();
    HWND frame = FrameOf(first);
    ASSERT_NE(frame, nullptr);

    HANDLE second = Launch();
    EXPECT_EQ(ExitCodeOf(second), 0u);
    int frames = 0;
    for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "MDIFrame", nullptr)) != nullptr;)
        ++frames;
    EXPECT_EQ(frames, 1);

    PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(ExitCodeOf(first), 0u);
}

TEST_F(ProcessTest, ExitWritesTheSettingsFileBesideTheProgram)
{
    HANDLE process = Launch();
    HWND frame = FrameOf(process);
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(ExitCodeOf(process), 0u);

    std::string ini = folder_ + "TARVOK.INI";
    char value[600];
    GetPrivateProfileStringA("IWAD", "UseIWAD", "missing", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "0");
    GetPrivateProfileStringA("IWAD", "IWADIndex", "missing", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "0");
    char keys[4096];
    DWORD length = GetPrivateProfileStringA("IWAD", nullptr, "", keys, sizeof keys, ini.c_str());
    int count = 0;
    for (const char* key = keys; key < keys + length && *key; key += strlen(key) + 1)
        ++count;
    EXPECT_EQ(count, 34);
}

// The WAD named on the command line opens in a directory window, whether the path comes bare or,
// with blanks in it, in double quotes.
TEST_F(ProcessTest, CommandLineWadOpensInTheDirectoryWindow)
{
    const std::string freedoom = ui::FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    const std::string spaced = folder_ + "free doom.wad";
    ASSERT_TRUE(CopyFileA(freedoom.c_str(), spaced.c_str(), FALSE));
    const struct {
        const char* label;
        std::string arguments;
        std::string path;
    } cases[] = {
        {"bare path", freedoom, freedoom},
        {"quoted path with a blank", "\"" + spaced + "\"", spaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HANDLE process = Launch(c.arguments);
        HWND frame = FrameOf(process);
        ASSERT_NE(frame, nullptr);
        HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
        HWND directory = FindWindowExA(client, nullptr, "MDIWadDirChild", nullptr);
        ASSERT_NE(directory, nullptr);
        char caption[MAX_PATH] = "";
        GetWindowTextA(directory, caption, sizeof caption);
        EXPECT_EQ(caption, c.path);
        DWORD_PTR items = 0;
        SendMessageTimeoutA(GetDlgItem(directory, IDC_ENTRYLIST), LB_GETCOUNT, 0, 0,
                            SMTO_ABORTIFHUNG, 5000, &items);
        EXPECT_EQ(items, 3649u);
        PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
        EXPECT_EQ(ExitCodeOf(process), 0u);
    }
    DeleteFileA(spaced.c_str());
}

TEST_F(ProcessTest, CommandLineFileThatIsNoWadIsReportedBeforeTheFrameShows)
{
    const std::string bad = folder_ + "bad.wad";
    ui::WriteFile(bad, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'd'});
    HANDLE process = Launch("\"" + bad + "\"");
    std::string text;
    HWND box = BoxOf(process, &text);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(text, "Could not open file");
    HWND hidden = WindowOf(process, "MDIFrame", [](HWND) { return true; });
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden)) << "the frame is not shown yet";
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

    HWND frame = FrameOf(process);
    ASSERT_NE(frame, nullptr);
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    EXPECT_EQ(FindWindowExA(client, nullptr, "MDIWadDirChild", nullptr), nullptr);
    PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(ExitCodeOf(process), 0u);
    DeleteFileA(bad.c_str());
}

// The entry list's notice that it ran out of memory (LBN_ERRSPACE, a negative code in the
// unsigned high word) ends the program as a memory failure does: the warning, then exit code 1.
TEST_F(ProcessTest, EntryListOutOfMemoryNoticeIsReportedAndEndsTheProgram)
{
    const std::string freedoom = ui::FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    HANDLE process = Launch(freedoom);
    HWND frame = FrameOf(process);
    ASSERT_NE(frame, nullptr);
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    HWND directory = FindWindowExA(client, nullptr, "MDIWadDirChild", nullptr);
    ASSERT_NE(directory, nullptr);
    HWND list = GetDlgItem(directory, IDC_ENTRYLIST);
    PostMessageA(directory, WM_COMMAND, MAKEWPARAM(IDC_ENTRYLIST, LBN_ERRSPACE),
                 reinterpret_cast<LPARAM>(list));
    std::string text;
    HWND box = BoxOf(process, &text);
    ASSERT_NE(box, nullptr) << "no warning";
    EXPECT_EQ(text, "Memory allocation error");
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(ExitCodeOf(process), 1u);
}

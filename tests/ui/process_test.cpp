// Tests that start tarvok.exe itself: the single instance and the second start that hands its
// file over, exit codes, the command line through WinMain, the settings file, the manifest. The
// copy of tarvok.exe runs from a folder named with an accented, a Cyrillic and a CJK character.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/frame_window.h"
#include "resource.h"
#include "tests/ui/harness.h"
#include "ui/app_state.h"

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
                  std::to_string(GetCurrentProcessId()) + " caf\xC3\xA9 \xD0\xB6 \xE6\x97\xA5\\";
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
        ui::DeleteTree(folder_);
    }

    // folder: the current folder of the new process, or null for this one's.
    HANDLE Launch(const std::string& arguments = "", const char* folder = nullptr)
    {
        std::string commandLine = "\"" + exe_ + "\"" + (arguments.empty() ? "" : " " + arguments);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(exe_.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                            folder, &startup, &process)) {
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

    // Waits up to 10 s for the condition; false when it never held.
    static bool Eventually(const std::function<bool()>& condition)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (condition())
                return true;
            Sleep(50);
        }
        return condition();
    }

    static HWND DirectoryWindowOf(HWND frame)
    {
        HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
        return FindWindowExA(client, nullptr, "MDIWadDirChild", nullptr);
    }

    static std::string TextOf(HWND window)
    {
        char text[1024] = "";
        DWORD_PTR length = 0;
        SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, 5000, &length);
        return text;
    }

    // The caption of the process's directory window, "" while there is none.
    static std::string DocumentCaption(HWND frame)
    {
        HWND directory = DirectoryWindowOf(frame);
        return directory != nullptr ? TextOf(directory) : "";
    }

    // A message box or dialog of the process that is shown now.
    static bool ShowsABox(HANDLE process)
    {
        const DWORD id = GetProcessId(process);
        for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr;) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == id && IsWindowVisible(w))
                return true;
        }
        return false;
    }

    // A visible window of this process in front of everything, as another program would be.
    HWND WindowInFront()
    {
        HWND window = CreateWindowExA(0, "STATIC", "in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(window);
        return window;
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
        {"quoted path with blanks, é, ж and 日, in the program's own folder", "\"" + spaced + "\"",
         spaced},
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

// A second start with a file: the running copy comes to the front and opens it, as Open would,
// and the second start ends with exit code 0. A path relative to the second start's current
// folder names the same file in the running copy.
TEST_F(ProcessTest, SecondStartWithAFileMakesTheRunningCopyOpenIt)
{
    const std::string freedoom = ui::FreedoomPath("freedoom1.wad");
    ASSERT_FALSE(freedoom.empty());
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC \xD0\xB6 d\xC3\xA9mo.wad";
    const std::string wad = folder_ + name;
    ASSERT_TRUE(CopyFileA(freedoom.c_str(), wad.c_str(), FALSE));
    HANDLE first = Launch();
    HWND frame = FrameOf(first);
    ASSERT_NE(frame, nullptr);
    const struct {
        const char* label;
        std::string arguments;
        const char* folder;
    } starts[] = {
        {"full path", "\"" + wad + "\"", nullptr},
        {"relative path", "\"" + name + "\"", folder_.c_str()},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.label);
        PostMessageA(frame, WM_COMMAND, IDM_CLOSE, 0);
        ASSERT_TRUE(Eventually([&] { return DocumentCaption(frame).empty(); }));
        HWND front = WindowInFront();
        EXPECT_EQ(ExitCodeOf(Launch(start.arguments, start.folder)), 0u);
        EXPECT_TRUE(Eventually([&] { return DocumentCaption(frame) == wad; }))
            << DocumentCaption(frame);
        EXPECT_EQ(GetForegroundWindow(), frame);
        DWORD_PTR items = 0;
        SendMessageTimeoutA(GetDlgItem(DirectoryWindowOf(frame), IDC_ENTRYLIST), LB_GETCOUNT, 0,
                            0, SMTO_ABORTIFHUNG, 5000, &items);
        EXPECT_GT(items, 1000u);
        EXPECT_FALSE(ShowsABox(first));
        DestroyWindow(front);
    }
    PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(ExitCodeOf(first), 0u);
}

// A second start without a file brings the running copy to the front, restored, and changes
// nothing; one with a path too long for a path buffer says so first.
TEST_F(ProcessTest, SecondStartWithoutAUsableFileBringsTheRunningCopyToTheFront)
{
    const struct {
        const char* label;
        std::string arguments;
        bool warns;  // "Could not open file", from the second start
    } cases[] = {
        {"no file", "", false},
        {"a path longer than a path buffer", "Z:\\" + std::string(kPathSize, 'a') + ".wad", true},
    };
    HANDLE first = Launch();
    HWND frame = FrameOf(first);
    ASSERT_NE(frame, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PostMessageA(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(Eventually([&] { return IsIconic(frame) != FALSE; }));
        HANDLE second = Launch(c.arguments);
        if (c.warns) {
            std::string text;
            HWND box = BoxOf(second, &text);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(text, "Could not open file");
            EXPECT_EQ(TextOf(box), "Tarvok");
            EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        EXPECT_EQ(ExitCodeOf(second), 0u);
        EXPECT_TRUE(Eventually([&] { return !IsIconic(frame) && GetForegroundWindow() == frame; }));
        EXPECT_EQ(DirectoryWindowOf(frame), nullptr);
        EXPECT_FALSE(ShowsABox(first));
    }
    PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(ExitCodeOf(first), 0u);
}

// What the frame takes by WM_COPYDATA is our id with one terminated path of a path buffer's size
// at most; any other payload is refused and changes nothing.
TEST_F(ProcessTest, BadHandOverPayloadsAreRefusedAndChangeNothing)
{
    const std::string wad = folder_ + "good.wad";
    ASSERT_TRUE(CopyFileA(ui::FreedoomPath("freedoom1.wad").c_str(), wad.c_str(), FALSE));
    HANDLE first = Launch();
    HWND frame = FrameOf(first);
    ASSERT_NE(frame, nullptr);
    const std::string terminated = wad + '\0';
    const std::string tooLong = "Z:\\" + std::string(kPathSize - 7, 'a') + ".wad" + '\0';
    const std::string twoPaths = wad + '\0' + wad + '\0';
    const struct {
        const char* label;
        ULONG_PTR id;
        std::string payload;  // all of it is sent
        LRESULT answer;
    } payloads[] = {
        {"no terminator", kHandedPathId, wad, FALSE},
        {"a terminator before the end", kHandedPathId, twoPaths, FALSE},
        {"too long for a path buffer", kHandedPathId, tooLong, FALSE},
        {"nothing at all", kHandedPathId, "", FALSE},
        {"another id", kHandedPathId + 1, terminated, FALSE},
        {"the path as a second start sends it", kHandedPathId, terminated, TRUE},
    };
    ASSERT_EQ(tooLong.size(), static_cast<size_t>(kPathSize) + 1);
    for (const auto& p : payloads) {
        SCOPED_TRACE(p.label);
        COPYDATASTRUCT data = {p.id, static_cast<DWORD>(p.payload.size()),
                               const_cast<char*>(p.payload.data())};
        DWORD_PTR answer = 12345;
        ASSERT_TRUE(SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                        SMTO_ABORTIFHUNG, 5000, &answer));
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(p.answer));
    }
    // The good payload, sent last, is the one the frame acts on.
    EXPECT_TRUE(Eventually([&] { return DocumentCaption(frame) == wad; })) << DocumentCaption(frame);
    EXPECT_FALSE(ShowsABox(first));
    PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(ExitCodeOf(first), 0u);
}

// TARVOK.INI beside an exe in a folder named with é, ж and 日 is read and written back, slot
// paths in those scripts included.
TEST_F(ProcessTest, SettingsBesideTheProgramInAFolderNamedInThreeScriptsAreReadAndWritten)
{
    const std::string ini = folder_ + "TARVOK.INI";
    const std::string slot = folder_ + "\xD0\xB6\xE6\x97\xA5 iwad \xC3\xA9.wad";
    ASSERT_TRUE(WritePrivateProfileStringA("IWAD", "IWAD5", slot.c_str(), ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("IWAD", "IWADIndex", "5", ini.c_str()));
    HANDLE process = Launch();
    HWND frame = FrameOf(process);
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(ExitCodeOf(process), 0u);
    char value[kPathSize] = "";
    GetPrivateProfileStringA("IWAD", "IWAD5", "missing", value, sizeof value, ini.c_str());
    EXPECT_EQ(std::string(value), slot);
    GetPrivateProfileStringA("IWAD", "IWADIndex", "missing", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "5");
    GetPrivateProfileStringA("IWAD", "IWAD31", "missing", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "(empty)");
}

// tarvok.exe carries its manifest where Windows reads it: resource type 24 (RT_MANIFEST), id 1.
TEST_F(ProcessTest, TheProgramCarriesItsManifest)
{
    HMODULE exe = LoadLibraryExA(exe_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    HRSRC found = FindResourceA(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(exe, found))),
                               SizeofResource(exe, found));
    for (const char* part : {
             ">UTF-8</activeCodePage>",
             ">true</gdiScaling>",
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
         })
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    FreeLibrary(exe);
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

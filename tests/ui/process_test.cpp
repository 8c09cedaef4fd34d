// Tests that start tarvok.exe itself: the single instance, exit codes, the settings file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ExeFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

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

    // The frame of the process, once its message loop is idle.
    static HWND FrameOf(HANDLE process)
    {
        WaitForInputIdle(process, 10000);
        DWORD id = GetProcessId(process);
        for (int attempt = 0; attempt < 200; ++attempt) {
            HWND frame = nullptr;
            while ((frame = FindWindowExA(nullptr, frame, "MDIFrame", nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(frame, &owner);
                if (owner == id && IsWindowVisible(frame))
                    return frame;
            }
            Sleep(50);
        }
        return nullptr;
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

    PostMessageA(frame, WM_COMMAND, 40006, 0);  // File > Exit
    EXPECT_EQ(ExitCodeOf(first), 0u);
}

TEST_F(ProcessTest, ExitWritesTheSettingsFileBesideTheProgram)
{
    HANDLE process = Launch();
    HWND frame = FrameOf(process);
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, 40006, 0);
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

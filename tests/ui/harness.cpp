/*
 * Gives each UI test its own driver session, settings state and scratch folder, and reads list
 * boxes and Freedoom files for the tests. SetUp begins the session, Start launches the program in
 * it, and TearDown ends it before deleting what the test left behind. The folder is made on the
 * first TestFolder call and remembered until TearDown.
 */
#include "tests/ui/harness.h"

#include <cstring>

#include "app/startup.h"

namespace ui {
namespace {

// Empty while the current test has no folder.
std::string testFolder;

void RemoveSettingsFile()
{
    DeleteFileA((ExeFolder() + "TARVOK.INI").c_str());
}

}  // namespace

std::string TestFolder()
{
    if (testFolder.empty()) {
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        // Null outside a running test. The process id keeps test programs running side by side
        // apart.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("tarvok-") + (info ? info->name() : "test") + "-" +
                           std::to_string(GetCurrentProcessId());
        // Names of parameterized tests contain a slash, which would split the path: "Case/0"
        // becomes "Case_0".
        for (char& c : name)
            if (c == '/' || c == '\\' || c == ':')
                c = '_';
        testFolder = std::string(temp) + name + "\\";
        CreateDirectoryA(testFolder.c_str(), nullptr);
    }
    return testFolder;
}

std::string FreedoomPath(const char* name)
{
    std::string path = FreedoomFile(name);
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return path;
    ADD_FAILURE() << path << " is missing: install the Debian package freedoom (./test does)";
    return "";
}

std::vector<std::string> ListBoxItems(HWND list)
{
    std::vector<std::string> items;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // LB_ERR is negative and counts as length 0; the extra byte holds the terminator.
        std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(std::strlen(text.c_str()));
        items.push_back(text);
    }
    return items;
}

bool UiTest::StartWithFreedoom()
{
    const std::string path = FreedoomPath("freedoom2.wad");
    if (!path.empty())
        Start(path.c_str());
    // A failed assertion in Start only returns from Start, so the program's state is checked here.
    return !path.empty() && ProgramRunning();
}

void UiTest::SetUp()
{
    BeginSession([](const std::string& problem) { ADD_FAILURE() << problem; });
    RemoveSettingsFile();
}

void UiTest::TearDown()
{
    EndSession();
    RemoveSettingsFile();
    if (!testFolder.empty())
        DeleteTree(testFolder);
    testFolder.clear();
}

void UiTest::Restart()
{
    TearDown();
    SetUp();
}

void UiTest::Start(const char* commandLineTail)
{
    ASSERT_EQ(StartProgram(commandLineTail), kStillRunning);
    ASSERT_TRUE(IsWindow(app.frameWnd));
}

}  // namespace ui

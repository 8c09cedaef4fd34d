/*
 * Gives each UI test its own session and, on request, a scratch folder. SetUp begins the session
 * before clearing the settings file; TearDown ends it first, then deletes that file and the
 * folder. The folder's path sits in one file-level string, empty until a test asks for it, which
 * TestFolder fills and TearDown clears.
 */
#include "tests/ui/harness.h"

#include "app/startup.h"

namespace ui {
namespace {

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
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("tarvok-") + (info ? info->name() : "test") + "-" +
                           std::to_string(GetCurrentProcessId());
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
    // An empty path makes the next TestFolder call create a folder again instead of returning the
    // deleted one.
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

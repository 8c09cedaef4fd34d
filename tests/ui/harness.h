// The GoogleTest layer over the driver (tests/ui/driver.h): each UI test runs in a session of its
// own, every problem the driver reports fails the test, and each test has a fresh folder and no
// settings file. A test starts the program with Start(), opens a document (Start(path), or
// OpenFixtureDocument from tests/ui/document_fixture.h), queues the answer to every box and
// dialog it causes before causing it (Expect("Could not open file", Press(IDOK))), and reads back
// what a user sees; Restart() gives the next case of a table a fresh program.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/driver.h"

namespace ui {

// The common file dialogs' own boxes, as Wine words them.
constexpr char kReplaceQuestion[] = "File already exists.\nDo you want to replace it?";
constexpr char kNoSuchFile[] = "File does not exist";

// A fresh folder for this test, with a trailing backslash; removed at the end of the test.
std::string TestFolder();
// The installed Freedoom WAD of that name as a Windows path. A missing one is a broken set-up
// (./test installs the package): the test fails saying so, and "" comes back.
std::string FreedoomPath(const char* name);

// Every item's text of a list box, in order.
std::vector<std::string> ListBoxItems(HWND list);

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Ends the program, fails the test for every answer never used, removes the test's files.
    void TearDown() override;

    // StartProgram with this command-line tail, asserting that the frame is up.
    void Start(const char* commandLineTail = "");
    // The program with freedoom2.wad open; false when it is not installed (the test then fails).
    bool StartWithFreedoom();
    // The end of one case and the start of the next: the program ended as at the end of a test,
    // the test folder and the settings file removed, nothing shown yet; Start() follows.
    void Restart();
};

}  // namespace ui

// The harness's answer matching, as a test sees it: an answer goes only to the window it names,
// and a box that no answer names, or an answer that no box took, fails the test.
#include <gtest/gtest-spi.h>

#include "tests/ui/harness.h"

using namespace ui;

namespace {

class HarnessTest : public UiTest {};

}  // namespace

TEST_F(HarnessTest, AnswersGoToTheirOwnWindowAndTheRestFailTheTest)
{
    Start();
    Expect("Second", Press(IDNO));
    Expect("Never shown", Press(IDOK));
    int first = 0;
    EXPECT_NONFATAL_FAILURE(first = MessageBoxA(app.frameWnd, "First", "Tarvok", MB_YESNOCANCEL),
                            "unexpected window \"Tarvok\": \"First\"");
    EXPECT_EQ(first, IDCANCEL) << "an unexpected box is cancelled";
    EXPECT_EQ(MessageBoxA(app.frameWnd, "Second", "Tarvok", MB_YESNOCANCEL), IDNO)
        << "the unexpected box took no other box's answer";
    // A caption names a window as well as a text does.
    Expect("Asked", Press(IDYES));
    EXPECT_EQ(MessageBoxA(app.frameWnd, "Any text", "Asked", MB_YESNO), IDYES);
    EXPECT_NONFATAL_FAILURE(Restart(), "answer for \"Never shown\" never used");
}

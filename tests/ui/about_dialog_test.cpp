// The about box: its caption, logo and text, closed by OK and by Escape.
#include <sstream>

#include "resource.h"
#include "tests/ui/harness.h"

using namespace ui;

namespace {

class AboutDialogTest : public UiTest {};

// Splits at "\n" alone, so a "\r" would stay at the end of its line; "a\n\nb\n" gives "a", "" and
// "b", with nothing added for the final newline.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

// The answer is registered before the command, because it must be ready when the box opens. It
// copies the text and the logo handle into locals while the controls exist; the checks follow once
// the box is gone.
TEST_F(AboutDialogTest, ShowsTheVersionAndCreditsAndClosesWithOkOrEscape)
{
    Start();
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Escape");
        // Fresh in each round, so the Escape round cannot pass on what the OK round read.
        std::string text;
        HANDLE logo = nullptr;
        Expect("About Tarvok", Inspect(
            [&](HWND dialog) {
                char buffer[1024] = "";
                GetDlgItemTextA(dialog, IDC_ABOUTTEXT, buffer, sizeof buffer);
                text = buffer;
                HWND picture = GetDlgItem(dialog, 0xFFFF);  // the logo: its template id is -1
                logo = reinterpret_cast<HANDLE>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
            },
            button));
        Command(IDM_ABOUT);
        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "About Tarvok");
        EXPECT_EQ(shown[0].owner, app.frameWnd);
        EXPECT_FALSE(IsWindow(shown[0].window));
        EXPECT_NE(logo, nullptr);
        std::vector<std::string> lines = Lines(text);
        ASSERT_GE(lines.size(), 3u) << text;
        EXPECT_EQ(lines[0], "Tarvok " TARVOK_VERSION);
        EXPECT_EQ(lines[1], "");
        EXPECT_FALSE(lines[2].empty());
        EXPECT_EQ(text.find('\r'), std::string::npos) << "lines are separated by \\n alone";
    }
    EXPECT_TRUE(ProgramRunning());
}

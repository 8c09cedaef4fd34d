// The keyboard in the lists, with keys posted as a user's are and the focus left to the program:
// each child window's list has the focus whenever the window is active, typed letters select one
// entry, Enter opens it.
#include <cctype>
#include <functional>

#include "dirwin/entry_info.h"
#include "palette/palette_window.h"
#include "resource.h"
#include "tests/ui/harness.h"

using namespace ui;

namespace {

HWND EntryList()
{
    return GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
}

HWND ActiveChild()
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

std::vector<int> SelectedItems()
{
    std::vector<int> items;
    for (int i = 0; i < SendMessageA(EntryList(), LB_GETCOUNT, 0, 0); ++i)
        if (SendMessageA(EntryList(), LB_GETSEL, i, 0) > 0)
            items.push_back(i);
    return items;
}

// The selection is that entry alone, with the caret on it, and the info line describes it.
::testing::AssertionResult SelectsAlone(int index)
{
    const std::vector<int> selected = SelectedItems();
    const LRESULT caret = SendMessageA(EntryList(), LB_GETCARETINDEX, 0, 0);
    const std::string info = WindowText(GetDlgItem(app.dirWnd, IDC_INFOLINE));
    const std::string expected =
        FormatInfoLine(app.currentWad->entries[static_cast<size_t>(index)], app.currentWad->type);
    if (selected == std::vector<int>{index} && caret == index && info == expected)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << selected.size() << " selected (";
    for (size_t i = 0; i < selected.size() && i < 3; ++i)
        failure << selected[i] << " ";
    return failure << "...), caret " << caret << ", info line \"" << info << "\"";
}

// A click on an item of the list, as the mouse posts it.
void Click(HWND list, int item)
{
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(item), 0);  // scrolled to it first
    RECT rect;
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Pump();
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    Pump();
}

// Letters typed one key after the other.
void Type(const std::string& letters)
{
    for (char letter : letters)
        PressKey(static_cast<WORD>(std::toupper(static_cast<unsigned char>(letter))));
}

class KeyboardTest : public UiTest {
protected:
    void StartWithFreedoom()
    {
        const std::string wad = FreedoomPath("freedoom2.wad");
        ASSERT_FALSE(wad.empty());
        Start(wad.c_str());
        ASSERT_TRUE(IsWindow(app.dirWnd));
        ASSERT_EQ(app.currentWad->numEntries, 3649);
    }
};

}  // namespace

// MAP01 is entry 0 and has no bytes; the steps leave it selected with the caret on it.
TEST_F(KeyboardTest, DownMovesTheSelectionAtOnceAfterAnOpeningAndAfterEveryDialogAndBox)
{
    StartWithFreedoom();
    const struct {
        const char* label;
        std::function<void()> steps;
    } cases[] = {
        {"a WAD opened from the command line", [] {}},
        {"after the Rename dialog",
         [] {
             Expect("Rename Entry", Press(IDCANCEL));
             Command(IDM_RENAMEENTRY);
         }},
        {"after a message box",
         [] {
             Expect("Unable to export. Entry is zero length.", Press(IDOK));
             Command(IDM_EXPORT);
         }},
        {"after Choose IWAD, opened with its key",
         [] {
             Expect("Choose IWAD", Press(IDCANCEL));
             PressKey(VK_F2);
         }},
        {"after another child was active",
         [] {
             HWND other = CreateDefaultChild("other");
             ASSERT_EQ(ActiveChild(), other);
             PressKey(VK_F4, true);  // closes it
             ASSERT_EQ(ActiveChild(), app.dirWnd);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SendMessageA(app.dirWnd, MSG_SELECT_ENTRIES, 0, 1);
        c.steps();
        EXPECT_EQ(GetFocus(), EntryList());
        PressKey(VK_DOWN);
        EXPECT_TRUE(SelectsAlone(1));
    }
    PressKey(VK_NEXT);
    EXPECT_GT(SendMessageA(EntryList(), LB_GETCARETINDEX, 0, 0), 2) << "Page Down";
    PressKey(VK_HOME);
    EXPECT_TRUE(SelectsAlone(0));
}

// After a click on MAP01 (entry 0). Wine's own list box selects everything from the clicked
// entry to the match and searches for one letter at a time.
TEST_F(KeyboardTest, TypedLettersSelectTheEntryTheyLeadToAloneAndTheInfoLineFollows)
{
    StartWithFreedoom();
    const struct {
        const char* letters;
        int selected;
    } cases[] = {
        {"p", 352},     // PLAYPAL, the first entry after MAP01 that starts with P
        {"pn", 365},    // PNAMES: a quick run of letters is one name's start
        {"co", 353},    // COLORMAP, which "c" found and "co" still matches
        {"pp", 365},    // the same letter again: the next entry with it
        {"m", 11},      // MAP02: the search starts after the caret
        {"map0", 11},
        {"z", 0},       // no entry starts with Z: nothing moves
        {"pz", 352},    // a run that matches nothing tries its last letter alone: no Z either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        Click(EntryList(), 0);
        ASSERT_TRUE(SelectsAlone(0));
        Type(c.letters);
        EXPECT_TRUE(SelectsAlone(c.selected));
    }
    EXPECT_TRUE(Shown().empty());

    // Shift with the arrow keys extends the selection from the typed entry on, and the next
    // letter selects its entry alone again.
    Click(EntryList(), 0);
    Type("p");
    PressKey(VK_DOWN, false, true);
    PressKey(VK_DOWN, false, true);
    EXPECT_EQ(SelectedItems(), (std::vector<int>{352, 353, 354}));
    Type("e");
    EXPECT_TRUE(SelectsAlone(358));  // ENDOOM
}

// Enter opens the selected entry as a double-click does; the palette editor's list then has the
// keys, and closing the editor gives them back to the entry list.
TEST_F(KeyboardTest, EnterOpensTheEntryAndThePaletteListTakesTheArrowKeys)
{
    StartWithFreedoom();
    Click(EntryList(), 0);
    Type("p");
    ASSERT_TRUE(SelectsAlone(352));
    PressKey(VK_RETURN);
    HWND editor = ActiveChild();
    ASSERT_NE(editor, app.dirWnd) << "no window opened";
    EXPECT_EQ(GetFocus(), GetDlgItem(editor, IDC_PALETTELIST));
    EXPECT_EQ(ShownPalette(editor), 0);
    PressKey(VK_DOWN);
    EXPECT_EQ(ShownPalette(editor), 1);
    PressKey(VK_END);
    EXPECT_EQ(ShownPalette(editor), 13);

    PressKey(VK_F4, true);
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_EQ(GetFocus(), EntryList());
    PressKey(VK_DOWN);
    EXPECT_TRUE(SelectsAlone(353));
    EXPECT_TRUE(Shown().empty());
}

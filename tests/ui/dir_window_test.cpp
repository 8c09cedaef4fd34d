// The directory window: its layout, menus, caption, entry list and selection queries.
#include <cstdio>
#include <cstring>

#include "app/frame_window.h"
#include "dirwin/dir_window.h"
#include "dirwin/entry_info.h"
#include "dirwin/entry_list.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"

using namespace ui;

namespace {

// GetWindowRect answers in screen coordinates. The RECT is handed to MapWindowPoints as two
// points, so both corners move into the client area of the parent and the size stays the same.
RECT RectIn(HWND window, HWND parent)
{
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

::testing::AssertionResult HasRect(HWND window, int x, int y, int width, int height)
{
    RECT r = RectIn(window, GetParent(window));
    if (r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << r.left << ", " << r.top << ") size (" << r.right - r.left << ", "
           << r.bottom - r.top << "), expected (" << x << ", " << y << ") size (" << width << ", "
           << height << ")";
}

SIZE OuterSize(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

SIZE ClientSize(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    return {rect.right, rect.bottom};
}

std::string ItemText(HWND list, int item)
{
    // LB_GETTEXT takes no buffer size, so the array must be large enough by itself. An entry name
    // has at most 8 bytes, and even if each became a 3-byte U+FFFD the text would need 25 bytes
    // with its null.
    char text[64] = "";
    SendMessageA(list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<std::string> ItemTexts(HWND list)
{
    std::vector<std::string> items;
    for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i)
        items.push_back(ItemText(list, i));
    return items;
}

// What the window computes from its device context's metrics.
struct Metrics {
    int lineHeight, charWidth, v, infoHeight, listWidth, minWidth, minHeight;
};

// Repeats the window's own arithmetic so that the tests can follow the font. With 16-pixel lines,
// 7-pixel characters and a 17-pixel scroll bar: infoHeight 16 * 3 / 2 = 24, listWidth 17 + 70 =
// 87, minWidth 616 + 34 + 30 = 680 and minHeight 256 + 24 + 50 = 330.
Metrics MetricsOf(HWND window)
{
    TEXTMETRICA tm;
    // This is the font of the window's device context, not the Courier New that the controls are
    // given, so the layout does not depend on the font of the dump.
    HDC dc = GetDC(window);
    GetTextMetricsA(dc, &tm);
    ReleaseDC(window, dc);
    Metrics m;
    m.lineHeight = tm.tmHeight + tm.tmExternalLeading;
    m.charWidth = tm.tmAveCharWidth;
    m.v = GetSystemMetrics(SM_CXVSCROLL);
    m.infoHeight = m.lineHeight * 3 / 2;
    m.listWidth = m.v + 10 * m.charWidth;
    m.minWidth = 88 * m.charWidth + 2 * m.v + 30;
    m.minHeight = 16 * m.lineHeight + m.infoHeight + 50;
    return m;
}

class DirWindowTest : public UiTest {
protected:
    HWND List() const { return GetDlgItem(app.dirWnd, IDC_ENTRYLIST); }
    HWND Dump() const { return GetDlgItem(app.dirWnd, IDC_DUMPAREA); }
    HWND Info() const { return GetDlgItem(app.dirWnd, IDC_INFOLINE); }

    // The three controls where the layout puts them for the window's present client size.
    void ExpectLaidOut(const Metrics& m)
    {
        SIZE client = ClientSize(app.dirWnd);
        int top = m.infoHeight + 20;
        // The area starts at infoHeight + 20 and is infoHeight + 40 shorter than the client area,
        // which leaves 20 pixels free below it.
        int height = client.cy - m.infoHeight - 40;
        EXPECT_TRUE(HasRect(Info(), 10, 10, client.cx - 20, m.infoHeight)) << "info line";
        // The list has integral height: it ends on a whole item, up to one item above the rest.
        RECT list = RectIn(List(), app.dirWnd);
        int itemHeight = static_cast<int>(SendMessageA(List(), LB_GETITEMHEIGHT, 0, 0));
        EXPECT_EQ(list.left, 10);
        EXPECT_EQ(list.top, top);
        EXPECT_EQ(list.right - list.left, m.listWidth);
        EXPECT_LE(list.bottom - list.top, height);
        // With a height of 200 and 14-pixel items a list of 187 to 200 pixels passes; 186 would
        // mean that one more whole item had fitted.
        EXPECT_GT(list.bottom - list.top, height - itemHeight);
        // The width leaves the space of one vertical scroll bar free at the right: x is listWidth
        // + 20, so x plus width ends at client.cx - v.
        EXPECT_TRUE(HasRect(Dump(), m.listWidth + 20, top, client.cx - m.listWidth - m.v - 20,
                            height))
            << "dump area";
        // The division drops a line that is cut off: 266 pixels at 16 per line give 16 lines, not
        // 17.
        EXPECT_EQ(DirDumpLines(), height / m.lineHeight);
    }
};

TEST_F(DirWindowTest, OpensAtTheClientsCornerWithItsControlsLaidOutFromItsOwnDcMetrics)
{
    Start();
    HWND window = OpenFixtureDocument({{"E1M1", Bytes(10)}});
    ASSERT_NE(window, nullptr);
    Metrics m = MetricsOf(window);
    EXPECT_TRUE(HasRect(window, 0, 0, m.minWidth, m.minHeight));
    ExpectLaidOut(m);
    // The same in numbers, for the window font of the test prefix (System: 16-pixel lines,
    // 7-pixel characters) and its 17-pixel scroll bars.
    ASSERT_EQ(m.lineHeight, 16);
    ASSERT_EQ(m.charWidth, 7);
    ASSERT_EQ(m.v, 17);
    SIZE client = ClientSize(window);
    EXPECT_TRUE(HasRect(window, 0, 0, 680, 330));
    EXPECT_TRUE(HasRect(Info(), 10, 10, client.cx - 20, 24));
    // 107 is 87 + 20 and 44 is 24 + 20; the width loses 87 + 17 + 20 = 124 and the height 24 + 40
    // = 64.
    EXPECT_TRUE(HasRect(Dump(), 107, 44, client.cx - 124, client.cy - 64));
    EXPECT_EQ(RectIn(List(), window).right, 97);

    const struct {
        HWND control;
        int id;
        const char* className;
        LONG style;
    } controls[] = {
        {List(), IDC_ENTRYLIST, "ListBox", 0x50A01801},
        {Dump(), IDC_DUMPAREA, "Static", 0x50801000},
        {Info(), IDC_INFOLINE, "Static", 0x50801000},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.className + std::to_string(c.id));
        ASSERT_NE(c.control, nullptr);
        char className[32] = "";
        GetClassNameA(c.control, className, sizeof className);
        EXPECT_STREQ(className, c.className);
        // The mask makes this a check for required bits: a style that the system adds on its own
        // does not fail it.
        EXPECT_EQ(GetWindowLongA(c.control, GWL_STYLE) & c.style, c.style);
        LOGFONTA font = {};
        HFONT handle = reinterpret_cast<HFONT>(SendMessageA(c.control, WM_GETFONT, 0, 0));
        ASSERT_NE(GetObjectA(handle, sizeof font, &font), 0);
        EXPECT_STREQ(font.lfFaceName, "Courier New");
        EXPECT_EQ(font.lfHeight, -11);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
    }

    // The statics are drawn on a brush of the button highlight colour.
    HDC dc = GetDC(Info());
    // The message is sent by hand as a static control sends it before it paints. The parent
    // answers with the brush and sets the background colour in the device context, so the colour
    // has to be read before the context is released.
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(
        window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Info())));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNHIGHLIGHT));
    ReleaseDC(Info(), dc);
    LOGBRUSH logBrush = {};
    ASSERT_NE(GetObjectA(brush, sizeof logBrush, &logBrush), 0);
    EXPECT_EQ(logBrush.lbColor, GetSysColor(COLOR_BTNHIGHLIGHT));

    // Font and brush go with the window.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(List(), WM_GETFONT, 0, 0));
    // The handles are taken while the window lives and looked at after it is destroyed:
    // GetObjectType answers 0 for a handle that no longer names a GDI object.
    SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    Pump();
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(GetObjectType(brush), 0u);
}

TEST_F(DirWindowTest, ResizingKeepsTheListWidthAndNeverGoesBelowTheInitialSize)
{
    Start();
    HWND window = OpenFixtureDocument({{"E1M1", Bytes(10)}});
    Metrics m = MetricsOf(window);

    SetWindowPos(window, nullptr, 0, 0, m.minWidth + 120, m.minHeight + 70, SWP_NOZORDER);
    Pump();
    EXPECT_EQ(OuterSize(window).cx, m.minWidth + 120);
    ExpectLaidOut(m);

    // At the expected metrics this asks for 340 by 110, and the window must come out at 680 by 330
    // with its layout made for that size.
    SetWindowPos(window, nullptr, 0, 0, m.minWidth / 2, m.minHeight / 3, SWP_NOZORDER);
    Pump();
    EXPECT_EQ(OuterSize(window).cx, m.minWidth);
    EXPECT_EQ(OuterSize(window).cy, m.minHeight);
    ExpectLaidOut(m);

    MINMAXINFO info = {};
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, m.minWidth);
    EXPECT_EQ(info.ptMinTrackSize.y, m.minHeight);
}

TEST_F(DirWindowTest, DumpLinesAreTheWholeLinesThatFitTheDumpArea)
{
    Start();
    HWND window = OpenFixtureDocument({{"DATA", Bytes(4096)}});
    Metrics m = MetricsOf(window);
    SIZE client = ClientSize(window);
    // The minimum tracking size keeps real sizing above these heights, so the sizes come as the
    // WM_SIZE that a very small client area would bring.
    const struct {
        const char* label;
        int dumpHeight;
        int lines;
    } cases[] = {
        {"two and a half lines", m.lineHeight * 5 / 2, 2},
        {"under one line", m.lineHeight / 2, 0},
        {"exactly three lines", m.lineHeight * 3, 3},
    };
    // The first three lines of the dump of bytes 0, 1, 2 and so on.
    const std::string lines[] = {
        "00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................",
        "00000010  10 11 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  ................",
        "00000020  20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   !\"#$%.'()*+,-./",
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The height is the layout's formula turned round: for a 40-pixel dump area the message
        // carries 40 + 24 + 40 = 104, and 40 / 16 gives 2 lines. The message is sent alone, so the
        // window itself keeps its size.
        SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(client.cx, c.dumpHeight + m.infoHeight + 40));
        EXPECT_EQ(DirDumpLines(), c.lines);
        EXPECT_TRUE(HasRect(Dump(), m.listWidth + 20, m.infoHeight + 20,
                            client.cx - m.listWidth - m.v - 20, c.dumpHeight));
        // The next refresh shows that many lines.
        RefreshEntryInfo(window, DirDumpLines());
        std::string expected;
        // The line break stands between lines and not after the last, and for zero lines the
        // expected text is empty.
        for (int line = 0; line < c.lines; ++line)
            expected += (line > 0 ? "\r\n" : "") + lines[line];
        EXPECT_EQ(WindowText(Dump()), expected);
    }
}

TEST_F(DirWindowTest, MenusFollowActivationMinimiseAndRestore)
{
    Start();
    HWND window = OpenFixtureDocument({{"E1M1", Bytes(10)}});
    Metrics m = MetricsOf(window);
    EXPECT_EQ(GetMenu(app.frameWnd), app.dirMenu.menu);
    EXPECT_TRUE(app.dirWindowOpen);
    EXPECT_TRUE(IsGreyed(app.dirMenu.menu, IDM_NEWDIR));

    SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_EQ(GetMenu(app.frameWnd), app.defMenu.menu);

    // Disturb a control: the restore lays everything out again.
    MoveWindow(Dump(), 0, 0, 5, 5, TRUE);
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_EQ(GetMenu(app.frameWnd), app.dirMenu.menu);
    ExpectLaidOut(m);

    // The new child becomes the active one and brings the default menu back, though the directory
    // window is still open.
    HWND other = CreateDefaultChild("other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(GetMenu(app.frameWnd), app.defMenu.menu);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    Pump();
    EXPECT_EQ(GetMenu(app.frameWnd), app.dirMenu.menu);

    // Closing the window keeps the document and lets New Directory make another.
    SendMessageA(window, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(app.dirWindowOpen);
    EXPECT_TRUE(app.docOpen);
    // Both menus are checked because either of them can be on the frame the next time, and the
    // item has to be in step in both.
    EXPECT_FALSE(IsGreyed(app.defMenu.menu, IDM_NEWDIR));
    EXPECT_FALSE(IsGreyed(app.dirMenu.menu, IDM_NEWDIR));
}

TEST_F(DirWindowTest, CaptionFollowsCurrentPath)
{
    Start();
    HWND window = OpenFixtureDocument({});
    EXPECT_EQ(WindowText(window), "(untitled)");
    std::strcpy(app.currentPath, "C:\\WADS\\E1.WAD");
    // Changing the path alone does not touch the caption; the window reads currentPath again when
    // this message arrives.
    SendMessageA(window, MSG_UPDATE_TITLE, 0, 0);
    EXPECT_EQ(WindowText(window), "C:\\WADS\\E1.WAD");
    app.currentPath[0] = '\0';
    SendMessageA(window, MSG_UPDATE_TITLE, 0, 0);
    EXPECT_EQ(WindowText(window), "(untitled)");
}

TEST_F(DirWindowTest, ListHoldsEntryIAsItemIWithNamesOfAtMostEightBytes)
{
    Start();
    OpenFixtureDocument({{"COLORMAP", {}},
                         {std::string("ABC\0DEF", 7), {}},
                         {"E1M1", Bytes(3)},
                         {"COLORMAP", {}},
                         {"\xC0Z", {}}});
    // The list shows text in the manifest's UTF-8 code page, where the byte 0xC0 alone is no
    // character: it shows as U+FFFD, and the record keeps the byte.
    EXPECT_EQ(ItemTexts(List()),
              (std::vector<std::string>{"COLORMAP", "ABC", "E1M1", "COLORMAP", "\xEF\xBF\xBDZ"}));
    EXPECT_EQ(app.currentWad->entries[4].name[0], '\xC0');
    EXPECT_EQ(SendMessageA(List(), LB_GETSELCOUNT, 0, 0), 1);
    // LB_GETSEL gives a positive value for a selected item, 0 for an unselected one and -1 for a
    // missing one, so > 0 is needed rather than a test for non-zero.
    EXPECT_GT(SendMessageA(List(), LB_GETSEL, 0, 0), 0);

    // A refill follows the record and drops the old selection but for item 0.
    SendMessageA(List(), LB_SETSEL, TRUE, -1);
    // Exactly 8 bytes are copied, with the null padding, so nothing of the old name is left behind
    // in the field.
    std::memcpy(app.currentWad->entries[2].name, "MAP01\0\0\0", 8);
    FillEntryList(app.dirWnd);
    EXPECT_EQ(ItemText(List(), 2), "MAP01");
    EXPECT_EQ(SendMessageA(List(), LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_GT(SendMessageA(List(), LB_GETSEL, 0, 0), 0);
}

TEST_F(DirWindowTest, SelectionQueriesReadTheListUpToNumEntries)
{
    Start();
    OpenFixtureDocument({{"A", {}}, {"B", {}}, {"C", {}}, {"D", {}}, {"E", {}}});
    const int all = -1;
    const struct {
        const char* label;
        std::vector<int> selected;  // {all}: LB_SETSEL with -1
        int numEntries;             // below 5: the list is longer than the record
        int first;
        std::vector<int32_t> indices;  // as the commands take them, ended by -1
    } cases[] = {
        {"none", {}, 5, -1, {-1}},
        {"one", {2}, 5, 2, {2, -1}},
        {"several", {4, 1, 3}, 5, 1, {1, 3, 4, -1}},
        {"all", {all}, 5, 0, {0, 1, 2, 3, 4, -1}},
        {"items past numEntries do not count", {1, 4}, 3, 1, {1, -1}},
        {"only items past numEntries", {3, 4}, 3, -1, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SendMessageA(List(), LB_SETSEL, FALSE, -1);
        for (int item : c.selected)
            SendMessageA(List(), LB_SETSEL, TRUE, item);
        // The record shrinks below the list: its last entries leave it for the case.
        std::vector<int32_t> tail;
        // For numEntries 3 the tail is {3, 4}; for 5 it is empty and the record stays whole. The
        // list box keeps its five items in either case.
        for (int32_t i = c.numEntries; i < 5; ++i)
            tail.push_back(i);
        std::vector<PellamEntry> taken;
        ASSERT_TRUE(PellamTakeEntries(app.currentWad, tail, taken));
        EXPECT_EQ(FirstSelected(List()), c.first);
        const EntrySelection selection = SelectedEntries(List());
        EXPECT_EQ(selection.indices, c.indices);
        // Count leaves out the closing -1: {1, 3, 4, -1} has four numbers and counts 3.
        EXPECT_EQ(selection.Count(), static_cast<int>(c.indices.size()) - 1);
        EXPECT_EQ(selection.First(), c.first);
        // The entries go back to the places they came from, so that the next case starts with five
        // again.
        ASSERT_TRUE(PellamPutEntries(app.currentWad, tail, taken));
    }
}

TEST_F(DirWindowTest, EmptyDocumentHasNoItemsAndNoSelection)
{
    Start();
    OpenFixtureDocument({});
    EXPECT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(FirstSelected(List()), -1);
    const EntrySelection selection = SelectedEntries(List());
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(selection.indices, std::vector<int32_t>{-1});
}

// The names of a WAD file's directory, read straight from the file.
std::vector<std::string> DirectoryNames(const std::string& path)
{
    std::vector<uint8_t> file = ReadFile(path);
    // Puts a little-endian 32-bit number together from four bytes. In the header the entry count
    // stands at byte 4 and the directory offset at byte 8.
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                     file[at + 3] << 24);
    };
    std::vector<std::string> names;
    uint32_t count = word(4), offset = word(8);
    for (uint32_t i = 0; i < count; ++i) {
        // A directory entry takes 16 bytes, with the name in the last 8; a full 8-character name
        // has no null, so its length is bounded with strnlen.
        const char* name = reinterpret_cast<const char*>(&file[offset + 16 * i + 8]);
        names.emplace_back(name, strnlen(name, 8));
    }
    return names;
}

TEST_F(DirWindowTest, Freedoom2ListsItsDirectoryAndTheKeyboardMovesThePanel)
{
    std::string path = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(path.empty());
    Start(path.c_str());
    ASSERT_TRUE(IsWindow(app.dirWnd));
    std::vector<std::string> names = DirectoryNames(path);
    ASSERT_EQ(names.size(), 3649u);
    EXPECT_EQ(ItemTexts(List()), names);
    EXPECT_EQ(WindowText(app.dirWnd), path);

    // An ASSERT in here leaves the lambda but not the test. The dump text is built for the line
    // count the window has now, so it must match the panel line for line.
    auto expectPanelFor = [&](int index) {
        ASSERT_EQ(FirstSelected(List()), index);
        EXPECT_EQ(WindowText(Info()),
                  FormatInfoLine(app.currentWad->entries[index], app.currentWad->type));
        std::string dump;
        if (app.currentWad->entries[index].size > 0)
            PellamGetHexEntry(dump, index, app.currentWad, DirDumpLines());
        else
            dump = "(Entry is zero length)";
        EXPECT_EQ(WindowText(Dump()), dump);
    };
    // The list must have the focus, since the keys go to the focused window.
    SetFocus(List());
    PressKey(VK_DOWN);
    expectPanelFor(1);
    PressKey(VK_NEXT);
    // How far Page Down goes depends on how many items fit, so the new place is read from the list
    // instead of being fixed.
    int page = FirstSelected(List());
    EXPECT_GT(page, 1);
    expectPanelFor(page);
    PressKey(VK_END);
    expectPanelFor(3648);
    PressKey(VK_HOME);
    expectPanelFor(0);
    EXPECT_EQ(WindowText(Info()),
              "MAP01              0 bytes dec         0 bytes hex   Wad type: IWAD");
    EXPECT_EQ(WindowText(Dump()), "(Entry is zero length)");
}

}  // namespace

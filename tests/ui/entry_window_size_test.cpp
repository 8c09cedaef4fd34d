// The size the entry windows open at: one that shows their content (the ENDOOM screen at 1:1, a
// picture at 1:1, the map in the whole MDI client, a sound's plot at 640x240, 80x25 characters of
// a text), cut to the MDI client area when that is smaller.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "resource.h"
#include "tests/libs/lumps_fixtures.h"
#include "tests/libs/sound_fixtures.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/app_state.h"
#include "ui/mdi_child.h"

using namespace ui;

namespace {

// Builds a small document with one entry for each kind of window, opens the entries one by one and
// measures the resulting windows. OpenEntries starts the program and sizes the frame before it
// opens the document, so every entry window is opened against the final MDI client area. Open then
// goes through the directory window, as a user would, and hands back the active MDI child for
// measuring. The tests compare those sizes with the content in a large frame, with the client area
// in a small one, and check the frame's menu after the windows are arranged.
constexpr int kMargin = 10;  // of every entry window, around its content
// The entries of the document that OpenEntries makes.
enum Entry : int { kEndoom = 1, kPicture, kSound, kText, kMap };

// Low byte first, the order WAD lumps use: 64 becomes 0x40, 0x00.
void Put16(std::vector<uint8_t>& bytes, int value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// MAP01 of one line from (0, 0) to (64, 64).
std::vector<FixtureEntry> LineMap()
{
    // things stays empty, so the map has a THINGS lump of zero length.
    std::vector<uint8_t> vertices, lines, things;
    for (int value : {0, 0, 64, 64})
        Put16(vertices, value);
    // One 14-byte linedef: from vertex 0 to vertex 1, flags 1, no special, no tag, right sidedef
    // 0, and 0xFFFF for no left sidedef. The 30 and 26 bytes below are likewise one sidedef record
    // and one sector record.
    for (int value : {0, 1, 1, 0, 0, 0, 0xFFFF})
        Put16(lines, value);
    return {{"MAP01", {}},          {"THINGS", things},   {"LINEDEFS", lines},
            {"SIDEDEFS", Bytes(30)}, {"VERTEXES", vertices}, {"SECTORS", Bytes(26)}};
}

// A window's place in its parent's client area.
RECT InWindow(HWND parent, HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    // A null source window means screen coordinates, which is what GetWindowRect gives; the RECT
    // is passed as its two corner points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEXTMETRICA FontMetrics(HWND control)
{
    HDC dc = GetDC(control);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    // A new DC holds the system font, so the control's own font has to be selected before
    // measuring; the old one goes back before the DC is released.
    HGDIOBJ before = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    return metrics;
}

class EntryWindowSizeTest : public UiTest {
protected:
    // The document of the windows' entries: an ENDOOM screen, a 600x300 picture, a sound, a
    // text, a map.
    void OpenEntries(SIZE frame)
    {
        Start();
        MoveWindow(app.frameWnd, 0, 0, frame.cx, frame.cy, TRUE);
        Pump();
        // The order must match the Entry values: PLAYPAL is entry 0, ENDOOM 1, and so on up to the
        // MAP01 marker at 5. The 4000 bytes of ENDOOM are 80 x 25 cells of a character and an
        // attribute byte each.
        std::vector<FixtureEntry> entries = {{"PLAYPAL", Bytes(14 * 768)},
                                             {"ENDOOM", std::vector<uint8_t>(4000, 0x07)},
                                             {"BIGPIC", lumptest::SolidPicture(600, 300, 4)},
                                             {"DSTONE", soundtest::DmxLump(11025, Bytes(8000))},
                                             {"DEHACKED", {'x', '\r', '\n'}}};
        for (const FixtureEntry& entry : LineMap())
            entries.push_back(entry);
        OpenFixtureDocument(entries);
    }

    static HWND Open(int index)
    {
        // The previous Open left an entry's window active, so the directory window comes to the
        // front again before the double-click.
        ActivateChild(app.dirWnd);
        DoubleClickEntry(index);
        return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
    }
};

TEST_F(EntryWindowSizeTest, EntryWindowsOpenShowingTheirContentInALargeFrame)
{
    OpenEntries({1400, 1000});
    RECT room;
    GetClientRect(app.mdiClient, &room);
    // Room for the widest fixed content, 660 pixels, so that the exact sizes below are not cut to
    // the client area.
    ASSERT_GT(room.right, 1000);

    HWND endoom = Open(kEndoom);
    RECT client;
    GetClientRect(endoom, &client);
    EXPECT_EQ(client.right, 80 * 8 + 2 * kMargin) << "the screen at 1:1";
    EXPECT_EQ(client.bottom, 25 * 16 + 2 * kMargin);

    HWND picture = Open(kPicture);
    GetClientRect(picture, &client);
    // At least 620 x 330; the window may be larger, so the zoom in the info text is what shows the
    // 1:1 scale.
    EXPECT_GE(client.right, 600 + 2 * kMargin) << "the picture at 1:1";
    EXPECT_GE(client.bottom, 300 + 3 * kMargin);
    const std::string info = WindowText(GetDlgItem(picture, IDC_TEXTUREINFO));
    EXPECT_NE(info.find("zoom 1x"), std::string::npos) << info;

    HWND sound = Open(kSound);
    GetClientRect(sound, &client);
    const RECT summary = InWindow(sound, GetDlgItem(sound, IDC_SOUNDINFO));
    EXPECT_EQ(client.right, 640 + 2 * kMargin) << "the plot at 640x240";
    // What remains below the summary is the plot with a margin above and one below it.
    EXPECT_EQ(client.bottom - summary.bottom - 2 * kMargin, 240);

    HWND edit = GetDlgItem(Open(kText), IDC_TEXTEDIT);
    RECT shown;
    // The formatting rectangle is the area the text is drawn in, without borders or scroll bars.
    // The divisions drop a partial character: at 8 pixels each, widths from 640 to 647 count as 80
    // columns.
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
    const TEXTMETRICA font = FontMetrics(edit);
    const int columns = (shown.right - shown.left) / font.tmAveCharWidth;
    EXPECT_EQ(columns, 80) << "80 characters a line";
    EXPECT_EQ((shown.bottom - shown.top) / font.tmHeight, 25) << "25 lines";

    HWND map = Open(kMap);
    const RECT placed = InWindow(app.mdiClient, map);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, room.right) << "the whole MDI client";
    EXPECT_EQ(placed.bottom, room.bottom);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(EntryWindowSizeTest, EntryWindowsOpenWithinASmallerMdiClient)
{
    OpenEntries({440, 300});
    RECT room;
    GetClientRect(app.mdiClient, &room);
    for (int index : {kEndoom, kPicture, kSound, kText, kMap}) {
        HWND window = Open(index);
        ASSERT_TRUE(IsWindow(window)) << "entry " << index;
        // Zeroed first, so a window that sets no minimum leaves 0 and the client area alone
        // decides the expected size.
        MINMAXINFO limits = {};
        SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        const RECT placed = InWindow(app.mdiClient, window);
        EXPECT_EQ(placed.left, 0) << WindowText(window);
        EXPECT_EQ(placed.top, 0) << WindowText(window);
        // A window's minimum wins over the client area: with 400 pixels of room and a minimum of
        // 450, 450 is expected.
        EXPECT_EQ(placed.right, std::max(room.right, limits.ptMinTrackSize.x))
            << WindowText(window);
        EXPECT_EQ(placed.bottom, std::max(room.bottom, limits.ptMinTrackSize.y))
            << WindowText(window);
    }
    EXPECT_TRUE(Shown().empty());
}

// Tile and Cascade size every window, the inactive ones too: the menu stays the active one's.
TEST_F(EntryWindowSizeTest, ArrangingTheWindowsKeepsTheActiveWindowsMenu)
{
    OpenEntries({1400, 1000});
    const struct {
        int entry;
        HMENU menu;
    } windows[] = {{0, app.playpalMenu.menu}, {kEndoom, app.endoomMenu.menu},
                   {kPicture, app.texMenu.menu}, {kSound, app.soundMenu.menu},
                   {kText, app.textMenu.menu}, {kMap, app.mapMenu.menu}};
    std::vector<std::pair<HWND, HMENU>> opened = {{app.dirWnd, app.dirMenu.menu}};
    for (const auto& w : windows)
        opened.emplace_back(Open(w.entry), w.menu);
    for (const auto& [window, menu] : opened) {
        ASSERT_TRUE(IsWindow(window));
        for (UINT arrange : {IDM_TILEHORZ, IDM_TILEVERT, IDM_CASCADE}) {
            // Activated anew before each command, so every arrangement starts with this window's
            // menu expected in the frame.
            ActivateChild(window);
            Command(static_cast<int>(arrange));
            EXPECT_EQ(GetMenu(app.frameWnd), menu) << WindowText(window) << " " << arrange;
        }
    }
    EXPECT_TRUE(Shown().empty());
}

}  // namespace

// The size the entry windows open at: one that shows their content (the ENDOOM screen at 1:1, a
// picture at 1:1, the map in the whole MDI client), cut to the MDI client area when that is
// smaller.
#include <windows.h>

#include <algorithm>

#include "resource.h"
#include "tests/libs/lumps_fixtures.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/app_state.h"
#include "ui/mdi_child.h"

using namespace ui;

namespace {

constexpr int kMargin = 10;  // of every entry window, around its content

void Put16(std::vector<uint8_t>& bytes, int value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// MAP01 of one line from (0, 0) to (64, 64).
std::vector<FixtureEntry> LineMap()
{
    std::vector<uint8_t> vertices, lines, things;
    for (int value : {0, 0, 64, 64})
        Put16(vertices, value);
    for (int value : {0, 1, 1, 0, 0, 0, 0xFFFF})
        Put16(lines, value);
    return {{"MAP01", {}},          {"THINGS", things},   {"LINEDEFS", lines},
            {"SIDEDEFS", Bytes(30)}, {"VERTEXES", vertices}, {"SECTORS", Bytes(26)}};
}

RECT InMdiClient(HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, app.mdiClient, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class EntryWindowSizeTest : public UiTest {
protected:
    // The document of the three windows' entries: an ENDOOM screen, a 600x300 picture, a map.
    void OpenEntries(SIZE frame)
    {
        Start();
        MoveWindow(app.frameWnd, 0, 0, frame.cx, frame.cy, TRUE);
        Pump();
        std::vector<FixtureEntry> entries = {{"PLAYPAL", Bytes(768)},
                                             {"ENDOOM", std::vector<uint8_t>(4000, 0x07)},
                                             {"BIGPIC", lumptest::SolidPicture(600, 300, 4)}};
        for (const FixtureEntry& entry : LineMap())
            entries.push_back(entry);
        OpenFixtureDocument(entries);
    }

    static HWND Open(int index)
    {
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
    ASSERT_GT(room.right, 1000);

    HWND endoom = Open(1);
    RECT client;
    GetClientRect(endoom, &client);
    EXPECT_EQ(client.right, 80 * 8 + 2 * kMargin) << "the screen at 1:1";
    EXPECT_EQ(client.bottom, 25 * 16 + 2 * kMargin);

    HWND picture = Open(2);
    GetClientRect(picture, &client);
    EXPECT_GE(client.right, 600 + 2 * kMargin) << "the picture at 1:1";
    EXPECT_GE(client.bottom, 300 + 3 * kMargin);
    const std::string info = WindowText(GetDlgItem(picture, IDC_TEXTUREINFO));
    EXPECT_NE(info.find("zoom 1x"), std::string::npos) << info;

    HWND map = Open(3);
    const RECT placed = InMdiClient(map);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, room.right) << "the whole MDI client";
    EXPECT_EQ(placed.bottom, room.bottom);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(EntryWindowSizeTest, EntryWindowsOpenWithinASmallerMdiClient)
{
    OpenEntries({600, 420});
    RECT room;
    GetClientRect(app.mdiClient, &room);
    for (int index : {1, 2, 3}) {
        HWND window = Open(index);
        ASSERT_TRUE(IsWindow(window)) << "entry " << index;
        MINMAXINFO limits = {};
        SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        const RECT placed = InMdiClient(window);
        EXPECT_EQ(placed.left, 0) << WindowText(window);
        EXPECT_EQ(placed.top, 0) << WindowText(window);
        EXPECT_EQ(placed.right, std::max(room.right, limits.ptMinTrackSize.x))
            << WindowText(window);
        EXPECT_EQ(placed.bottom, std::max(room.bottom, limits.ptMinTrackSize.y))
            << WindowText(window);
    }
    EXPECT_TRUE(Shown().empty());
}

}  // namespace

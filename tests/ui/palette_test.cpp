// The palette editor and its swatch view: creation and its refusals, the layout, the menus, the
// colours read back from the view's pixels, and what the Edit menu and the swatches change.
#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame_window.h"
#include "fosker.h"
#include "palette/palette_window.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/document.h"
#include "ui/menus.h"

using namespace ui;

namespace {

// A PLAYPAL whose colour c of palette p is (p * 16 + c % 16, c, 255 - c), unlike any neighbour.
std::vector<uint8_t> PatternPlaypal(size_t size = kPlaypalSize)
{
    // Works byte by byte, so any length can be built. A palette is 768 bytes and 768 divides by 3,
    // so i % 3 is the channel in each palette. Byte 2355 has p = 3 and c = 17 and is a red: 3 * 16
    // + 1 = 49, so colour 17 of palette 3 is (49, 17, 238). The largest red of the 14 palettes is
    // 13 * 16 + 15 = 223, so the cast to a byte loses nothing.
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        const size_t p = i / kPaletteBytes, c = i % kPaletteBytes / 3;
        const size_t channel[] = {p * 16 + c % 16, c, 255 - c};
        bytes[i] = static_cast<uint8_t>(channel[i % 3]);
    }
    return bytes;
}

// The fixture gives the tests two independent readings of a palette: Playpal() takes the bytes
// from the document and SwatchPixel() takes the colours from the screen. A test usually drives the
// editor by messages, works out the expected bytes with PaletteOf() and WithPalette(), and
// compares both readings with them. The document, the menus and the IWAD choice are in the global
// app, which the helpers read and in places write directly.
class PaletteTest : public UiTest {
protected:
    // The document without a directory window, for the editor as the only child: Wine activates
    // another child when the active one is minimised.
    static void OpenBareDocument(const std::vector<FixtureEntry>& entries)
    {
        // The two flags are set by hand here, and the menu update comes last so that it follows
        // them. Tests that later expect docSaved to be 1 or 0 start from this value.
        FillDocument(entries);
        app.docOpen = 1;
        app.docSaved = 1;
        UpdateMenuState();
    }

    int Index(const char* name)
    {
        // The comparison covers 8 characters, so a full 8-character name matches without a
        // terminator, while the end of a shorter name counts too: "PLAYPAL" does not match
        // "PLAYPALX". With duplicates the first entry wins, and -1 means there is none.
        for (int i = 0; i < app.currentWad->numEntries; ++i)
            if (std::strncmp(app.currentWad->entries[i].name, name, 8) == 0)
                return i;
        return -1;
    }

    // Replaces an entry's bytes as the directory window's import would.
    void ReplaceData(const char* name, const uint8_t* bytes, int32_t size)
    {
        // A failed ASSERT in a void helper returns from the helper alone; the test records the
        // failure and carries on with the old bytes.
        ASSERT_TRUE(PellamReplaceEntryBytes(app.currentWad, Index(name), bytes, size)) << name;
    }

    void DeleteEntry(const char* name) { PellamDeleteEntry(app.currentWad, Index(name)); }

    static std::vector<HWND> Editors() { return ChildrenOfClass("MDIPlaypalChild"); }

    static HWND List(HWND editor) { return GetDlgItem(editor, IDC_PALETTELIST); }
    static HWND View(HWND editor) { return GetDlgItem(editor, IDC_SWATCHVIEW); }

    // The directory window's info line for an entry, after selecting it as a user does.
    static std::string InfoLineOf(int index)
    {
        NotifyEntryList(index, LBN_SELCHANGE);
        return WindowText(GetDlgItem(app.dirWnd, IDC_INFOLINE));
    }

    HWND OpenEditor()
    {
        // The result is null when the editor refuses to open. Pumping afterwards delivers the
        // messages creation has queued, so callers look at a window that has settled.
        HWND editor = CreatePaletteWindow();
        Pump();
        return editor;
    }

    // Start-up with a document whose only entry is the pattern PLAYPAL, and an editor on it.
    HWND StartWithPatternEditor()
    {
        Start();
        OpenFixtureDocument({{"PLAYPAL", PatternPlaypal()}});
        return OpenEditor();
    }

    // Selects a palette as a user does: the list's selection, then its notification.
    static void ChoosePalette(HWND editor, int palette)
    {
        // LB_SETCURSEL changes the selection without telling the parent, so the LBN_SELCHANGE a
        // real click would cause is sent by hand. Without it the list would move and the view
        // would keep the former palette.
        SendMessageA(List(editor), LB_SETCURSEL, palette, 0);
        SendMessageA(editor, WM_COMMAND, MAKEWPARAM(IDC_PALETTELIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(List(editor)));
        Pump();
    }

    // The colour in the middle of swatch k (row k / 16, column k % 16) as the view shows it.
    static COLORREF SwatchPixel(HWND editor, int k)
    {
        HWND view = View(editor);
        // GetPixel reads what is on the screen, so a pending repaint has to be carried out first,
        // or the colour would be that of the last paint.
        UpdateWindow(view);
        RECT client;
        GetClientRect(view, &client);
        // The middle of column n lies at (2n + 1) / 32 of the width. In a view 320 pixels wide,
        // swatch 35 is in row 2, column 3, and 320 * 7 / 32 = 70 is the middle of its span from 60
        // to 80. Reading the middle keeps clear of rounding at the edges and of the focus
        // rectangle.
        const int x = client.right * (2 * (k % 16) + 1) / 32;
        const int y = client.bottom * (2 * (k / 16) + 1) / 32;
        HDC dc = GetDC(view);
        const COLORREF pixel = GetPixel(dc, x, y);
        ReleaseDC(view, dc);
        return pixel;
    }

    // Every swatch of the palette against its three bytes; black where the bytes are missing.
    static void ExpectPalette(HWND editor, const std::vector<uint8_t>& playpal, int palette)
    {
        SCOPED_TRACE("palette " + std::to_string(palette));
        // Mismatches are counted and only the first three are described, so a wholly wrong palette
        // gives a short report instead of 256 failures; the check after the loop gives the total.
        int wrong = 0;
        for (int k = 0; k < 256; ++k) {
            const size_t at = static_cast<size_t>(palette) * kPaletteBytes + 3 * k;
            // A colour counts as present when all three of its bytes are. With 10 bytes, swatches
            // 0 to 2 use bytes 0 to 8, and swatch 3 would need bytes 9 to 11, so it is expected
            // black even though its red byte exists.
            const COLORREF expected =
                at + 3 <= playpal.size() ? RGB(playpal[at], playpal[at + 1], playpal[at + 2]) : 0;
            const COLORREF shown = SwatchPixel(editor, k);
            if (shown != expected && ++wrong <= 3)
                ADD_FAILURE() << "swatch " << k << ": shown " << std::hex << shown << ", bytes "
                              << expected;
        }
        EXPECT_EQ(wrong, 0);
    }

    static HMENU FrameMenu() { return GetMenu(app.frameWnd); }

    // PLAYPAL's bytes in the document now.
    std::vector<uint8_t> Playpal()
    {
        // A missing entry and one without data both give an empty vector, so a comparison with
        // real bytes fails cleanly instead of reading through a null pointer.
        const int i = Index("PLAYPAL");
        if (i < 0 || app.currentWad->lumpData[i] == nullptr)
            return {};
        return std::vector<uint8_t>(app.currentWad->lumpData[i],
                                    app.currentWad->lumpData[i] + app.currentWad->entries[i].size);
    }

    static std::vector<uint8_t> PaletteOf(const std::vector<uint8_t>& playpal, int palette)
    {
        // The source must reach to the end of the palette asked for. Palette 3 is bytes 2304 to
        // 3071.
        const auto first = playpal.begin() + palette * kPaletteBytes;
        return std::vector<uint8_t>(first, first + kPaletteBytes);
    }

    // The PLAYPAL is taken by value, so the caller's copy stays as it was and can serve as the
    // base for the next expectation.
    static std::vector<uint8_t> WithPalette(std::vector<uint8_t> playpal, int palette,
                                            const std::vector<uint8_t>& colours)
    {
        std::copy(colours.begin(), colours.end(), playpal.begin() + palette * kPaletteBytes);
        return playpal;
    }

    static void ChooseSlot(int slot, const std::string& path)
    {
        // The slot, its index and the switch are written straight into the program's state, with
        // no dialog involved. Whether the file exists is not checked here, which lets a test
        // choose a slot that cannot load.
        std::snprintf(app.iwadSlots[slot].path, kPathSize, "%s", path.c_str());
        app.iwadIndex = slot;
        app.useIwad = 1;
    }
};

std::string ListText(HWND list, int item)
{
    // LB_GETTEXT takes no buffer size, so the buffer has to be larger than the longest label; 64
    // leaves ample room. Starting it empty makes a failed request return an empty string.
    char text[64] = "";
    SendMessageA(list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(text));
    return text;
}

}  // namespace

TEST_F(PaletteTest, OpensOnNormalAndShowsTheChosenPaletteOfFreedoom)
{
    const std::string wad = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(wad.empty());
    Start(wad.c_str());
    const int index = Index("PLAYPAL");
    ASSERT_GE(index, 0);
    ASSERT_EQ(app.currentWad->entries[index].size, kPlaypalSize);
    const uint8_t* bytes = app.currentWad->lumpData[index];
    // The expected bytes are copied before the editor opens, so they stay independent of the
    // document's own buffer.
    const std::vector<uint8_t> playpal(bytes, bytes + kPlaypalSize);

    HWND editor = OpenEditor();
    ASSERT_TRUE(IsWindow(editor));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(WindowText(editor), "Playpal Editor");
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0)), editor);
    EXPECT_EQ(FrameMenu(), app.playpalMenu.menu);

    HWND list = List(editor);
    const char* const names[] = {"00: Normal", "01: Unkown", "02: Red (least)", "03: Red (berserk)",
                                 "04: Red", "05: Red", "06: Red", "07: Red", "08: Red (most)",
                                 "09: Unknown", "10: Bright", "11: Brighter", "12: Brightest",
                                 "13: RadSuit"};
    // The count is checked before the labels, so an item too many or too few stops the test rather
    // than showing up as a run of wrong names.
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(ListText(list, i), names[i]) << "item " << i;
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ShownPalette(editor), 0);
    ExpectPalette(editor, playpal, 0);

    // Palette 13 is the last one, bytes 9984 to 10751, so it tests the far end of the entry. Going
    // back to 2 afterwards shows that the choice works in both directions.
    ChoosePalette(editor, 13);
    EXPECT_EQ(ShownPalette(editor), 13);
    ExpectPalette(editor, playpal, 13);
    ChoosePalette(editor, 2);
    ExpectPalette(editor, playpal, 2);
}

TEST_F(PaletteTest, LaysItselfOutFromItsOwnMetricsAndKeepsItsFirstSizeAsMinimum)
{
    HWND editor = StartWithPatternEditor();
    ASSERT_TRUE(IsWindow(editor));

    // The expected layout is worked out from the font metrics of the editor's own device context,
    // so the formulas hold for other fonts too; the fixed numbers further down pin them for one
    // known font.
    TEXTMETRICA metrics = {};
    HDC dc = GetDC(editor);
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(editor, dc);
    const int h = metrics.tmHeight, w = metrics.tmAveCharWidth;

    RECT outer;
    GetWindowRect(editor, &outer);
    // A RECT is laid out as two POINTs, so mapping 2 points converts both corners, here from the
    // screen to the MDI client area.
    MapWindowPoints(nullptr, app.mdiClient, reinterpret_cast<POINT*>(&outer), 2);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    // Across there are the list of 20 w, a square of 14 h and three gaps of 10; down there are 14
    // h and two gaps. With h = 16 and w = 7 that is 140 + 224 + 30 = 394 by 224 + 20 = 244. This
    // is the outer size, so the caption and frame come out of it and the view ends up smaller than
    // 14 h.
    EXPECT_EQ(outer.right - outer.left, 20 * w + 14 * h + 30);
    EXPECT_EQ(outer.bottom - outer.top, 14 * h + 20);
    // In numbers, for the window font of the test prefix (System: 16 pixels high, 7 wide).
    ASSERT_EQ(h, 16);
    ASSERT_EQ(w, 7);
    EXPECT_EQ(outer.right - outer.left, 394);
    EXPECT_EQ(outer.bottom - outer.top, 244);

    auto childRect = [&](HWND child) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, editor, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // The view's left and top edges are fixed and its right and bottom edges follow the client
    // area, so the same check serves both before and after the window is resized.
    auto expectViewFills = [&](const char* when) {
        SCOPED_TRACE(when);
        RECT client, view = childRect(View(editor));
        GetClientRect(editor, &client);
        EXPECT_EQ(view.left, 20 * w + 20);
        EXPECT_EQ(view.top, 10);
        EXPECT_EQ(view.right, client.right - 10);
        EXPECT_EQ(view.bottom, client.bottom - 10);
    };
    const RECT list = childRect(List(editor));
    EXPECT_EQ(list.left, 10);
    EXPECT_EQ(list.top, 10);
    EXPECT_EQ(list.right - list.left, 20 * w);
    EXPECT_EQ(list.right, 150);
    EXPECT_EQ(childRect(View(editor)).left, 160);
    expectViewFills("at creation");

    char className[32] = "";
    GetClassNameA(View(editor), className, sizeof className);
    EXPECT_STREQ(className, "PlaypalPalette");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(List(editor), GWL_STYLE)),
              0x50800001u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(View(editor), GWL_STYLE)), 0x5080000Bu);

    LOGFONTA font = {};
    HFONT listFont = reinterpret_cast<HFONT>(SendMessageA(List(editor), WM_GETFONT, 0, 0));
    // GetObjectA returns the number of bytes it wrote, so a full LOGFONTA proves that the handle
    // is a live font before its fields are read. A negative lfHeight asks for a character height,
    // not a cell height.
    ASSERT_EQ(GetObjectA(listFont, sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_STREQ(font.lfFaceName, "Courier New");
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);

    // Growing the window separates what follows its size from what does not: the view must reach
    // the new edges while the list stays at 150 on the right.
    MoveWindow(editor, 0, 0, 700, 500, TRUE);
    Pump();
    expectViewFills("after growing");
    EXPECT_EQ(childRect(List(editor)).right, list.right) << "the list keeps its size";

    // The structure starts at zero, so the limits read back must come from the editor's handler.
    // The window is now 700 by 500, which shows that the minimum is the size at creation and not
    // the current one.
    MINMAXINFO limits = {};
    SendMessageA(editor, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 20 * w + 14 * h + 30);
    EXPECT_EQ(limits.ptMinTrackSize.y, 14 * h + 20);
}

// Opened by a double-click on the first entry of the directory window, as a user opens it.
TEST_F(PaletteTest, ChecksPlaypalOnOpening)
{
    // Sizes one byte to either side of 10752 show that the length must match exactly. PLAYPALX
    // shares its first seven letters with the name looked for, so a lookup that compared only
    // those would wrongly accept it.
    const struct {
        const char* label;
        FixtureEntry first;
        const char* box;  // "" for none
        UINT icon;
        bool editorRemains;
        int32_t sizeAfter;
    } cases[] = {
        {"10752 bytes", {"PLAYPAL", PatternPlaypal()}, "", 0, true, 10752},
        {"10751 bytes", {"PLAYPAL", PatternPlaypal(10751)}, "PLAYPAL entry is wrong size",
         MB_ICONWARNING, false, 10751},
        {"10753 bytes", {"PLAYPAL", PatternPlaypal(10753)}, "PLAYPAL entry is wrong size",
         MB_ICONWARNING, false, 10753},
        {"blank", {"PLAYPAL", {}, 0}, "PLAYPAL is blank, creating new one", MB_ICONINFORMATION,
         true, 10752},
        {"no PLAYPAL, only PLAYPALX", {"PLAYPALX", PatternPlaypal()},
         "Cannot find PLAYPAL in wad", MB_ICONWARNING, false, 10752},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The entry under test comes first, so index 0 serves for the double-click, the size and
        // the info line. Start() runs once, and each case then brings its own document.
        OpenFixtureDocument({c.first, {"COLORMAP", Bytes(100)}});
        // The answer is arranged before the double-click because a message box is modal: the click
        // would not return until somebody had closed the box.
        if (*c.box)
            Expect(c.box, Press(IDOK));
        DoubleClickEntry(0);

        const std::vector<ShownWindow> shown = TakeShown();
        if (*c.box) {
            // An ASSERT, since the next lines read shown[0] and would go out of bounds if no box
            // had appeared.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.box);
            EXPECT_EQ(shown[0].caption, "Tarvok");
            EXPECT_EQ(shown[0].icon, c.icon);
            EXPECT_EQ(shown[0].owner, app.frameWnd);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        const std::vector<HWND> editors = Editors();
        EXPECT_EQ(editors.size(), c.editorRemains ? 1u : 0u);
        EXPECT_EQ(app.currentWad->entries[0].size, c.sizeAfter);
        EXPECT_EQ(FrameMenu(), c.editorRemains ? app.playpalMenu.menu : app.dirMenu.menu);
        EXPECT_EQ(app.docSaved, 1) << "a new blank buffer leaves the document unchanged";
        // The Window list holds the directory window, and the editor only when it remains.
        HMENU windowPopup = GetSubMenu(FrameMenu(), 3);
        // GetMenuState returns 0xFFFFFFFF for an item that does not exist. The directory window
        // was there first and has IDM_FIRSTCHILD, so an editor would have the number after it.
        EXPECT_NE(GetMenuState(windowPopup, IDM_FIRSTCHILD, MF_BYCOMMAND), 0xFFFFFFFFu);
        EXPECT_EQ(GetMenuState(windowPopup, IDM_FIRSTCHILD + 1, MF_BYCOMMAND) != 0xFFFFFFFFu,
                  c.editorRemains);
        if (c.editorRemains) {
            EXPECT_EQ(SendMessageA(List(editors[0]), LB_GETCURSEL, 0, 0), 0);
            // A blank entry turns into 10752 zero bytes, so each of its swatches is expected
            // black; the other accepted case must show the pattern itself.
            ExpectPalette(editors[0], c.first.data.empty() ? std::vector<uint8_t>(kPlaypalSize)
                                                           : c.first.data, 0);
        }
        const std::string info = InfoLineOf(0);
        // The leading space ties the match to the start of the number, so a longer number ending
        // in the same digits does not pass. For the blank entry this also shows that the directory
        // window reports the new size of 10752, not 0.
        EXPECT_NE(info.find(" " + std::to_string(c.sizeAfter) + " bytes dec"), std::string::npos)
            << info;
        // The children are closed so that the next case counts its own editors and window list
        // entries alone.
        CloseAllChildren();
        Pump();
    }
}

// A refused editor leaves the frame with the menu of the child that stays active.
TEST_F(PaletteTest, RefusedEditorLeavesTheActiveChildsMenu)
{
    Start();
    OpenBareDocument({{"PLAYPAL", PatternPlaypal()}});
    HWND first = OpenEditor();
    ASSERT_TRUE(IsWindow(first));
    // The first editor opens on a valid entry, which is shortened by one byte only afterwards.
    // That gives a refusal for the second editor while the first is still open and active.
    ReplaceData("PLAYPAL", PatternPlaypal().data(), 10751);
    // With the directory window active, ChecksPlaypalOnOpening shows DIRMENU afterwards.

    Expect("PLAYPAL entry is wrong size", Press(IDOK));
    EXPECT_EQ(OpenEditor(), nullptr);
    EXPECT_EQ(FrameMenu(), app.playpalMenu.menu);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0)), first);

    SendMessageA(app.mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(first), 0);
    // The same refusal is repeated with the first editor minimised, when the frame shows the
    // default menu. Code that put the palette menu back regardless after a refusal would pass the
    // first half and fail here.
    ShowWindow(first, SW_MINIMIZE);
    Pump();
    ASSERT_EQ(FrameMenu(), app.defMenu.menu);
    Expect("PLAYPAL entry is wrong size", Press(IDOK));
    EXPECT_EQ(OpenEditor(), nullptr);
    EXPECT_EQ(FrameMenu(), app.defMenu.menu);
    EXPECT_EQ(Editors().size(), 1u);
}

// The view looks PLAYPAL up at every paint: changes made while the editor is open show at once.
// It is repainted in two ways: an invalidation that erases the background first, and a palette
// choice, which repaints without erasing, over whatever the last paint left.
TEST_F(PaletteTest, PaintsWhatThePlaypalEntryHoldsAtEachPaint)
{
    Start();
    const std::vector<uint8_t> playpal = PatternPlaypal();
    // PLAYPAL is the second entry here, so a view that took entry 0 instead of looking the name up
    // would show the wrong bytes.
    OpenFixtureDocument({{"COLORMAP", std::vector<uint8_t>(8704)}, {"PLAYPAL", playpal}});
    HWND editor = OpenEditor();
    ASSERT_TRUE(IsWindow(editor));
    auto repaint = [&](bool byChoice, int palette) {
        if (byChoice) {
            ChoosePalette(editor, palette);
            return;
        }
        RedrawWindow(View(editor), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        Pump();
    };

    // With the last byte missing, just swatch 255 of palette 13 turns black. 13 palettes are 9984
    // bytes, exactly where palette 13 begins, so in the last case all of its swatches are black.
    const struct {
        const char* label;
        int palette;
        int32_t size;  // bytes kept of the pattern; -1 for no data at all
    } shortCases[] = {
        {"first 10 bytes", 0, 10},
        {"no data", 0, -1},
        {"all but the last byte, palette 13", 13, kPlaypalSize - 1},
        {"palette 13 of a PLAYPAL that ends before it", 13, 13 * kPaletteBytes},
    };
    for (bool byChoice : {false, true}) {
        SCOPED_TRACE(byChoice ? "a palette choice" : "a repaint with erase");
        for (const auto& c : shortCases) {
            SCOPED_TRACE(c.label);
            // The palette is shown with the former bytes before they are replaced. In the last
            // case this leaves coloured swatches on the screen, so a repaint without erasing
            // passes only if it paints the missing ones black rather than skipping them.
            ChoosePalette(editor, c.palette);
            ReplaceData("PLAYPAL", c.size < 0 ? nullptr : playpal.data(), c.size < 0 ? 0 : c.size);
            repaint(byChoice, c.palette);
            ExpectPalette(editor, {playpal.begin(), playpal.begin() + std::max(c.size, 0)},
                          c.palette);
        }
        // The full pattern is put back to show that the colours return after black, and so that
        // the second round starts from the same data as the first.
        ReplaceData("PLAYPAL", playpal.data(), kPlaypalSize);
        ChoosePalette(editor, 0);
        repaint(byChoice, 0);
        ExpectPalette(editor, playpal, 0);
    }
    EXPECT_TRUE(Shown().empty());

    // Renamed, then deleted: one warning for each paint request, and the view black.
    std::memcpy(app.currentWad->entries[Index("PLAYPAL")].name, "PLAYPALX", 8);
    // The first pass only uses the rename made above. The second deletes the entry, which by then
    // has to be found under its new name.
    for (const char* change : {"renamed", "deleted"}) {
        SCOPED_TRACE(change);
        if (std::strcmp(change, "deleted") == 0)
            DeleteEntry("PLAYPALX");
        Expect("Cannot find PLAYPAL in wad", Press(IDOK));
        repaint(true, 3);
        const std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Cannot find PLAYPAL in wad");
        EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(shown[0].owner, app.frameWnd);
        // Reading the swatches calls UpdateWindow 256 times. A view that warned without validating
        // its area would have been asked to paint again by these calls, and the next check would
        // find further boxes.
        ExpectPalette(editor, {}, 3);
        EXPECT_TRUE(TakeShown().empty()) << "the view's area was validated";
    }
}

TEST_F(PaletteTest, PutsItsMenuOnTheFrameWhileActiveAndNotMinimised)
{
    Start();
    OpenBareDocument({{"PLAYPAL", PatternPlaypal()}});
    HWND editor = OpenEditor();
    ASSERT_TRUE(IsWindow(editor));
    ASSERT_EQ(FrameMenu(), app.playpalMenu.menu);
    // The menu rule is applied on each switch: a document is open, so Close is enabled.
    EXPECT_FALSE(IsGreyed(app.playpalMenu.menu, IDM_CLOSE));

    // The steps run in sequence, each from the state the one before left. Minimising is therefore
    // tried both from the normal and from the maximised state, with a restore after each.
    const struct {
        const char* label;
        UINT command;
        HMENU menu;
    } steps[] = {
        {"minimised", SC_MINIMIZE, app.defMenu.menu},
        {"restored", SC_RESTORE, app.playpalMenu.menu},
        {"maximised", SC_MAXIMIZE, app.playpalMenu.menu},
        {"minimised from maximised", SC_MINIMIZE, app.defMenu.menu},
        {"restored again", SC_RESTORE, app.playpalMenu.menu},
    };
    for (const auto& step : steps) {
        SendMessageA(editor, WM_SYSCOMMAND, step.command, 0);
        Pump();
        EXPECT_EQ(FrameMenu(), step.menu) << step.label;
    }
    // Brings the editor back to its normal size whatever the last step left, because an MDI client
    // passes the maximised state on to the next child it activates.
    SendMessageA(app.mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(editor), 0);
    Pump();

    // A second editor takes the menu over; closing it hands the frame back to the first.
    HWND second = OpenEditor();
    ASSERT_TRUE(IsWindow(second));
    EXPECT_EQ(FrameMenu(), app.playpalMenu.menu);
    SendMessageA(second, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0)), editor);
    EXPECT_EQ(FrameMenu(), app.playpalMenu.menu);
    SendMessageA(editor, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_TRUE(Editors().empty());
    EXPECT_EQ(FrameMenu(), app.defMenu.menu);
}

// Window > Close, which the frame forwards to the editor, is not the editor's to act on.
TEST_F(PaletteTest, WindowCloseDoesNothingInTheEditor)
{
    HWND editor = StartWithPatternEditor();
    ASSERT_TRUE(IsWindow(editor));
    Command(IDM_CLOSEWINDOW);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Editors(), std::vector<HWND>{editor});
    EXPECT_EQ(app.docSaved, 1);
    EXPECT_EQ(FrameMenu(), app.playpalMenu.menu);
}

// Ctrl+C and Ctrl+V copy a whole palette onto another, in this editor or another one.
TEST_F(PaletteTest, CopyAndPasteCopyAWholePaletteToAnother)
{
    const std::vector<uint8_t> playpal = PatternPlaypal();
    HWND editor = StartWithPatternEditor();
    ASSERT_TRUE(IsWindow(editor));
    // This paste has to come before the first copy, since the message appears only while no
    // palette is held.
    Expect("Nothing to paste: copy a palette first", Press(IDOK));
    PressKey('V', true);
    EXPECT_EQ(Playpal(), playpal);

    ChoosePalette(editor, 3);
    PressKey('C', true);
    EXPECT_EQ(app.docSaved, 1) << "Copy changes nothing";
    ChoosePalette(editor, 9);
    PressKey('V', true);
    // Palette 3, bytes 2304 to 3071, is expected at bytes 6912 to 7679, where palette 9 lies.
    // Comparing the whole entry also proves that the other palettes are untouched.
    std::vector<uint8_t> expected = WithPalette(playpal, 9, PaletteOf(playpal, 3));
    EXPECT_EQ(Playpal(), expected);
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_FALSE(IsGreyed(app.playpalMenu.menu, IDM_SAVE));
    ExpectPalette(editor, expected, 9);

    // The second editor pastes without a copy of its own, so the copied palette must be shared
    // between editors. It uses the menu command where the first used the key.
    HWND second = OpenEditor();
    ChoosePalette(second, 13);
    Command(IDM_PASTE);
    expected = WithPalette(expected, 13, PaletteOf(playpal, 3));
    EXPECT_EQ(Playpal(), expected);
    ExpectPalette(second, expected, 13);
    // The boxes have not been taken since the start, so the single one is the refusal of the first
    // paste; the two later pastes showed nothing.
    EXPECT_EQ(Shown().size(), 1u);
}

// Import Palette (Ctrl+I) reads a raw palette, JASC-PAL or a GIMP palette into the palette shown;
// anything else is refused with the reason, and nothing changes.
TEST_F(PaletteTest, ImportReadsEachPaletteFileAndRefusesOthers)
{
    std::vector<uint8_t> colours(kPaletteBytes);
    std::string jasc = "JASC-PAL\r\n0100\r\n256\r\n", gimp = "GIMP Palette\nName: Test\nColumns: 16\n#\n";
    for (int c = 0; c < 256; ++c) {
        // Colour 200 is (200, 55, 100). The three channels follow different rules, so a reader
        // that swapped two of them would be caught.
        const int rgb[3] = {c, 255 - c, c / 2};
        for (int i = 0; i < 3; ++i)
            colours[static_cast<size_t>(3 * c + i)] = static_cast<uint8_t>(rgb[i]);
        jasc += std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
                std::to_string(rgb[2]) + "\r\n";
        gimp += std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
                std::to_string(rgb[2]) + "\tColour " + std::to_string(c) + "\n";
    }
    auto bytesOf = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    std::string lf = jasc;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    // The search starts at the last digit, just before the final line break, so it finds the break
    // ahead of the last colour and cuts that line off. The first "256" in the text is the count in
    // the header, so header and lines then agree on 255 and the refusal is about the number of
    // colours.
    std::string short255 = jasc.substr(0, jasc.rfind("\r\n", jasc.size() - 3) + 2);
    short255.replace(short255.find("256"), 3, "255");

    const char kRefused[] = "Cannot import the palette. ";
    const struct {
        const char* label;
        const char* file;
        std::vector<uint8_t> bytes;
        std::string refusal;  // empty when it imports
    } cases[] = {
        {"raw, 768 bytes", "raw.lmp", colours, ""},
        {"JASC-PAL, CRLF", "jasc.pal", bytesOf(jasc), ""},
        {"JASC-PAL, LF", "lf.pal", bytesOf(lf), ""},
        {"GIMP", "gimp.gpl", bytesOf(gimp), ""},
        {"767 bytes", "short.lmp", std::vector<uint8_t>(colours.begin(), colours.end() - 1),
         std::string(kRefused) + "The file is no palette: not 768 bytes of colours, a JASC-PAL "
                                 "file or a GIMP palette."},
        {"JASC-PAL of 255 colours", "short.pal", bytesOf(short255),
         std::string(kRefused) + "The palette has 255 colours; 256 are needed."},
        {"text", "notes.txt", bytesOf("JASC\r\nnot a palette\r\n"),
         std::string(kRefused) + "The file is no palette: not 768 bytes of colours, a JASC-PAL "
                                 "file or a GIMP palette."},
    };
    const std::vector<uint8_t> playpal = PatternPlaypal();
    HWND editor = StartWithPatternEditor();
    ASSERT_TRUE(IsWindow(editor));
    int palette = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Successful imports add up from case to case, so the bytes are taken afresh each time.
        // Each case also imports into the next palette, 1 to 7, which no earlier case has touched.
        const std::vector<uint8_t> before = Playpal();
        const std::string path = TestFolder() + c.file;
        WriteFile(path, c.bytes);
        ChoosePalette(editor, ++palette);
        // The file dialog comes first and a refusal box second, so they are expected in that
        // order; this is also why shown[1] is the box further down.
        Expect("Import Palette", ChooseFile(path));
        if (!c.refusal.empty())
            Expect(c.refusal, Press(IDOK));
        PressKey('I', true);
        if (c.refusal.empty()) {
            EXPECT_EQ(Playpal(), WithPalette(before, palette, colours));
            ExpectPalette(editor, Playpal(), palette);
        } else {
            EXPECT_EQ(Playpal(), before);
            const std::vector<ShownWindow> shown = TakeShown();
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].icon, static_cast<UINT>(MB_ICONWARNING));
            EXPECT_EQ(shown[1].owner, app.frameWnd);
        }
        // A successful import leaves its file dialog in the record. Taking it here lets the next
        // refusal count exactly two windows.
        TakeShown();
    }
}

// Export Palette (Ctrl+E) writes JASC-PAL or the raw 768 bytes by the dialog's file type; either
// file imports back as the same bytes.
TEST_F(PaletteTest, ExportWritesJascOrRawByFileTypeAndImportsBackTheSameBytes)
{
    const std::vector<uint8_t> playpal = PatternPlaypal();
    HWND editor = StartWithPatternEditor();
    ASSERT_TRUE(IsWindow(editor));
    const struct {
        const char* label;
        const char* file;
        int fileType;  // 1-based, in the dialog's list
        int exported;
        int importedInto;
    } cases[] = {{"JASC-PAL", "six.pal", 1, 6, 11}, {"raw", "seven.lmp", 2, 7, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = TestFolder() + c.file;
        ChoosePalette(editor, c.exported);
        Expect("Export Palette", [&](HWND dialog) {
            HWND types = GetDlgItem(dialog, cmb1);
            // The combo box counts from 0 and fileType from 1. CB_SETCURSEL sends no notification,
            // so the dialog is told of the new type by hand, before the file name is given and the
            // dialog closed.
            SendMessageA(types, CB_SETCURSEL, c.fileType - 1, 0);
            for (WORD notification : {CBN_SELCHANGE, CBN_SELENDOK})
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification),
                             reinterpret_cast<LPARAM>(types));
            ChooseFile(path)(dialog);
        });
        // Compared with its value before the export and not with 1, because the import in an
        // earlier case changes the document.
        const uint8_t savedBefore = app.docSaved;
        PressKey('E', true);
        EXPECT_EQ(app.docSaved, savedBefore) << "an export changes nothing";
        const std::vector<uint8_t> written = ReadFile(path);
        const std::vector<uint8_t> colours = PaletteOf(playpal, c.exported);
        if (c.fileType == 2) {
            EXPECT_EQ(written, colours);
        } else {
            const std::string text(written.begin(), written.end());
            // The header takes 10 + 6 + 5 = 21 characters, and its 3 lines with the 256 colours
            // make 259 line breaks. Palette 6 starts with red 6 * 16 = 96, so the first colour
            // line is "96 0 255" and a line break, 10 characters.
            EXPECT_EQ(text.substr(0, 21), "JASC-PAL\r\n0100\r\n256\r\n");
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 259);
            const int c0 = c.exported * 16;  // colour 0 of the pattern
            EXPECT_EQ(text.substr(21, 10), std::to_string(c0) + " 0 255\r\n");
        }

        // The file is read into a palette other than the one exported, so matching bytes can only
        // have come from the file.
        ChoosePalette(editor, c.importedInto);
        Expect("Import Palette", ChooseFile(path));
        PressKey('I', true);
        EXPECT_EQ(Playpal(), WithPalette(playpal, c.importedInto, colours));
        // Puts the pattern back, because the next case builds its expectation from the pattern and
        // not from the result of this import.
        ReplaceData("PLAYPAL", playpal.data(), kPlaypalSize);
    }
}

// Reset Palette and Reset All take the chosen IWAD's PLAYPAL when the chosen slot loads,
// otherwise PLAYPAL as the WAD was loaded, and say which; with neither they refuse.
TEST_F(PaletteTest, ResetTakesTheChosenIwadsPlaypalOrTheWadAsLoaded)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    WadRecord iwad = {};
    ASSERT_TRUE(FoskerLoadWadFile(freedoom.c_str(), &iwad));
    const int32_t iwadIndex = PellamGetEntryIndex(&iwad, "PLAYPAL");
    ASSERT_GE(iwadIndex, 0);
    // The palettes are copied out while the record is loaded, because the lump data goes with it
    // when the WAD is deallocated.
    const std::vector<uint8_t> iwadPlaypal(iwad.lumpData[iwadIndex],
                                           iwad.lumpData[iwadIndex] + kPlaypalSize);
    PellamDeallocWad(&iwad);
    const std::vector<uint8_t> playpal = PatternPlaypal();
    auto resetBox = [](const std::string& text) {
        Expect(text, Inspect(
                         [](HWND box) {
                             EXPECT_EQ(WindowText(box), "Tarvok");
                             EXPECT_EQ(GetWindow(box, GW_OWNER), app.frameWnd);
                         },
                         IDOK));
    };

    // Neither: a PLAYPAL given to a new document, which had none.
    Start();
    Command(IDM_NEW);
    // The entry is added after the document was created, so there is no PLAYPAL from loading to
    // fall back on, and no IWAD is chosen either. This is the one setup in the test where a reset
    // must refuse.
    FillDocument({{"PLAYPAL", playpal}});
    HWND editor = OpenEditor();
    ASSERT_TRUE(IsWindow(editor));
    Expect("Cannot reset: no IWAD with a PLAYPAL is chosen (Options > Choose IWAD), and the WAD "
           "had no PLAYPAL of 14 palettes when it was loaded",
           Press(IDOK));
    Command(IDM_RESETALL);
    EXPECT_EQ(Playpal(), playpal);

    // The WAD as loaded from its file.
    const std::string path = TestFolder() + "pattern.wad";
    ASSERT_TRUE(FoskerSaveWadFile(path.c_str(), app.currentWad));
    // The document has unsaved changes as far as the program knows, so Open first asks about
    // saving; No discards them and the file dialog follows.
    Expect("Save current wad before opening a new one?", Press(IDNO));
    Expect("Open", ChooseFile(path));
    Command(IDM_OPEN);
    editor = OpenEditor();
    ChoosePalette(editor, 0);
    Command(IDM_COPY);
    // Palettes 5 and 8 both become copies of palette 0. Resetting 5 must then leave 8 altered,
    // which tells a reset of one palette from a reset of all of them.
    for (int p : {5, 8}) {
        ChoosePalette(editor, p);
        Command(IDM_PASTE);
    }
    ChoosePalette(editor, 5);
    resetBox("Palette 05 reset from PLAYPAL as it was when the WAD was loaded.");
    Command(IDM_RESETPAL);
    EXPECT_EQ(Playpal(), WithPalette(playpal, 8, PaletteOf(playpal, 0)));
    ExpectPalette(editor, Playpal(), 5);
    resetBox("All 14 palettes reset from PLAYPAL as it was when the WAD was loaded.");
    Command(IDM_RESETALL);
    EXPECT_EQ(Playpal(), playpal);

    // A chosen slot whose file does not load counts as none.
    ChooseSlot(2, TestFolder() + "missing.wad");
    // The bytes already equal the loaded ones, so it is the text of the box that shows which
    // source was used.
    resetBox("Palette 05 reset from PLAYPAL as it was when the WAD was loaded.");
    Command(IDM_RESETPAL);

    // The chosen IWAD.
    ChooseSlot(2, freedoom);
    ChoosePalette(editor, 2);
    resetBox("Palette 02 reset from the PLAYPAL of the chosen IWAD, " + freedoom + ".");
    Command(IDM_RESETPAL);
    EXPECT_EQ(Playpal(), WithPalette(playpal, 2, PaletteOf(iwadPlaypal, 2)));
    ExpectPalette(editor, Playpal(), 2);
    resetBox("All 14 palettes reset from the PLAYPAL of the chosen IWAD, " + freedoom + ".");
    Command(IDM_RESETALL);
    EXPECT_EQ(Playpal(), iwadPlaypal);
    EXPECT_EQ(app.docSaved, 0);
}

// A click chooses a swatch and marks it; a double-click opens the colour dialog on its colour,
// and OK sets the colour in PLAYPAL.
TEST_F(PaletteTest, AClickChoosesASwatchAndADoubleClickSetsItsColour)
{
    const std::vector<uint8_t> playpal = PatternPlaypal();
    HWND editor = StartWithPatternEditor();
    ASSERT_TRUE(IsWindow(editor));
    ChoosePalette(editor, 4);
    // Palette 4 starts at byte 3072, so swatch 17 is at 3072 + 51 = 3123 and has the colour (65,
    // 17, 238).
    auto colourOf = [&](const std::vector<uint8_t>& bytes, int k) {
        const size_t at = 4 * kPaletteBytes + 3 * static_cast<size_t>(k);
        return RGB(bytes[at], bytes[at + 1], bytes[at + 2]);
    };
    // Reads the top left pixel of a swatch, where the focus rectangle runs. SwatchPixel() reads
    // the middle, which the rectangle leaves alone, so the two together tell a marked swatch from
    // a recoloured one.
    auto corner = [&](int k) {
        HWND view = View(editor);
        RECT client;
        GetClientRect(view, &client);
        HDC dc = GetDC(view);
        const COLORREF pixel =
            GetPixel(dc, client.right * (k % 16) / 16, client.bottom * (k / 16) / 16);
        ReleaseDC(view, dc);
        return pixel;
    };
    auto mouse = [&](UINT message, int k) {
        RECT client;
        GetClientRect(View(editor), &client);
        SendMessageA(View(editor), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                     MAKELPARAM(client.right * (2 * (k % 16) + 1) / 32,
                                client.bottom * (2 * (k / 16) + 1) / 32));
        Pump();
    };

    // Read before any click, this proves that the corner pixel lies in swatch 17 and has its plain
    // colour, so the difference seen later comes from the mark.
    EXPECT_EQ(corner(17), colourOf(playpal, 17));
    mouse(WM_LBUTTONDOWN, 17);
    mouse(WM_LBUTTONUP, 17);
    EXPECT_EQ(SelectedSwatch(editor), 17);
    UpdateWindow(View(editor));
    EXPECT_NE(corner(17), colourOf(playpal, 17)) << "the focus rectangle";
    EXPECT_EQ(SwatchPixel(editor, 17), colourOf(playpal, 17));
    EXPECT_EQ(corner(18), colourOf(playpal, 18));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(app.docSaved, 1);

    Expect("Color", Inspect(
                        [&](HWND dialog) {
                            // Swatch 40 of palette 4 is (72, 40, 215). Finding these values in the
                            // three fields shows that the dialog opens on the swatch's colour,
                            // before they are overwritten.
                            const COLORREF was = colourOf(playpal, 40);
                            EXPECT_EQ(GetDlgItemInt(dialog, 706, nullptr, FALSE), GetRValue(was));
                            EXPECT_EQ(GetDlgItemInt(dialog, 707, nullptr, FALSE), GetGValue(was));
                            EXPECT_EQ(GetDlgItemInt(dialog, 708, nullptr, FALSE), GetBValue(was));
                            SetDlgItemInt(dialog, 706, 12, FALSE);
                            SetDlgItemInt(dialog, 707, 34, FALSE);
                            SetDlgItemInt(dialog, 708, 56, FALSE);
                        },
                        IDOK));
    // Windows delivers a double-click as down, up, double-click, up: the double-click message
    // takes the place of the second press. The first press chooses the swatch and the third
    // message opens the dialog.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        mouse(message, 40);
    std::vector<uint8_t> expected = playpal;
    const size_t at = 4 * kPaletteBytes + 3 * 40;
    expected[at] = 12;
    expected[at + 1] = 34;
    expected[at + 2] = 56;
    EXPECT_EQ(Playpal(), expected);
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_EQ(SelectedSwatch(editor), 40);
    EXPECT_EQ(SwatchPixel(editor, 40), RGB(12, 34, 56));

    // Another swatch is used for Cancel, so both a changed swatch 41 and a lost change to swatch
    // 40 would show in the comparison.
    Expect("Color", Press(IDCANCEL));
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        mouse(message, 41);
    EXPECT_EQ(Playpal(), expected) << "Cancel keeps the colour";
}

// Without a PLAYPAL of 14 palettes every command warns and changes nothing; Close closes the
// editor with the document.
TEST_F(PaletteTest, CommandsWithoutAUsablePlaypalWarnAndCloseClosesTheEditor)
{
    const std::vector<uint8_t> playpal = PatternPlaypal();
    HWND editor = StartWithPatternEditor();
    ASSERT_TRUE(IsWindow(editor));
    const struct {
        const char* label;
        const char* box;
        bool renamed;
    } cases[] = {{"renamed", "Cannot find PLAYPAL in wad", true},
                 {"10751 bytes", "PLAYPAL entry is wrong size", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.renamed)
            std::memcpy(app.currentWad->entries[0].name, "PLAYPALX", 8);
        else
            ReplaceData("PLAYPAL", playpal.data(), kPlaypalSize - 1);
        // Each command must warn exactly once before it opens any dialog of its own; the total
        // below counts these six boxes.
        for (int command : {IDM_COPY, IDM_PASTE, IDM_IMPORT, IDM_EXPORT, IDM_RESETPAL, IDM_RESETALL}) {
            Expect(c.box, Press(IDOK));
            Command(command);
        }
        // The double-click's, and without PLAYPAL the view's warning at the repaint of the
        // swatch the click chose.
        Expect(c.box, Press(IDOK));
        if (c.renamed)
            Expect(c.box, Press(IDOK));
        SendMessageA(View(editor), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        Pump();
        // Six commands and the double-click give 7 boxes. With the entry renamed the repaint adds
        // one, making 8; an entry that is merely one byte short is painted without a warning.
        EXPECT_EQ(TakeShown().size(), c.renamed ? 8u : 7u);
        EXPECT_EQ(app.docSaved, 1);
        // Copies 8 bytes, so the final zero overwrites the X. The next case needs the old name
        // back, because it finds the entry by it.
        std::memcpy(app.currentWad->entries[0].name, "PLAYPAL\0", 8);
    }
    // The second case left the entry one byte short, so the comparison covers the 10751 bytes that
    // remain.
    EXPECT_EQ(std::vector<uint8_t>(app.currentWad->lumpData[0],
                                   app.currentWad->lumpData[0] + kPlaypalSize - 1),
              std::vector<uint8_t>(playpal.begin(), playpal.end() - 1));

    Command(IDM_CLOSE);
    EXPECT_TRUE(Editors().empty());
}

// Each editor keeps its own state: a second one never moves or repaints the first one's controls,
// and closing an editor releases its font and shows palette 0 when it opens again.
TEST_F(PaletteTest, EachEditorKeepsItsOwnStateAndStartsAgainOnNormal)
{
    const std::vector<uint8_t> playpal = PatternPlaypal();
    HWND first = StartWithPatternEditor();
    ChoosePalette(first, 7);
    HWND second = OpenEditor();
    ASSERT_TRUE(IsWindow(first));
    ASSERT_TRUE(IsWindow(second));
    ASSERT_NE(View(first), View(second));
    EXPECT_EQ(ShownPalette(second), 0);

    RECT firstView;
    // Screen coordinates are kept, so a move of the first editor or of its view would show, not
    // just a change of size.
    GetWindowRect(View(first), &firstView);
    ChoosePalette(second, 11);
    // The second editor is moved and enlarged as well as switched to another palette, so both its
    // layout code and its painting get the chance to reach the wrong window.
    MoveWindow(second, 20, 20, 560, 400, TRUE);
    Pump();
    RECT firstViewAfter, secondView;
    GetWindowRect(View(first), &firstViewAfter);
    GetWindowRect(View(second), &secondView);
    EXPECT_TRUE(EqualRect(&firstView, &firstViewAfter)) << "the first view stays where it was";
    EXPECT_GT(secondView.right - secondView.left, firstView.right - firstView.left);
    EXPECT_EQ(ShownPalette(first), 7);
    EXPECT_EQ(ShownPalette(second), 11);
    ExpectPalette(second, playpal, 11);

    // The handle has to be fetched while the list exists, and it is checked to be a font first.
    // GetObjectType returns 0 for a handle that is no longer valid, which is how the deletion is
    // seen after closing.
    HFONT secondFont = reinterpret_cast<HFONT>(SendMessageA(List(second), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectType(secondFont), static_cast<DWORD>(OBJ_FONT));
    SendMessageA(second, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_EQ(GetObjectType(secondFont), 0u) << "the closed editor's font is deleted";
    // The first editor is read again after the second is gone, so closing one must not take away
    // anything the other still uses.
    EXPECT_EQ(ShownPalette(first), 7);
    ExpectPalette(first, playpal, 7);

    SendMessageA(first, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    // The earlier editors were on palettes 7 and 11 when they closed, so starting on 0 shows that
    // neither choice was carried over.
    HWND reopened = OpenEditor();
    ASSERT_TRUE(IsWindow(reopened));
    EXPECT_EQ(SendMessageA(List(reopened), LB_GETCURSEL, 0, 0), 0);
    ExpectPalette(reopened, playpal, 0);
    EXPECT_TRUE(Shown().empty());
}

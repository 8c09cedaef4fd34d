// The ENDOOM editor: opened from the directory, Freedoom's screen shown as its bytes say, the
// caret and the selection, typing, colours and blink written back and saved, the blink timer,
// scrolling and the menu, and the window after its entry is gone.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "fosker.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/app_state.h"

using namespace ui;

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kMargin = 10;
constexpr int kScreenBytes = 4000;
constexpr UINT_PTR kBlinkTimer = 1;

// The VGA text colours.
constexpr COLORREF kVga[16] = {
    RGB(0x00, 0x00, 0x00), RGB(0x00, 0x00, 0xAA), RGB(0x00, 0xAA, 0x00), RGB(0x00, 0xAA, 0xAA),
    RGB(0xAA, 0x00, 0x00), RGB(0xAA, 0x00, 0xAA), RGB(0xAA, 0x55, 0x00), RGB(0xAA, 0xAA, 0xAA),
    RGB(0x55, 0x55, 0x55), RGB(0x55, 0x55, 0xFF), RGB(0x55, 0xFF, 0x55), RGB(0x55, 0xFF, 0xFF),
    RGB(0xFF, 0x55, 0x55), RGB(0xFF, 0x55, 0xFF), RGB(0xFF, 0xFF, 0x55), RGB(0xFF, 0xFF, 0xFF)};

struct Cell {
    int column;
    int row;
};

size_t CharAt(Cell cell)
{
    return static_cast<size_t>(2 * (cell.row * kColumns + cell.column));
}

// The client area's pixels as the window shows them, read back at once (the caret hidden).
class Capture {
public:
    explicit Capture(HWND window)
    {
        UpdateWindow(window);
        HideCaret(window);
        RECT client;
        GetClientRect(window, &client);
        width = client.right;
        height = client.bottom;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC dc = GetDC(window);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ before = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        const auto* bgra = static_cast<const uint8_t*>(bits);
        for (int i = 0; i < width * height; ++i)
            pixels_.push_back(RGB(bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]));
        SelectObject(memory, before);
        DeleteDC(memory);
        DeleteObject(bitmap);
        ReleaseDC(window, dc);
        ShowCaret(window);
    }

    COLORREF At(int x, int y) const { return pixels_[static_cast<size_t>(y * width + x)]; }
    std::set<COLORREF> Colours() const { return {pixels_.begin(), pixels_.end()}; }

    int width = 0;
    int height = 0;

private:
    std::vector<COLORREF> pixels_;
};

class EndoomTest : public UiTest {
protected:
    static std::vector<HWND> Editors() { return ChildrenOfClass("MDIEndoomChild"); }

    static HWND ActiveChild()
    {
        return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
    }

    // Opens the editor on entry index by a double-click in the directory window.
    HWND OpenByDoubleClick(int index)
    {
        NotifyEntryList(index, LBN_DBLCLK);
        const std::vector<HWND> editors = Editors();
        if (editors.size() != 1)
            return nullptr;
        cell_ = CellSize(editors[0]);
        return editors[0];
    }

    // freedoom2.wad, and an editor on its ENDOOM; its bytes as loaded in original.
    HWND OpenFreedoom()
    {
        const std::string wad = FreedoomPath("freedoom2.wad");
        if (wad.empty())
            return nullptr;
        Start(wad.c_str());
        index_ = PellamGetEntryIndex(app.currentWad, "ENDOOM");
        if (index_ < 0)
            return nullptr;
        original = Lump();
        return OpenByDoubleClick(index_);
    }

    // A document of one ENDOOM screen of these bytes and a marker after it, and an editor on it.
    HWND OpenScreen(const std::vector<uint8_t>& screen)
    {
        Start();
        OpenFixtureDocument({{"ENDOOM", screen}, {"AFTER", {}}});
        index_ = 0;
        original = screen;
        return OpenByDoubleClick(0);
    }

    // The cell size, from the client area that fits the screen and its margins exactly.
    static SIZE CellSize(HWND editor)
    {
        RECT client;
        GetClientRect(editor, &client);
        return {(client.right - 2 * kMargin) / kColumns, (client.bottom - 2 * kMargin) / kRows};
    }

    std::vector<uint8_t> Lump() const
    {
        const uint8_t* data = app.currentWad->lumpData[static_cast<size_t>(index_)];
        return std::vector<uint8_t>(data, data + app.currentWad->entries[index_].size);
    }

    RECT CellRect(Cell cell) const
    {
        const int left = kMargin + cell.column * cell_.cx;
        const int top = kMargin + cell.row * cell_.cy;
        return {left, top, left + cell_.cx, top + cell_.cy};
    }

    std::set<COLORREF> CellColours(const Capture& shot, Cell cell) const
    {
        const RECT rect = CellRect(cell);
        std::set<COLORREF> colours;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                colours.insert(shot.At(x, y));
        return colours;
    }

    // A mouse message at the middle of a cell, as the mouse sends it.
    void Mouse(HWND editor, UINT message, Cell cell, WPARAM keys) const
    {
        const RECT rect = CellRect(cell);
        SendMessageA(editor, message, keys,
                     MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        Pump();
    }

    void Click(HWND editor, Cell cell, WPARAM keys = 0) const
    {
        Mouse(editor, WM_LBUTTONDOWN, cell, MK_LBUTTON | keys);
        Mouse(editor, WM_LBUTTONUP, cell, keys);
    }

    // Each byte as the UTF-16 character of that code, as TranslateMessage posts a typed one.
    static void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            PostMessageW(GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
            Pump();
        }
    }

    // Waits, pumping messages, until the condition holds or two seconds have passed.
    static bool PumpUntil(const std::function<bool()>& condition)
    {
        const DWORD start = GetTickCount();
        while (!condition()) {
            if (GetTickCount() - start > 2000)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            Pump();
        }
        return true;
    }

    std::vector<uint8_t> original;
    int32_t index_ = -1;
    SIZE cell_ = {};
};

// Every cell of freedoom2.wad's screen in the colours of its attribute byte, and the characters
// of code page 437 as DOS drew them: blocks fill their cell, lines run to its edges.
TEST_F(EndoomTest, OpensFreedoomsScreenByDoubleClickAsDosShowedIt)
{
    HWND editor = OpenFreedoom();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(original.size(), static_cast<size_t>(kScreenBytes));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(WindowText(editor), "ENDOOM");
    EXPECT_EQ(ActiveChild(), editor);
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_EQ(GetMenu(app.frameWnd), app.endoomMenu.menu);
    EXPECT_EQ(GetClassLongPtrA(editor, GCLP_HICON),
              reinterpret_cast<ULONG_PTR>(LoadIconA(app.appInstance, MAKEINTRESOURCEA(IDI_ENDOOM))));

    // At 1:1: the client area holds the 80x25 cells and the margins exactly, at the top left.
    RECT client, outer;
    GetClientRect(editor, &client);
    GetWindowRect(editor, &outer);
    MapWindowPoints(nullptr, app.mdiClient, reinterpret_cast<POINT*>(&outer), 2);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    ASSERT_GT(cell_.cx, 4);
    ASSERT_GT(cell_.cy, 8);
    EXPECT_EQ(client.right, kColumns * cell_.cx + 2 * kMargin);
    EXPECT_EQ(client.bottom, kRows * cell_.cy + 2 * kMargin);
    EXPECT_EQ(GetWindowLongA(editor, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);

    const Capture shot(editor);
    int wrong = 0;
    auto expect = [&](bool ok, Cell cell, const char* what) {
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << "cell " << cell.column << "," << cell.row << " (character 0x"
                          << std::hex << int{original[CharAt(cell)]} << ", attribute 0x"
                          << int{original[CharAt(cell) + 1]} << "): " << what;
    };
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Cell cell = {column, row};
            const uint8_t character = original[CharAt(cell)];
            const uint8_t attribute = original[CharAt(cell) + 1];
            ASSERT_EQ(attribute & 0x80, 0) << "Freedoom's screen does not blink";
            const COLORREF fore = kVga[attribute & 15], back = kVga[(attribute >> 4) & 7];
            const std::set<COLORREF> colours = CellColours(shot, cell);
            std::set<COLORREF> allowed = {fore, back};
            expect(std::includes(allowed.begin(), allowed.end(), colours.begin(), colours.end()),
                   cell, "a colour that is neither the cell's text nor its background");
            if (character == 0xDB)
                expect(colours == std::set<COLORREF>{fore}, cell, "a full block not full");
            else if (character == ' ')
                expect(colours == std::set<COLORREF>{back}, cell, "a blank not blank");
            else if (fore != back)
                expect(colours.size() == 2, cell, "a character not drawn");
        }
    }
    EXPECT_EQ(wrong, 0);

    // A vertical line (0xB3) and a horizontal one (0xC4) reach the edges of their cells, so that
    // the frames of the letters join; their other edges stay clear.
    int lines = 0;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const Cell cell = {i % kColumns, i / kColumns};
        const uint8_t character = original[CharAt(cell)];
        if (character != 0xB3 && character != 0xC4)
            continue;
        ++lines;
        const COLORREF fore = kVga[original[CharAt(cell) + 1] & 15];
        const RECT r = CellRect(cell);
        auto rowHas = [&](int y) {
            for (int x = r.left; x < r.right; ++x)
                if (shot.At(x, y) == fore)
                    return true;
            return false;
        };
        auto columnHas = [&](int x) {
            for (int y = r.top; y < r.bottom; ++y)
                if (shot.At(x, y) == fore)
                    return true;
            return false;
        };
        const bool ends = character == 0xB3 ? rowHas(r.top) && rowHas(r.bottom - 1)
                                            : columnHas(r.left) && columnHas(r.right - 1);
        const bool sides = character == 0xB3 ? columnHas(r.left) || columnHas(r.right - 1)
                                             : rowHas(r.top) || rowHas(r.bottom - 1);
        expect(ends, cell, "the line stops short of its cell's edge");
        expect(!sides, cell, "the line covers its cell's other edges");
    }
    EXPECT_GT(lines, 200);
    EXPECT_EQ(wrong, 0);

    // A second double-click activates the window already open.
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    Pump();
    ASSERT_EQ(ActiveChild(), app.dirWnd);
    NotifyEntryList(index_, LBN_DBLCLK);
    EXPECT_EQ(Editors(), std::vector<HWND>{editor});
    EXPECT_EQ(ActiveChild(), editor);
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_EQ(app.docSaved, 1);
}

// The block and shade characters fill their 8x16 cells edge to edge, without smoothing: stacked
// in a column of three rows, the upper and lower halves and the full block cover exactly their
// scan lines, and each shade has text pixels on every scan line, so that no seam runs between
// rows.
TEST_F(EndoomTest, BlocksAndShadesFillTheirCellsWithoutSeamsBetweenRows)
{
    struct Case {
        uint8_t character;
        const char* name;
        int foreMin, foreMax;  // text pixels per scan line
        int firstLine, lastLine;  // the scan lines that have any
    };
    const Case cases[] = {
        {0xDB, "full block", 8, 8, 0, 15},      {0xDF, "upper half", 8, 8, 0, 7},
        {0xDC, "lower half", 8, 8, 8, 15},      {0xDD, "left half", 4, 4, 0, 15},
        {0xDE, "right half", 4, 4, 0, 15},      {0xB0, "light shade", 1, 3, 0, 15},
        {0xB1, "medium shade", 3, 5, 0, 15},    {0xB2, "dark shade", 5, 7, 0, 15},
    };
    // Column 2 * i holds case i in rows 0 to 2, white on blue.
    std::vector<uint8_t> screen(kScreenBytes);
    for (size_t i = 0; i < kScreenBytes; i += 2) {
        screen[i] = ' ';
        screen[i + 1] = 0x1F;
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        for (int row = 0; row < 3; ++row)
            screen[CharAt({static_cast<int>(2 * i), row})] = cases[i].character;
    HWND editor = OpenScreen(screen);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(cell_.cx, 8);
    ASSERT_EQ(cell_.cy, 16);
    const Capture shot(editor);
    const COLORREF fore = kVga[15], back = kVga[1];
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (int row = 0; row < 3; ++row) {
            const RECT r = CellRect({static_cast<int>(2 * i), row});
            for (int line = 0; line < 16; ++line) {
                int count = 0;
                for (int x = r.left; x < r.right; ++x) {
                    const COLORREF pixel = shot.At(x, r.top + line);
                    ASSERT_TRUE(pixel == fore || pixel == back)
                        << c.name << ": a smoothed pixel in row " << row << ", line " << line;
                    count += pixel == fore;
                }
                if (line < c.firstLine || line > c.lastLine)
                    EXPECT_EQ(count, 0) << c.name << ", row " << row << ", line " << line;
                else
                    EXPECT_TRUE(count >= c.foreMin && count <= c.foreMax)
                        << c.name << ", row " << row << ", line " << line << ": " << count
                        << " text pixels";
            }
        }
    }
}

// A character that code page 437 lacks types nothing (and beeps): no cell, no caret, no change.
TEST_F(EndoomTest, ACharacterOutsideCodePage437TypesNothing)
{
    HWND editor = OpenScreen(std::vector<uint8_t>(kScreenBytes, 0x07));
    ASSERT_NE(editor, nullptr);
    Click(editor, {3, 4});
    for (wchar_t typed : {L'\u0436', L'\u4E2D', L'\u20AC'}) {
        PostMessageW(GetFocus(), WM_CHAR, typed, 1);
        Pump();
        EXPECT_EQ(Lump(), original) << "U+" << std::hex << int{typed};
        EXPECT_EQ(app.docSaved, 1);
    }
    Type("a");
    EXPECT_EQ(Lump()[CharAt({3, 4})], 'a') << "the caret stayed in its cell";
}

// Each edit changes exactly its bytes of the entry and marks the document changed; Save As
// writes them, and everything else as it was.
TEST_F(EndoomTest, TypingColoursBlinkAndErasingChangeExactlyTheirBytesAndAreSaved)
{
    HWND editor = OpenFreedoom();
    ASSERT_NE(editor, nullptr);
    std::vector<uint8_t> expected = original;
    auto put = [&](Cell cell, int character, int attribute) {
        if (character >= 0)
            expected[CharAt(cell)] = static_cast<uint8_t>(character);
        if (attribute >= 0)
            expected[CharAt(cell) + 1] = static_cast<uint8_t>(attribute);
    };

    // Typed at a click, in code page 437, moving right; the colours stay.
    Click(editor, {78, 20});
    EXPECT_EQ(app.docSaved, 1) << "a click changes nothing";
    Type("Hi!\xE9");  // the last one is e acute, U+00E9
    put({78, 20}, 'H', -1);
    put({79, 20}, 'i', -1);
    put({0, 21}, '!', -1);  // the next row after the last column
    put({1, 21}, 0x82, -1);
    EXPECT_EQ(Lump(), expected);
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_FALSE(IsGreyed(app.endoomMenu.menu, IDM_SAVE));

    // The directory window, on the entry, shows the new bytes at once.
    Click(editor, {0, 0});
    Type("T");
    put({0, 0}, 'T', -1);
    EXPECT_EQ(Lump(), expected);
    EXPECT_EQ(WindowText(GetDlgItem(app.dirWnd, IDC_DUMPAREA)).substr(0, 21),
              "00000000  54 7F DB 7F");
    Click(editor, {2, 21});

    // Backspace clears the cell before the caret and takes the caret there; Enter goes down a
    // row; a control character types nothing.
    Type("\b\r\x01");
    put({1, 21}, ' ', -1);
    EXPECT_EQ(Lump(), expected);
    Type("X");
    put({0, 22}, 'X', -1);
    EXPECT_EQ(Lump(), expected);

    // Shift and the arrows select a rectangle: Blink toggles it.
    Click(editor, {2, 6});
    PressKey(VK_RIGHT, false, true);
    PressKey(VK_RIGHT, false, true);
    PressKey(VK_DOWN, false, true);
    Command(IDM_BLINK);
    for (int row = 6; row <= 7; ++row)
        for (int column = 2; column <= 4; ++column)
            put({column, row}, -1, original[CharAt({column, row}) + 1] ^ 0x80);
    EXPECT_EQ(Lump(), expected);

    // A Shift+click makes the rectangle from the caret; the colour dialog shows the caret cell's
    // colours and OK gives the selected cells the chosen ones.
    Click(editor, {29, 9});
    Click(editor, {27, 8}, MK_SHIFT);  // attribute 0x46: brown on red
    Expect("Cell Colors", Inspect(
                              [](HWND dialog) {
                                  HWND sample = GetDlgItem(dialog, IDC_COLORSAMPLE);
                                  EXPECT_EQ(WindowText(sample), "Brown on Red") << "the caret's cell";
                                  SendMessageA(dialog, WM_COMMAND,
                                               MAKEWPARAM(IDC_TEXTCOLOR0 + 14, BN_CLICKED), 0);
                                  SendMessageA(dialog, WM_COMMAND,
                                               MAKEWPARAM(IDC_BACKCOLOR0 + 1, BN_CLICKED), 0);
                                  EXPECT_EQ(WindowText(sample), "Yellow on Blue");
                              },
                              IDOK));
    Command(IDM_COLOR);
    for (int row = 8; row <= 9; ++row)
        for (int column = 27; column <= 29; ++column)
            put({column, row}, -1, (original[CharAt({column, row}) + 1] & 0x80) | 0x1E);
    EXPECT_EQ(Lump(), expected);

    // Cancel changes nothing.
    Expect("Cell Colors", Press(IDCANCEL));
    Command(IDM_COLOR);
    EXPECT_EQ(Lump(), expected);

    // A drag selects from where the button went down; Del blanks the cells.
    Mouse(editor, WM_LBUTTONDOWN, {27, 18}, MK_LBUTTON);
    Mouse(editor, WM_MOUSEMOVE, {29, 18}, MK_LBUTTON);
    Mouse(editor, WM_MOUSEMOVE, {30, 18}, MK_LBUTTON);
    Mouse(editor, WM_LBUTTONUP, {30, 18}, 0);
    PressKey(VK_DELETE);
    for (int column = 27; column <= 30; ++column)
        put({column, 18}, ' ', -1);
    EXPECT_EQ(Lump(), expected);
    EXPECT_EQ(Shown().size(), 2u) << "only the two colour dialogs";

    // The screen shows the edits: "X" in light grey on black, the blue background of the
    // coloured cells.
    const Capture shot(editor);
    EXPECT_EQ(CellColours(shot, {0, 22}), (std::set<COLORREF>{kVga[7], kVga[0]}));
    EXPECT_EQ(CellColours(shot, {28, 8}).count(kVga[1]), 1u);

    const std::string saved = TestFolder() + "edited.wad";
    Expect("Save As", ChooseFile(saved));
    Command(IDM_SAVEAS);
    EXPECT_EQ(app.docSaved, 1);
    WadRecord reloaded = {};
    ASSERT_TRUE(FoskerLoadWadFile(saved.c_str(), &reloaded));
    ASSERT_EQ(reloaded.numEntries, app.currentWad->numEntries);
    int differing = 0;
    for (int i = 0; i < reloaded.numEntries; ++i) {
        const int32_t size = reloaded.entries[i].size;
        const uint8_t* data = reloaded.lumpData[i];
        if (i == index_) {
            EXPECT_EQ(std::vector<uint8_t>(data, data + size), expected);
        } else if (size != app.currentWad->entries[i].size ||
                   (size > 0 && std::memcmp(data, app.currentWad->lumpData[i], size) != 0)) {
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    PellamDeallocWad(&reloaded);
}

// Blinking cells show their character, then only their background, about twice a second while
// the window is shown; a minimised window runs no timer.
TEST_F(EndoomTest, BlinkingCellsBlinkByATimerOnlyWhileShown)
{
    std::vector<uint8_t> screen(kScreenBytes);
    for (size_t i = 0; i < screen.size(); i += 2) {
        screen[i] = ' ';
        screen[i + 1] = 0x07;
    }
    screen[CharAt({5, 3})] = 0xDB;
    screen[CharAt({5, 3}) + 1] = 0x9E;  // blinking yellow on blue
    HWND editor = OpenScreen(screen);
    ASSERT_NE(editor, nullptr);
    auto shows = [&](COLORREF colour) {
        return CellColours(Capture(editor), {5, 3}) == std::set<COLORREF>{colour};
    };
    ASSERT_TRUE(shows(kVga[14]) || shows(kVga[1]));
    EXPECT_TRUE(PumpUntil([&] { return shows(kVga[14]); }));
    EXPECT_TRUE(PumpUntil([&] { return shows(kVga[1]); })) << "hidden in the next phase";
    EXPECT_TRUE(PumpUntil([&] { return shows(kVga[14]); })) << "and shown again";
    EXPECT_EQ(CellColours(Capture(editor), {6, 3}), std::set<COLORREF>{kVga[0]});

    SendMessageA(editor, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_FALSE(KillTimer(editor, kBlinkTimer)) << "no timer while minimised";
    SendMessageA(editor, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_EQ(GetMenu(app.frameWnd), app.endoomMenu.menu);
    EXPECT_TRUE(PumpUntil([&] { return shows(kVga[1]); })) << "blinking again once restored";

    // Blink off again: no blinking cell, no timer, the character shown.
    Command(IDM_BLINK);  // the caret's cell, (0,0), blinks now
    Click(editor, {5, 3});
    Command(IDM_BLINK);
    Click(editor, {0, 0});
    Command(IDM_BLINK);
    EXPECT_EQ(Lump()[CharAt({5, 3}) + 1], 0x1E);
    EXPECT_EQ(Lump()[1], 0x07);
    EXPECT_FALSE(KillTimer(editor, kBlinkTimer));
    EXPECT_TRUE(shows(kVga[14]));

    // Ctrl+A selects the whole screen: every cell blinks.
    PressKey('A', true);
    Command(IDM_BLINK);
    const std::vector<uint8_t> lump = Lump();
    for (size_t i = 1; i < lump.size(); i += 2)
        ASSERT_EQ(lump[i], (i == CharAt({5, 3}) + 1 ? 0x1E : 0x07) | 0x80) << "cell " << i / 2;
    EXPECT_TRUE(PumpUntil([&] { return shows(kVga[1]); }));
}

// Smaller than the screen, the window scrolls, and the caret's cell is scrolled into view.
TEST_F(EndoomTest, ScrollsWhenSmallerThanTheScreen)
{
    HWND editor = OpenScreen(std::vector<uint8_t>(kScreenBytes, 0x20));
    ASSERT_NE(editor, nullptr);
    MINMAXINFO limits = {};
    SendMessageA(editor, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT outer;
    GetWindowRect(editor, &outer);
    EXPECT_LT(limits.ptMinTrackSize.x, (outer.right - outer.left) / 2);
    EXPECT_LT(limits.ptMinTrackSize.y, (outer.bottom - outer.top) / 2);

    MoveWindow(editor, 0, 0, 300, 200, TRUE);
    Pump();
    const LONG style = GetWindowLongA(editor, GWL_STYLE);
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
    EXPECT_EQ(GetScrollPos(editor, SB_HORZ), 0);

    auto caretInside = [&] {
        POINT caret;
        GetCaretPos(&caret);
        RECT client;
        GetClientRect(editor, &client);
        return caret.x >= 0 && caret.x + cell_.cx <= client.right && caret.y >= 0 &&
               caret.y < client.bottom;
    };
    PressKey(VK_END);
    for (int i = 0; i < kRows; ++i)
        PressKey(VK_DOWN);
    EXPECT_GT(GetScrollPos(editor, SB_HORZ), 0);
    EXPECT_GT(GetScrollPos(editor, SB_VERT), 0);
    EXPECT_TRUE(caretInside());
    Type("Z");
    EXPECT_EQ(Lump()[CharAt({79, 24})], 'Z') << "typed into the cell the caret shows";

    SendMessageA(editor, WM_HSCROLL, SB_TOP, 0);
    SendMessageA(editor, WM_VSCROLL, SB_TOP, 0);
    Pump();
    EXPECT_EQ(GetScrollPos(editor, SB_HORZ), 0);
    EXPECT_EQ(GetScrollPos(editor, SB_VERT), 0);

    MoveWindow(editor, 0, 0, outer.right - outer.left, outer.bottom - outer.top, TRUE);
    Pump();
    EXPECT_EQ(GetWindowLongA(editor, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0)
        << "no scroll bars at full size";
}

// Deleted, renamed or replaced by a lump of another size: the window shows why it shows no
// screen and takes no edits; renamed back, it shows the screen again. Close closes it.
TEST_F(EndoomTest, AfterItsEntryIsGoneItShowsAWarningAndTakesNoEdits)
{
    const struct {
        const char* label;
        std::function<void(const std::string& folder)> change;
        bool stillItsEntry;  // the entry is there, but no screen
    } cases[] = {
        {"deleted", [](const std::string&) { Command(IDM_DELETEENTRY); }, false},
        {"replaced by 10 bytes",
         [](const std::string& folder) {
             WriteFile(folder + "short.lmp", Bytes(10));
             Expect("Import Lump", ChooseFile(folder + "short.lmp"));
             Command(IDM_IMPORT);
         },
         true},
    };
    std::vector<uint8_t> screen(kScreenBytes);
    for (size_t i = 0; i < screen.size(); i += 2) {
        screen[i] = 'A' + i % 26;
        screen[i + 1] = 0x1F;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HWND editor = OpenScreen(screen);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(SendMessageA(editor, MSG_SHOWS_ENTRY, 0, 0), TRUE);
        EXPECT_TRUE(Capture(editor).Colours().count(kVga[1]));

        SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
        NotifyEntryList(0, LBN_SELCHANGE);
        c.change(TestFolder());
        EXPECT_EQ(SendMessageA(editor, MSG_SHOWS_ENTRY, 0, 0), c.stillItsEntry ? TRUE : FALSE);
        SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(editor), 0);
        Pump();
        // Nothing of the screen is left: the warning's black text on the window's face colour.
        EXPECT_EQ(Capture(editor).Colours(),
                  (std::set<COLORREF>{GetSysColor(COLOR_BTNFACE), RGB(0, 0, 0)}));

        const std::vector<uint8_t> before(app.currentWad->lumpData[0],
                                          app.currentWad->lumpData[0] + app.currentWad->entries[0].size);
        const uint8_t savedBefore = app.docSaved;
        TakeShown();
        Type("Q");
        Command(IDM_BLINK);
        Command(IDM_COLOR);
        PressKey(VK_DELETE);
        EXPECT_EQ(app.docSaved, savedBefore);
        EXPECT_EQ(std::vector<uint8_t>(app.currentWad->lumpData[0],
                                       app.currentWad->lumpData[0] + app.currentWad->entries[0].size),
                  before);
        EXPECT_TRUE(TakeShown().empty()) << "no dialog and no box";

        Expect("Save current wad before closing it?", Press(IDNO));
        Command(IDM_CLOSE);
        EXPECT_FALSE(IsWindow(editor)) << "Close closes the editor with the document";
        Restart();
    }
}

// Window > Close closes the editor, whether it shows its screen or only a warning.
// Two screens of one name: the editor keeps to its own through a rename, and when its own is
// deleted it says so and writes nothing into the other.
TEST_F(EndoomTest, TheEditorFollowsItsOwnEntryAndNeverANamesake)
{
    Start();
    const std::vector<uint8_t> own(kScreenBytes, 0x1F), namesake(kScreenBytes, 0x2E);
    OpenFixtureDocument({{"ENDOOM", own}, {"ENDOOM", namesake}, {"AFTER", {}}});
    index_ = 0;
    HWND editor = OpenByDoubleClick(0);
    ASSERT_NE(editor, nullptr);
    const auto typeInto = [&](const char* text) {
        SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(editor), 0);
        Pump();
        Type(text);
    };

    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    NotifyEntryList(0, LBN_SELCHANGE);
    Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "ENDOLD", IDOK));
    Command(IDM_RENAMEENTRY);
    EXPECT_EQ(SendMessageA(editor, MSG_SHOWS_ENTRY, 0, 0), TRUE);
    // Its caption and its line in the Window menu take the new name, not the namesake's.
    EXPECT_EQ(WindowText(editor), "ENDOLD");
    char listed[32] = "";
    GetMenuStringA(app.dirMenu.windowPopup, IDM_FIRSTCHILD + 1, listed, sizeof listed,
                   MF_BYCOMMAND);
    EXPECT_EQ(std::string(listed), "&2 ENDOLD");
    typeInto("Q");
    EXPECT_EQ(Lump()[0], 'Q') << "typed into its own entry under its new name";
    index_ = 1;
    EXPECT_EQ(Lump(), namesake);

    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    NotifyEntryList(0, LBN_SELCHANGE);
    Command(IDM_DELETEENTRY);
    ASSERT_EQ(app.currentWad->numEntries, 2);
    EXPECT_EQ(SendMessageA(editor, MSG_SHOWS_ENTRY, 0, 0), FALSE) << "not the namesake now at 0";
    TakeShown();
    typeInto("Z");
    index_ = 0;
    EXPECT_EQ(Lump(), namesake);
    EXPECT_EQ(Capture(editor).Colours(),
              (std::set<COLORREF>{GetSysColor(COLOR_BTNFACE), RGB(0, 0, 0)}));
    EXPECT_TRUE(TakeShown().empty()) << "no box";
}

TEST_F(EndoomTest, WindowCloseClosesTheEditor)
{
    for (bool entryGone : {false, true}) {
        SCOPED_TRACE(entryGone ? "entry deleted" : "entry there");
        HWND editor = OpenScreen(std::vector<uint8_t>(kScreenBytes, 0x20));
        ASSERT_NE(editor, nullptr);
        if (entryGone) {
            SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
            NotifyEntryList(0, LBN_SELCHANGE);
            Command(IDM_DELETEENTRY);
            SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(editor), 0);
            Pump();
        }
        Command(IDM_CLOSEWINDOW);
        EXPECT_FALSE(IsWindow(editor));
        EXPECT_TRUE(IsWindow(app.dirWnd)) << "the document stays open";
        Restart();
    }
}

}  // namespace

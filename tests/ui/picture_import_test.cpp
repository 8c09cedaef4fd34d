// Pictures in: Import Picture and Offsets from the directory and the texture window, the kinds an
// image becomes, Export Picture's indexed PNG read back into the entry, the origin's cross,
// Ctrl+arrow keys, and the texture window's scrolling.
#include <algorithm>
#include <cstdio>
#include <string>

#include "lumps.h"
#include "pellam.h"
#include "resource.h"
#include "tests/libs/image_fixtures.h"
#include "tests/libs/lumps_fixtures.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "texture/texture_window.h"
#include "ui/chosen_iwad.h"

using namespace ui;
using lumptest::Column;
using lumptest::Picture;

namespace {

using Bytes = std::vector<uint8_t>;

// Colour c is (c, 255 - c, c / 2): no two alike, so each index is found again from its colour.
Bytes PatternPalette()
{
    Bytes palette(768);
    for (int c = 0; c < 256; ++c) {
        palette[3 * c] = static_cast<uint8_t>(c);
        palette[3 * c + 1] = static_cast<uint8_t>(255 - c);
        palette[3 * c + 2] = static_cast<uint8_t>(c / 2);
    }
    return palette;
}

// Colour index of the pattern palette, as the screen shows it.
COLORREF PatternColour(int index)
{
    return RGB(index, 255 - index, index / 2);
}

LumpsPalette AsPalette(const Bytes& bytes)
{
    LumpsPalette palette;
    std::copy(bytes.begin(), bytes.begin() + 768, palette.begin());
    return palette;
}

// A width x height patch, every column one post of colour + its column number.
Bytes SolidPatch(int width, int height, int colour, int left = 0, int top = 0)
{
    std::vector<Column> columns;
    for (int x = 0; x < width; ++x)
        columns.push_back(
            {{0, Bytes(static_cast<size_t>(height), static_cast<uint8_t>(colour + x))}});
    return Picture(width, height, left, top, columns);
}

int Index(const char* name)
{
    return PellamGetEntryIndex(app.currentWad, name);
}

Bytes EntryBytes(const char* name)
{
    const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, Index(name));
    return Bytes(bytes.data, bytes.data + bytes.size);
}

int16_t Read16(const Bytes& b, size_t at)
{
    return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

int32_t Read32(const Bytes& b, size_t at)
{
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

// A picture lump read here as the game reads one of up to 254 rows: each post's top from the
// column's top. Pixels hold the index, -1 where no post is.
struct HandDecoded {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<int> pixels;
};

HandDecoded DecodeByHand(const Bytes& lump)
{
    HandDecoded d{Read16(lump, 0), Read16(lump, 2), Read16(lump, 4), Read16(lump, 6), {}};
    d.pixels.assign(static_cast<size_t>(d.width) * d.height, -1);
    for (int x = 0; x < d.width; ++x)
        for (size_t at = static_cast<size_t>(Read32(lump, 8 + 4 * x)); lump[at] != 0xFF;
             at += lump[at + 1] + 4)
            for (int k = 0; k < lump[at + 1]; ++k)
                d.pixels[static_cast<size_t>(lump[at] + k) * d.width + x] = lump[at + 3 + k];
    return d;
}

HWND List()
{
    return GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
}

void SelectEntries(const std::vector<int>& items)
{
    SendMessageA(List(), LB_SETSEL, FALSE, -1);
    for (int item : items)
        SendMessageA(List(), LB_SETSEL, TRUE, item);
}

HWND ActiveChild()
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

std::string InfoLine(HWND window)
{
    return WindowText(GetDlgItem(window, IDC_TEXTUREINFO));
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Import Picture with that file chosen in its dialog.
void ImportFile(const std::string& path)
{
    Expect("Import Picture", ChooseFile(path));
    Command(IDM_IMPORTPICTURE);
}

// The Offsets dialog answered: that mode's button checked, X and Y typed, OK pressed.
void AnswerOffsets(int modeButton, const char* x, const char* y)
{
    Expect("Offsets", Inspect(
                          [=](HWND dialog) {
                              CheckRadioButton(dialog, IDC_OFFSETABSOLUTE, IDC_OFFSETWEAPON,
                                               modeButton);
                              SendMessageA(GetDlgItem(dialog, modeButton), BM_CLICK, 0, 0);
                              SetDlgItemTextA(dialog, IDC_OFFSETX, x);
                              SetDlgItemTextA(dialog, IDC_OFFSETY, y);
                          },
                          IDOK));
}

struct Offsets {
    int left, top;
    bool operator==(const Offsets& o) const { return left == o.left && top == o.top; }
};

void PrintTo(const Offsets& o, std::ostream* out)
{
    *out << "(" << o.left << ", " << o.top << ")";
}

Offsets OffsetsOf(const char* name)
{
    const Bytes lump = EntryBytes(name);
    return {Read16(lump, 4), Read16(lump, 6)};
}

class PictureImportTest : public UiTest {};

// The document of the import cases: a picture, a flat between F_START and F_END with an empty
// entry beside it, a raw screen, and a lump of no kind.
std::vector<FixtureEntry> KindsDocument()
{
    return {{"PLAYPAL", PatternPalette()},
            {"PIC", SolidPatch(4, 4, 10, 7, 9)},
            {"SCREEN", Bytes(64000, 3)},
            {"F_START", {}},
            {"FLAT", Bytes(4096, 5)},
            {"EMPTY", {}},
            {"F_END", {}},
            {"DATA", {1, 2, 3}}};
}

// Each entry takes the image in its own kind, written as the library writes that kind from the
// same file with the document's palette; the directory window's panel shows the new size.
TEST_F(PictureImportTest, AnImageBecomesTheKindOfTheEntryItGoesInto)
{
    Start();
    const LumpsPalette palette = AsPalette(PatternPalette());
    auto indexed = [](int width, int height, uint8_t first) {
        Bytes indices(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<uint8_t>(first + i % 200);
        return imagetest::PalettedPng(width, height, PatternPalette(), {}, indices);
    };
    const struct {
        const char* entry;
        Bytes file;
        LumpsPictureKind kind;
    } cases[] = {
        {"PIC", indexed(3, 5, 1), LumpsPictureKind::picture},
        {"DATA", indexed(2, 2, 7), LumpsPictureKind::picture},
        {"SCREEN", indexed(320, 200, 2), LumpsPictureKind::rawScreen},
        {"FLAT", indexed(64, 128, 4), LumpsPictureKind::flat},
        {"EMPTY", indexed(64, 64, 9), LumpsPictureKind::flat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        OpenFixtureDocument(KindsDocument());
        const std::string path = TestFolder() + "image.png";
        WriteFile(path, c.file);
        const Bytes before = EntryBytes(c.entry);
        Bytes expected;
        ASSERT_EQ(LumpsImportImage(c.file.data(), c.file.size(), c.kind, palette,
                                   {before.data(), before.size()}, &expected)
                      .status,
                  LumpsStatus::ok);
        NotifyEntryList(Index(c.entry), LBN_SELCHANGE);
        ImportFile(path);
        EXPECT_EQ(EntryBytes(c.entry), expected);
        EXPECT_EQ(app.docSaved, 0);
        EXPECT_TRUE(Contains(WindowText(GetDlgItem(app.dirWnd, IDC_INFOLINE)),
                             std::to_string(expected.size())));
    }
}

// A document without PLAYPAL converts through the chosen IWAD's palette 0.
TEST_F(PictureImportTest, WithoutPlaypalTheIwadsPaletteConverts)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    Start();
    std::snprintf(app.iwadSlots[0].path, kPathSize, "%s", freedoom.c_str());
    app.iwadIndex = 0;
    app.useIwad = 1;
    std::vector<FixtureEntry> entries = KindsDocument();
    entries.erase(entries.begin());
    OpenFixtureDocument(entries);
    // Colour 200 of the IWAD's palette, twice: the first index that holds it.
    const LumpsBytes playpal =
        LumpsEntryBytes(*ChosenIwad(), PellamGetEntryIndex(ChosenIwad(), "PLAYPAL"));
    ASSERT_GE(playpal.size, 768u);
    const uint8_t* c = playpal.data + 3 * 200;
    Bytes rgba;
    for (int i = 0; i < 2; ++i)
        rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
    int first = 0;
    while (!std::equal(c, c + 3, playpal.data + 3 * first))
        ++first;
    const std::string path = TestFolder() + "iwad.png";
    WriteFile(path, imagetest::RgbaPng(1, 2, rgba));
    NotifyEntryList(Index("PIC"), LBN_SELCHANGE);
    ImportFile(path);
    EXPECT_EQ(DecodeByHand(EntryBytes("PIC")).pixels, (std::vector<int>{first, first}));
}

// Colours and transparency from an RGBA file with grAb, read back from the lump by hand: exact
// colours take their index, a near one the nearest, alpha under 128 leaves no pixel; a file
// without grAb keeps the picture's offsets.
TEST_F(PictureImportTest, AnRgbaImageMapsToThePaletteAndKeepsItsOffsets)
{
    Start();
    OpenFixtureDocument(KindsDocument());
    const Bytes palette = PatternPalette();
    auto rgba = [&](int index, int alpha) {
        return Bytes{palette[3 * index], palette[3 * index + 1], palette[3 * index + 2],
                     static_cast<uint8_t>(alpha)};
    };
    Bytes pixels;
    for (const Bytes& p : {rgba(10, 255), rgba(20, 127), Bytes{40, 215, 22, 255}, rgba(30, 128)})
        pixels.insert(pixels.end(), p.begin(), p.end());
    const imagetest::Chunk grab = imagetest::Offsets(-5, 300);
    const std::string withGrab = TestFolder() + "grab.png";
    const std::string without = TestFolder() + "plain.png";
    WriteFile(withGrab, imagetest::RgbaPng(2, 2, pixels, &grab));
    WriteFile(without, imagetest::RgbaPng(2, 2, pixels));

    NotifyEntryList(Index("PIC"), LBN_SELCHANGE);
    ImportFile(without);
    HandDecoded lump = DecodeByHand(EntryBytes("PIC"));
    EXPECT_EQ(lump.width, 2);
    EXPECT_EQ(lump.height, 2);
    EXPECT_EQ(Offsets({lump.left, lump.top}), Offsets({7, 9})) << "the entry's own";
    EXPECT_EQ(lump.pixels, (std::vector<int>{10, -1, 40, 30}));
    ImportFile(withGrab);
    lump = DecodeByHand(EntryBytes("PIC"));
    EXPECT_EQ(Offsets({lump.left, lump.top}), Offsets({-5, 300}));
    EXPECT_TRUE(Shown().size() == 2) << "two file dialogs, no box";
}

// What cannot be imported is one box that says why, and the entry keeps its bytes.
TEST_F(PictureImportTest, RefusalsSayWhyAndChangeNothing)
{
    const Bytes small = imagetest::PalettedPng(10, 10, PatternPalette(), {}, Bytes(100, 1));
    const struct {
        const char* label;
        const char* entry;  // null: two selected
        Bytes file;         // empty: no file dialog
        const char* why;    // a part of the box's text
        bool withPalette;
    } cases[] = {
        {"not an image", "PIC", {'h', 'e', 'l', 'l', 'o'}, "not an image", true},
        {"a flat of another size", "FLAT", small, "64x64", true},
        {"a flat between markers", "EMPTY", small, "64x64", true},
        {"a screen of another size", "SCREEN", small, "320x200", true},
        {"too large", "PIC", imagetest::GifHeader(5000, 20), "4,096", true},
        {"two entries", nullptr, {},
         "Unable to import. Select one entry to import the picture into.", true},
        {"no palette", "PIC", {}, "No palette to convert with", false},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<FixtureEntry> entries = KindsDocument();
        if (!c.withPalette)
            entries.erase(entries.begin());
        OpenFixtureDocument(entries);
        if (c.entry != nullptr)
            NotifyEntryList(Index(c.entry), LBN_SELCHANGE);
        else
            SelectEntries({1, 2});
        const char* entry = c.entry != nullptr ? c.entry : "PIC";
        const Bytes before = EntryBytes(entry);
        const std::string path = TestFolder() + "bad.png";
        if (!c.file.empty()) {
            WriteFile(path, c.file);
            Expect("Import Picture", ChooseFile(path));
        }
        Expect("Tarvok", Press(IDOK));  // every box of the program has this caption
        TakeShown();
        Command(IDM_IMPORTPICTURE);
        const std::vector<ShownWindow> shown = TakeShown();
        ASSERT_FALSE(shown.empty());
        const std::string& text = shown.back().text;
        EXPECT_TRUE(Contains(text, c.why)) << text;
        if (!c.file.empty()) {
            EXPECT_TRUE(Contains(text, "Unable to import " + path + "\n")) << text;
        }
        EXPECT_EQ(shown.back().icon, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(EntryBytes(entry), before);
        EXPECT_EQ(app.docSaved, 1);
    }
}

// Offsets... on several selected entries: each picture takes the mode's offsets from its own
// size or offsets, other entries keep their bytes, and a picture that would leave the range is
// named in one box while the others change.
TEST_F(PictureImportTest, OffsetsSetEverySelectedPictureByModeAndPreset)
{
    const std::vector<FixtureEntry> document = {{"PLAYPAL", PatternPalette()},
                                                {"A", SolidPatch(10, 20, 1, 3, 4)},
                                                {"B", SolidPatch(7, 9, 1, -2, 5)},
                                                {"F_START", {}},
                                                {"FLAT", Bytes(4096, 5)},
                                                {"F_END", {}}};
    const struct {
        const char* label;
        int button;
        const char* x;
        const char* y;
        Offsets a, b;
        const char* box;  // the box's text, or null for none
    } cases[] = {
        {"absolute", IDC_OFFSETABSOLUTE, "12", "-7", {12, -7}, {12, -7}, nullptr},
        {"relative", IDC_OFFSETRELATIVE, "3", "-2", {6, 2}, {1, 3}, nullptr},
        {"monster", IDC_OFFSETMONSTER, "", "", {5, 16}, {3, 5}, nullptr},
        {"projectile", IDC_OFFSETPROJECTILE, "", "", {5, 10}, {3, 4}, nullptr},
        {"weapon", IDC_OFFSETWEAPON, "", "", {-155, -148}, {-157, -159}, nullptr},
        {"relative past the range", IDC_OFFSETRELATIVE, "4095", "0", {3, 4}, {4093, 5},
         "These pictures keep their offsets:\nA: A picture's offsets are -4,095 to 4,095; these "
         "would be 4,098, 4."},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OpenFixtureDocument(document);
        const Bytes flat = EntryBytes("FLAT");
        SelectEntries({Index("A"), Index("B"), Index("FLAT")});
        AnswerOffsets(c.button, c.x, c.y);
        if (c.box != nullptr)
            Expect(c.box, Press(IDOK));
        Command(IDM_OFFSETS);
        EXPECT_EQ(OffsetsOf("A"), c.a);
        EXPECT_EQ(OffsetsOf("B"), c.b);
        EXPECT_EQ(EntryBytes("FLAT"), flat);
        EXPECT_EQ(app.docSaved, 0);
    }

    // The dialog starts on the first picture's offsets. A number that is none, or outside the
    // range, is refused inside the dialog, which stays open; Cancel then changes nothing.
    OpenFixtureDocument(document);
    SelectEntries({Index("A")});
    Expect("Offsets", Inspect(
                          [](HWND dialog) {
                              // The first picture's offsets; Relative from 0, 0.
                              auto numbers = [&] {
                                  return WindowText(GetDlgItem(dialog, IDC_OFFSETX)) + "," +
                                         WindowText(GetDlgItem(dialog, IDC_OFFSETY));
                              };
                              EXPECT_EQ(numbers(), "3,4");
                              SendDlgItemMessageA(dialog, IDC_OFFSETRELATIVE, BM_CLICK, 0, 0);
                              EXPECT_EQ(numbers(), "0,0");
                              SendDlgItemMessageA(dialog, IDC_OFFSETMONSTER, BM_CLICK, 0, 0);
                              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_OFFSETX)));
                              SendDlgItemMessageA(dialog, IDC_OFFSETABSOLUTE, BM_CLICK, 0, 0);
                              EXPECT_EQ(numbers(), "3,4");
                              for (const char* x : {"12a", "4096", "", "99999999999999999999"}) {
                                  Expect("X and Y are whole numbers from -4,095 to 4,095.",
                                         Press(IDOK));
                                  SetDlgItemTextA(dialog, IDC_OFFSETX, x);
                                  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
                                  EXPECT_TRUE(IsWindowVisible(dialog)) << x;
                              }
                          },
                          IDCANCEL));
    Command(IDM_OFFSETS);
    EXPECT_EQ(OffsetsOf("A"), Offsets({3, 4}));
    EXPECT_EQ(app.docSaved, 1);

    // Without a picture among the selected entries, the dialog does not open.
    OpenFixtureDocument(document);
    SelectEntries({Index("FLAT")});
    Expect("Unable to change offsets. Select at least one picture.", Press(IDOK));
    Command(IDM_OFFSETS);
    EXPECT_EQ(app.docSaved, 1);

    // Hundreds refused: the box names the first ten and counts the others (a box too tall for
    // the screen shows no text under Wine); the one in range still moves.
    std::vector<FixtureEntry> many = {{"PLAYPAL", PatternPalette()}, {"FREE", SolidPatch(2, 2, 1)}};
    std::vector<int> all = {1};
    for (int i = 0; i < 300; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "P%03d", i);
        many.push_back({name, SolidPatch(2, 2, 1, 4000, 0)});
        all.push_back(i + 2);
    }
    OpenFixtureDocument(many);
    SelectEntries(all);
    AnswerOffsets(IDC_OFFSETRELATIVE, "100", "0");
    std::string refused = "These pictures keep their offsets:";
    for (int i = 0; i < 10; ++i) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "\nP%03d: A picture's offsets are -4,095 to 4,095; these would be 4,100, 0.",
                      i);
        refused += line;
    }
    Expect(refused + "\nand 290 more.", Press(IDOK));
    Command(IDM_OFFSETS);
    EXPECT_EQ(OffsetsOf("FREE"), Offsets({100, 0}));
    EXPECT_EQ(OffsetsOf("P299"), Offsets({4000, 0}));
}

// The Weapon preset puts Freedoom's chaingun where its own offsets put it: nothing changes.
TEST_F(PictureImportTest, WeaponPresetMatchesFreedoomsChaingun)
{
    const std::string path = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(path.empty());
    Start(path.c_str());
    const Bytes before = EntryBytes("CHGGA0");
    ASSERT_GT(before.size(), 8u);
    EXPECT_EQ(OffsetsOf("CHGGA0"),
              Offsets({Read16(before, 0) / 2 - 160, Read16(before, 2) - 168}));
    NotifyEntryList(Index("CHGGA0"), LBN_SELCHANGE);
    AnswerOffsets(IDC_OFFSETWEAPON, "", "");
    Command(IDM_OFFSETS);
    EXPECT_EQ(EntryBytes("CHGGA0"), before);
    EXPECT_EQ(app.docSaved, 1) << "offsets that are already there change nothing";
}

// The picture's area of a texture window without a list: below the info line, 10 pixels in.
RECT PictureArea(HWND window)
{
    RECT info, client;
    GetWindowRect(GetDlgItem(window, IDC_TEXTUREINFO), &info);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&info), 2);
    GetClientRect(window, &client);
    return {10, info.bottom + 10, client.right - 10, client.bottom - 10};
}

COLORREF PixelAt(HWND window, int x, int y)
{
    UpdateWindow(window);
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

// In the texture window: Ctrl+arrow keys move the origin (Shift by 8), which a cross of inverted
// lines through the picture's area marks; Offsets and Import Picture act on the picture shown, and
// are greyed where they do not apply.
TEST_F(PictureImportTest, TextureWindowMovesOffsetsAndImportsIntoThePictureShown)
{
    Start();
    std::vector<FixtureEntry> entries = KindsDocument();
    entries.push_back({"TEXTURE1", lumptest::TextureLump({{"WALL", 8, 8, {{0, 0, 0}}}})});
    entries.push_back({"PNAMES", lumptest::PatchNamesLump({"PIC"})});
    OpenFixtureDocument(entries);
    DoubleClickEntry(Index("PIC"));
    HWND window = ActiveChild();
    ASSERT_EQ(ShownZoom(window), 8);
    EXPECT_TRUE(Contains(InfoLine(window), "offsets 7, 9")) << InfoLine(window);
    const struct {
        WORD key;
        bool shift;
        Offsets after;
    } keys[] = {{VK_LEFT, false, {6, 9}}, {VK_LEFT, true, {-2, 9}}, {VK_DOWN, true, {-2, 17}},
                {VK_RIGHT, false, {-1, 17}}, {VK_UP, false, {-1, 16}}};
    for (const auto& k : keys) {
        PressKey(k.key, true, k.shift);
        EXPECT_EQ(OffsetsOf("PIC"), k.after) << "key " << k.key;
    }
    EXPECT_TRUE(Contains(InfoLine(window), "offsets -1, 16")) << InfoLine(window);

    // The cross: origin (2, 1) of the 4x4 picture at 8x, a column and a row inverted.
    AnswerOffsets(IDC_OFFSETABSOLUTE, "2", "1");
    PressKey('O', true, true);
    EXPECT_EQ(OffsetsOf("PIC"), Offsets({2, 1}));
    const RECT area = PictureArea(window);
    const int left = area.left + (area.right - area.left - 32) / 2;
    const int top = area.top + (area.bottom - area.top - 32) / 2;
    auto inverted = [](COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c),
                                                255 - GetBValue(c)); };
    EXPECT_EQ(PixelAt(window, left + 16, top + 28), inverted(PatternColour(12))) << "the column";
    EXPECT_EQ(PixelAt(window, left + 17, top + 28), PatternColour(12));
    EXPECT_EQ(PixelAt(window, left + 28, top + 8), inverted(PatternColour(13))) << "the row";
    EXPECT_EQ(PixelAt(window, left + 28, top + 9), PatternColour(13));
    // Beside the picture the lines cross the white of the area, black.
    EXPECT_EQ(PixelAt(window, left + 16, top - 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(window, left + 17, top - 5), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(window, left + 40, top + 8), RGB(0, 0, 0));

    // Import Picture (Ctrl+Shift+I) into the picture shown: drawn anew at the zoom that fits.
    const std::string file = TestFolder() + "wide.png";
    WriteFile(file, imagetest::PalettedPng(40, 6, PatternPalette(), {}, Bytes(240, 77)));
    Expect("Import Picture", ChooseFile(file));
    PressKey('I', true, true);
    EXPECT_TRUE(Contains(InfoLine(window), "PIC  40 x 6  offsets 2, 1")) << InfoLine(window);
    EXPECT_EQ(DecodeByHand(EntryBytes("PIC")).pixels, std::vector<int>(240, 77));

    // A flat takes an image but has no offsets; a texture list takes neither.
    DoubleClickEntry(Index("FLAT"));
    EXPECT_FALSE(IsGreyed(app.texMenu.menu, IDM_IMPORTPICTURE));
    EXPECT_TRUE(IsGreyed(app.texMenu.menu, IDM_OFFSETS));
    DoubleClickEntry(Index("TEXTURE1"));
    EXPECT_TRUE(IsGreyed(app.texMenu.menu, IDM_IMPORTPICTURE));
    EXPECT_TRUE(IsGreyed(app.texMenu.menu, IDM_OFFSETS));
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    Pump();
    EXPECT_FALSE(IsGreyed(app.texMenu.menu, IDM_OFFSETS));
}

// A picture between flat markers takes an image as a flat; Undo and Redo show it as what its
// bytes are again: the picture, then the flat, and Offsets follows.
TEST_F(PictureImportTest, TextureWindowShowsTheKindItsEntryTakesThroughUndoAndRedo)
{
    Start();
    OpenFixtureDocument({{"PLAYPAL", PatternPalette()},
                         {"F_START", {}},
                         {"PATCH", SolidPatch(4, 4, 10, 7, 9)},
                         {"F_END", {}}});
    DoubleClickEntry(Index("PATCH"));
    HWND window = ActiveChild();
    const std::string file = TestFolder() + "flat.png";
    WriteFile(file, imagetest::PalettedPng(64, 64, PatternPalette(), {}, Bytes(4096, 33)));
    Expect("Import Picture", ChooseFile(file));
    PressKey('I', true, true);
    ASSERT_EQ(EntryBytes("PATCH"), Bytes(4096, 33));
    const struct {
        const char* label;
        WORD key;
        const char* info;  // how the info line starts
        bool offsets;      // whether Offsets is there
    } steps[] = {
        {"Undo", 'Z', "PATCH  4 x 4  offsets 7, 9  ", true},
        {"Redo", 'Y', "PATCH  64 x 64  offsets 0, 0  ", false},
    };
    for (const auto& step : steps) {
        PressKey(step.key, true);
        const std::string info = InfoLine(window);
        EXPECT_EQ(info.rfind(step.info, 0), 0u) << step.label << ": " << info;
        EXPECT_FALSE(Contains(info, "damaged")) << step.label << ": " << info;
        EXPECT_EQ(IsGreyed(app.texMenu.menu, IDM_OFFSETS), !step.offsets) << step.label;
    }
}

// A zoomed picture larger than its area gets scroll bars; a page, a drag and the thumb move it,
// and it stays in range; back at a zoom that fits, the bars go.
TEST_F(PictureImportTest, TextureWindowScrollsAZoomedPicture)
{
    Start();
    // Column x of the screen has colour x (mod 256), row y of column 0 colour y.
    Bytes screen(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            screen[static_cast<size_t>(y) * 320 + x] = static_cast<uint8_t>(x == 0 ? y : x);
    OpenFixtureDocument({{"PLAYPAL", PatternPalette()}, {"SCREEN", screen}});
    DoubleClickEntry(Index("SCREEN"));
    HWND window = ActiveChild();
    ASSERT_EQ(ShownZoom(window), 1);
    auto bars = [&] { return GetWindowLongA(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    EXPECT_EQ(bars(), 0);
    for (int i = 0; i < 3; ++i)
        PressKey(VK_ADD);
    ASSERT_EQ(ShownZoom(window), 4);
    EXPECT_EQ(bars(), WS_HSCROLL | WS_VSCROLL);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, SB_HORZ, &info);
    const RECT area = PictureArea(window);
    EXPECT_EQ(info.nMax, 320 * 4 - 1);
    EXPECT_EQ(static_cast<int>(info.nPage), area.right - area.left);

    // Everything to the left: column 0 at the area's left edge, then a page on.
    SendMessageA(window, WM_HSCROLL, SB_LEFT, 0);
    SendMessageA(window, WM_VSCROLL, SB_LEFT, 0);
    EXPECT_EQ(PixelAt(window, area.left, area.top + 8), PatternColour(2)) << "column 0, row 2";
    SendMessageA(window, WM_HSCROLL, SB_PAGERIGHT, 0);
    GetScrollInfo(window, SB_HORZ, &info);
    EXPECT_EQ(info.nPos, static_cast<int>(info.nPage));
    EXPECT_EQ(PixelAt(window, area.left + 2, area.top + 2),
              PatternColour(((info.nPos + 2) / 4) & 255));

    // A drag 40 pixels to the right and 12 down moves the picture with the pointer.
    const int x = area.left + 100, y = area.top + 100;
    const int before = info.nPos;
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, y + 12));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y + 12));
    GetScrollInfo(window, SB_HORZ, &info);
    EXPECT_EQ(info.nPos, before - 40);
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    GetScrollInfo(window, SB_HORZ, &info);
    EXPECT_GE(info.nPos, 0);
    SendMessageA(window, WM_HSCROLL, SB_RIGHT, 0);
    GetScrollInfo(window, SB_HORZ, &info);
    EXPECT_EQ(info.nPos, 320 * 4 - static_cast<int>(info.nPage)) << "no further than the end";
    EXPECT_EQ(PixelAt(window, area.right - 1, area.top + 2), PatternColour(319 & 255));

    for (int i = 0; i < 3; ++i)
        PressKey(VK_SUBTRACT);
    EXPECT_EQ(bars(), 0);
}

// The same picture: size, offsets, mask, and the pixels where the mask is set.
bool SamePicture(const LumpsImage& a, const LumpsImage& b)
{
    if (a.width != b.width || a.height != b.height || a.leftOffset != b.leftOffset ||
        a.topOffset != b.topOffset || a.mask != b.mask || a.pixels.size() != b.pixels.size())
        return false;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.mask[i] != 0 && a.pixels[i] != b.pixels[i])
            return false;
    return true;
}

// Real data: pictures of freedoom2.wad (sprites with clear pixels, wall patches, TITLEPIC) and a
// flat, exported by Export Picture as an indexed PNG and imported back into the same entry, give
// the same pixels and offsets; a second round trip gives the bytes of the first, a picture that
// this program wrote; the flat comes back byte for byte.
TEST_F(PictureImportTest, FreedoomPicturesComeBackThroughTheirExportedPng)
{
    const std::string wadPath = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(wadPath.empty());
    Start(wadPath.c_str());
    const WadRecord& wad = *app.currentWad;
    std::vector<int> entries = {Index("TITLEPIC"), Index("STBAR"), Index("FLOOR0_1")};
    const std::vector<LumpsType> types = LumpsTypeDirectory(wad);
    for (const char* marker : {"S_START", "P1_START"})
        for (int i = Index(marker) + 1, taken = 0; taken < 3 && i < wad.numEntries; ++i)
            if (types[static_cast<size_t>(i)] == LumpsType::picture && ++taken)
                entries.push_back(i);
    ASSERT_EQ(entries.size(), 9u);
    const std::string file = TestFolder() + "round.png";
    auto roundTrip = [&](HWND window) {
        std::vector<uint8_t> png;
        EXPECT_TRUE(ShownPicturePng(window, &png));
        WriteFile(file, png);
        ImportFile(file);
    };
    for (int entry : entries) {
        ASSERT_GE(entry, 0);
        const std::string name = std::string(wad.entries[entry].name, 8).c_str();
        SCOPED_TRACE(name);
        const bool flat = types[static_cast<size_t>(entry)] == LumpsType::flat;
        const LumpsBytes original = LumpsEntryBytes(wad, entry);
        const Bytes before(original.data, original.data + original.size);
        LumpsImage was, is;
        if (flat)
            LumpsDecodeFlat(before.data(), before.size(), &was);
        else
            LumpsDecodePicture(before.data(), before.size(), &was);
        DoubleClickEntry(entry);
        HWND window = ActiveChild();
        roundTrip(window);
        const Bytes first = EntryBytes(name.c_str());
        if (flat) {
            EXPECT_EQ(first, before);
        } else {
            LumpsDecodePicture(first.data(), first.size(), &is);
            EXPECT_TRUE(SamePicture(was, is));
        }
        roundTrip(window);
        EXPECT_EQ(EntryBytes(name.c_str()), first);
        SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    }
}

}  // namespace

// Pictures in: Import Picture and Offsets from the directory and the texture window, the kinds an
// image becomes, Export Picture's indexed PNG read back into the entry, the origin's cross,
// Ctrl+arrow keys, and the texture window's scrolling.
#include <algorithm>
#include <string>

#include "lumps.h"
#include "pellam.h"
#include "resource.h"
#include "tests/libs/image_fixtures.h"
#include "tests/libs/lumps_fixtures.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "texture/texture_window.h"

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
        columns.push_back({{0, Bytes(static_cast<size_t>(height), static_cast<uint8_t>(colour + x))}});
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

}  // namespace

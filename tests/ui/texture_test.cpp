// The texture window: pictures, flats and TEXTURE1 of Freedoom opened by double-click and checked
// against the lump bytes through their exported PNG files; the palette sources; the texture
// list's edit commands saved and read back; damaged input; zoom, layout and menus; following the
// document's changes.
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/frame_window.h"
#include "fosker.h"
#include "lumps.h"
#include "pellam.h"
#include "resource.h"
#include "tests/libs/lumps_fixtures.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "texture/texture_window.h"
#include "ui/chosen_iwad.h"
#include "ui/document.h"
#include "ui/menus.h"

using namespace ui;
using lumptest::Column;
using lumptest::PatchNamesLump;
using lumptest::Picture;
using lumptest::TextureLump;

namespace {

// An RGBA image, as a PNG file holds it.
struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool operator==(const Rgba& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    bool operator!=(const Rgba& other) const { return !(*this == other); }
    // Red, green, blue, alpha of one pixel.
    std::vector<int> At(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// A failure names the size, not every byte.
void PrintTo(const Rgba& image, std::ostream* out)
{
    *out << image.width << " x " << image.height << " image";
}

Rgba DecodePng(const std::vector<uint8_t>& file)
{
    Rgba image;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()),
                                            &image.width, &image.height, &channels, 4);
    if (pixels != nullptr) {
        image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 4);
        stbi_image_free(pixels);
    }
    // A clear pixel's colour is the one of the palette's transparent index: it does not count.
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        if (image.pixels[i + 3] == 0)
            std::fill_n(&image.pixels[i], 4, 0);
    return image;
}

// The picture that Export Picture would write for the window, read back.
Rgba ShownPicture(HWND window)
{
    std::vector<uint8_t> file;
    return ShownPicturePng(window, &file) ? DecodePng(file) : Rgba{};
}

// An indexed image through a palette, worked out here: alpha 0 (and black) where no pixel is.
Rgba ThroughPalette(int width, int height, const std::vector<uint8_t>& indices,
                    const std::vector<uint8_t>& mask, const uint8_t* palette)
{
    Rgba image{width, height, std::vector<uint8_t>(indices.size() * 4, 0)};
    for (size_t i = 0; i < indices.size(); ++i) {
        if (mask[i] == 0)
            continue;
        std::copy(palette + 3 * indices[i], palette + 3 * indices[i] + 3, &image.pixels[4 * i]);
        image.pixels[4 * i + 3] = 255;
    }
    return image;
}

int32_t Read32(const uint8_t* p)
{
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int16_t Read16(const uint8_t* p)
{
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

std::string NameAt(const uint8_t* p)
{
    std::string name(reinterpret_cast<const char*>(p), 8);
    return name.substr(0, name.find('\0'));
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const uint8_t* Lump(const WadRecord& wad, const char* name)
{
    const int32_t index = PellamGetEntryIndex(&wad, name);
    return index >= 0 ? wad.lumpData[static_cast<size_t>(index)] : nullptr;
}

// A patch's posts drawn into a width x height image at (x, y), read here from its bytes as the
// original game reads them (every post's top counted from the column's top). False for a tall
// patch, whose posts count from the one before, which this reading does not follow.
bool DrawPatchByHand(const uint8_t* patch, int x, int y, int width, int height,
                     std::vector<uint8_t>* indices, std::vector<uint8_t>* mask)
{
    const int columns = Read16(patch);
    for (int c = 0; c < columns; ++c) {
        const uint8_t* post = patch + Read32(patch + 8 + 4 * c);
        for (int previousTop = -1; post[0] != 0xFF; post += post[1] + 4) {
            if (post[0] <= previousTop)
                return false;
            previousTop = post[0];
            for (int k = 0; k < post[1]; ++k) {
                const int px = x + c, py = y + post[0] + k;
                if (px < 0 || px >= width || py < 0 || py >= height)
                    continue;
                (*indices)[static_cast<size_t>(py) * width + px] = post[3 + k];
                (*mask)[static_cast<size_t>(py) * width + px] = 1;
            }
        }
    }
    return true;
}

struct TextureByHand {
    std::string name;
    int patchCount = 0;
    bool drawn = false;  // false when a patch is missing or tall
    Rgba image;
};

// Texture t of a TEXTURE lump composited here from the raw lumps of wad: PNAMES, the texture's
// patch records, the patches' columns.
TextureByHand CompositeByHand(const WadRecord& wad, const uint8_t* textures, int t,
                              const uint8_t* palette)
{
    const uint8_t* pnames = Lump(wad, "PNAMES");
    const uint8_t* texture = textures + Read32(textures + 4 + 4 * t);
    TextureByHand result;
    result.name = NameAt(texture);
    const int width = Read16(texture + 12), height = Read16(texture + 14);
    result.patchCount = Read16(texture + 20);
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height), mask(indices.size());
    result.drawn = true;
    for (int p = 0; p < result.patchCount; ++p) {
        const uint8_t* record = texture + 22 + 10 * p;
        const std::string patchName = Upper(NameAt(pnames + 4 + 8 * Read16(record + 4)));
        const uint8_t* patch = Lump(wad, patchName.c_str());
        result.drawn = result.drawn && patch != nullptr &&
                       DrawPatchByHand(patch, Read16(record), Read16(record + 2), width, height,
                                       &indices, &mask);
    }
    result.image = ThroughPalette(width, height, indices, mask, palette);
    return result;
}

std::string ClassOf(HWND window)
{
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<HWND> TextureWindows()
{
    return ChildrenOfClass("MDITextureChild");
}

HWND ActiveChild()
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

HWND InfoOf(HWND window)
{
    return GetDlgItem(window, IDC_TEXTUREINFO);
}

std::string InfoLine(HWND window)
{
    return WindowText(InfoOf(window));
}

HWND ListOf(HWND window)
{
    return GetDlgItem(window, IDC_TEXTURELIST);
}

std::vector<int> SelectedItems(HWND list)
{
    std::vector<int> items(static_cast<size_t>(SendMessageA(list, LB_GETSELCOUNT, 0, 0)));
    if (!items.empty())
        SendMessageA(list, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
    return items;
}

// Selects the items of a texture window's list, the caret on the first, and notifies the window
// as a click does.
void SelectTextures(HWND window, const std::vector<int>& items)
{
    HWND list = ListOf(window);
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    for (int item : items)
        SendMessageA(list, LB_SETSEL, TRUE, item);
    if (!items.empty())
        SendMessageA(list, LB_SETCARETINDEX, static_cast<WPARAM>(items.front()), FALSE);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_TEXTURELIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    Pump();
}

// Options > Choose IWAD, with that item of its list selected (0 "(none)", slot n at n + 1) and
// that button pressed.
void ChooseIwadItem(int item, int button)
{
    Expect("Choose IWAD", Inspect(
                              [&](HWND dialog) {
                                  SendDlgItemMessageA(dialog, IDC_IWADLIST, LB_SETCURSEL,
                                                      static_cast<WPARAM>(item), 0);
                              },
                              button));
    Command(IDM_CHOOSEIWAD);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A palette whose colour c is (c, 255 - c, c / 2): no two alike.
std::vector<uint8_t> PatternPalette()
{
    std::vector<uint8_t> palette(768);
    for (int c = 0; c < 256; ++c) {
        palette[3 * c] = static_cast<uint8_t>(c);
        palette[3 * c + 1] = static_cast<uint8_t>(255 - c);
        palette[3 * c + 2] = static_cast<uint8_t>(c / 2);
    }
    return palette;
}

// A width x height patch, every column one post of colour + its column number.
lumptest::Bytes SolidPatch(int width, int height, int colour)
{
    std::vector<Column> columns;
    for (int x = 0; x < width; ++x)
        columns.push_back({{0, lumptest::Bytes(static_cast<size_t>(height),
                                                static_cast<uint8_t>(colour + x))}});
    return Picture(width, height, 0, 0, columns);
}

// The document of the edit command tests: TEXTURE1 with A, B and C over PNAMES WALL1 and WALL2,
// TEXTURE2 with Z, and the two patches.
std::vector<FixtureEntry> TextureDocument()
{
    return {
        {"PLAYPAL", PatternPalette()},
        {"TEXTURE1", TextureLump({{"A", 16, 16, {{0, 0, 0}}},
                                  {"B", 8, 8, {{0, 0, 1}}},
                                  {"C", 16, 8, {{0, 0, 0}, {8, 0, 1}}}})},
        {"TEXTURE2", TextureLump({{"Z", 8, 8, {{0, 0, 1}}}})},
        {"PNAMES", PatchNamesLump({"WALL1", "WALL2"})},
        {"P_START", {}},
        {"WALL1", SolidPatch(16, 16, 10)},
        {"WALL2", SolidPatch(8, 8, 100)},
        {"P_END", {}},
    };
}

// TEXTURE1 (or TEXTURE2) of a saved WAD, read again: its texture names, each with the names
// of its patches, and PNAMES.
struct SavedTextures {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> patches;
    size_t pnamesCount = 0;
};

SavedTextures ReadSaved(const std::string& path, const char* lump, const WadRecord* iwad = nullptr)
{
    WadRecord wad = {};
    PellamDeallocWad(&wad);
    SavedTextures saved;
    EXPECT_TRUE(FoskerLoadWadFile(path.c_str(), &wad)) << path;
    std::vector<LumpsName> pnames;
    std::vector<LumpsTexture> textures;
    const LumpsResult read = LumpsReadTextureEntry(wad, PellamGetEntryIndex(&wad, lump), iwad,
                                                   &pnames, &textures);
    EXPECT_EQ(read.status, LumpsStatus::ok) << read.reason;
    saved.pnamesCount = pnames.size();
    for (const LumpsTexture& texture : textures) {
        saved.names.push_back(LumpsNameText(texture.name));
        saved.patches.emplace_back();
        for (const LumpsTexturePatch& patch : texture.patches)
            saved.patches.back().push_back(LumpsNameText(patch.name));
    }
    PellamDeallocWad(&wad);
    return saved;
}

void SaveAs(const std::string& path)
{
    Expect("Save As", ChooseFile(path));
    Command(IDM_SAVEAS);
}

class TextureTest : public UiTest {
protected:

    static int Index(const char* name) { return PellamGetEntryIndex(app.currentWad, name); }

    // Opens the entry by a double-click in the directory window; the window that is active then.
    static HWND Open(const char* name)
    {
        DoubleClickEntry(Index(name));
        return ActiveChild();
    }

    // The picture's area in the window: right of the list (when there is one), below the info
    // line, 10 pixels in from the other sides.
    static RECT Area(HWND window)
    {
        auto place = [&](HWND control) {
            RECT r;
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        RECT client;
        GetClientRect(window, &client);
        const int left = ListOf(window) != nullptr ? place(ListOf(window)).right + 10 : 10;
        return {left, place(InfoOf(window)).bottom + 10, client.right - 10, client.bottom - 10};
    }

    // The colour shown at the middle of picture pixel (x, y) of a width x height picture, centred
    // in the area at the window's zoom.
    static COLORREF ScreenPixel(HWND window, int width, int height, int x, int y)
    {
        UpdateWindow(window);
        const RECT area = Area(window);
        const int zoom = ShownZoom(window);
        const int left = area.left + (area.right - area.left - width * zoom) / 2;
        const int top = area.top + (area.bottom - area.top - height * zoom) / 2;
        HDC dc = GetDC(window);
        const COLORREF pixel = GetPixel(dc, left + x * zoom + zoom / 2, top + y * zoom + zoom / 2);
        ReleaseDC(window, dc);
        return pixel;
    }
};

// Real data: every picture and flat of freedoom2.wad, each opened as a user opens it, exports
// exactly its decoded pixels through palette 0 of PLAYPAL. Opening and closing a window costs
// tens of milliseconds under Wine, so the entries are shared out over ten test cases: case k
// takes every tenth picture or flat from the k-th.
constexpr int kPictureSlices = 10;

class EveryPictureTest : public TextureTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryPictureTest, OpensAndExportsItsPixelsThroughPlaypal)
{
    ASSERT_TRUE(StartWithFreedoom());
    const WadRecord& wad = *app.currentWad;
    const uint8_t* playpal = Lump(wad, "PLAYPAL");
    ASSERT_NE(playpal, nullptr);
    const std::vector<LumpsType> types = LumpsTypeDirectory(wad);
    int seen = 0, opened = 0, wrong = 0;
    for (int i = 0; i < wad.numEntries; ++i) {
        const LumpsType type = types[static_cast<size_t>(i)];
        if ((type != LumpsType::picture && type != LumpsType::flat) ||
            seen++ % kPictureSlices != GetParam())
            continue;
        DoubleClickEntry(i);
        HWND window = ActiveChild();
        const std::string name = NameAt(reinterpret_cast<const uint8_t*>(wad.entries[i].name));
        if (ClassOf(window) != "MDITextureChild" || WindowText(window) != name) {
            if (++wrong <= 3)
                ADD_FAILURE() << name << ": no texture window opened";
            continue;
        }
        ++opened;
        LumpsImage image;
        const LumpsBytes bytes = LumpsEntryBytes(wad, i);
        if (type == LumpsType::flat)
            LumpsDecodeFlat(bytes.data, bytes.size, &image);
        else
            LumpsDecodePicture(bytes.data, bytes.size, &image);
        const Rgba expected =
            ThroughPalette(image.width, image.height, image.pixels, image.mask, playpal);
        if (ShownPicture(window) != expected && ++wrong <= 3)
            ADD_FAILURE() << name << ": the exported pixels differ";
        SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    }
    EXPECT_GT(seen, 3000) << "the pictures and flats of freedoom2.wad";
    EXPECT_EQ(opened, (seen - GetParam() + kPictureSlices - 1) / kPictureSlices);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(TextureWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(Freedoom, EveryPictureTest, ::testing::Range(0, kPictureSlices));

// Export Picture (Ctrl+E) through its file dialog: the PNG file on disk, checked against the lump
// bytes by hand for a flat, TITLEPIC and a sprite with clear pixels.
TEST_F(TextureTest, ExportPictureWritesThePngThatTheLumpBytesSay)
{
    ASSERT_TRUE(StartWithFreedoom());
    const WadRecord& wad = *app.currentWad;
    const uint8_t* playpal = Lump(wad, "PLAYPAL");
    auto colour = [&](uint8_t index) {
        return std::vector<int>{playpal[3 * index], playpal[3 * index + 1], playpal[3 * index + 2],
                                255};
    };
    auto exportShown = [&](const char* name) {
        const std::string file = TestFolder() + name + ".png";
        std::string filter;
        // The dialog's filter (cmb1), and the file's path typed into its name box (cmb13).
        auto answer = [&](HWND dialog) {
            filter = WindowText(GetDlgItem(dialog, 0x470));
            SendDlgItemMessageA(dialog, 0x47C, WM_SETTEXT, 0,
                                reinterpret_cast<LPARAM>(file.c_str()));
        };
        Expect("Export Picture", Inspect(answer, IDOK));
        PressKey('E', true);
        EXPECT_EQ(filter, "PNG image (*.png)");
        return DecodePng(ReadFile(file));
    };

    // A flat: 64 rows of 64 palette indices.
    const int floor = Index("FLOOR0_1");
    ASSERT_GE(floor, 0);
    Open("FLOOR0_1");
    const Rgba flat = exportShown("FLOOR0_1");
    ASSERT_EQ(flat.width, 64);
    ASSERT_EQ(flat.height, 64);
    const uint8_t* flatBytes = wad.lumpData[static_cast<size_t>(floor)];
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {17, 40}, {63, 63}})
        EXPECT_EQ(flat.At(x, y), colour(flatBytes[64 * y + x])) << x << ", " << y;

    // TITLEPIC: the first post of column 0 and of column 319.
    Open("TITLEPIC");
    const Rgba title = exportShown("TITLEPIC");
    const uint8_t* titleBytes = Lump(wad, "TITLEPIC");
    ASSERT_EQ(title.width, Read16(titleBytes));
    ASSERT_EQ(title.height, Read16(titleBytes + 2));
    for (int x : {0, 319}) {
        const uint8_t* post = titleBytes + Read32(titleBytes + 8 + 4 * x);
        EXPECT_EQ(title.At(x, post[0]), colour(post[3])) << "column " << x;
        EXPECT_EQ(title.At(x, post[0] + 1), colour(post[4])) << "column " << x;
    }

    // A sprite whose column 0 starts below its top row: no pixel above it.
    const std::vector<LumpsType> types = LumpsTypeDirectory(wad);
    auto startsLower = [&](int i) {
        const uint8_t* bytes = wad.lumpData[static_cast<size_t>(i)];
        const uint8_t top = bytes[Read32(bytes + 8)];
        return types[static_cast<size_t>(i)] == LumpsType::picture && top > 0 &&
               top < Read16(bytes + 2);
    };
    int sprite = Index("S_START") + 1;
    while (!startsLower(sprite))
        ++sprite;
    const std::string spriteName =
        NameAt(reinterpret_cast<const uint8_t*>(wad.entries[sprite].name));
    DoubleClickEntry(sprite);
    const Rgba shown = exportShown(spriteName.c_str());
    const uint8_t* spriteBytes = wad.lumpData[static_cast<size_t>(sprite)];
    const uint8_t* post = spriteBytes + Read32(spriteBytes + 8);
    EXPECT_EQ(shown.At(0, 0), (std::vector<int>{0, 0, 0, 0})) << spriteName;
    EXPECT_EQ(shown.At(0, post[0]), colour(post[3])) << spriteName;
    EXPECT_EQ(Shown().size(), 3u);
}

// TEXTURE1 of freedoom2.wad lists its textures in lump order, and every texture of more than
// one patch is drawn as the same texture composited here from the raw lumps.
TEST_F(TextureTest, Texture1OfFreedoomListsItsTexturesAndComposesThemFromTheirPatches)
{
    ASSERT_TRUE(StartWithFreedoom());
    const WadRecord& wad = *app.currentWad;
    const uint8_t* lump = Lump(wad, "TEXTURE1");
    const uint8_t* playpal = Lump(wad, "PLAYPAL");
    ASSERT_NE(lump, nullptr);
    const int count = Read32(lump);
    std::vector<std::string> names;
    for (int t = 0; t < count; ++t)
        names.push_back(NameAt(lump + Read32(lump + 4 + 4 * t)));

    HWND window = Open("TEXTURE1");
    ASSERT_EQ(ClassOf(window), "MDITextureChild");
    EXPECT_EQ(WindowText(window), "TEXTURE1");
    EXPECT_EQ(ListBoxItems(ListOf(window)), names);
    EXPECT_EQ(SelectedItems(ListOf(window)), std::vector<int>{0});
    EXPECT_EQ(InfoLine(window).substr(0, names[0].size() + 2), names[0] + "  ");
    EXPECT_TRUE(Shown().empty());

    int compared = 0, wrong = 0;
    for (int t = 0; t < count; ++t) {
        const TextureByHand expected = CompositeByHand(wad, lump, t, playpal);
        if (expected.patchCount < 2 || !expected.drawn)
            continue;
        ++compared;
        SelectTextures(window, {t});
        if (!(ShownPicture(window) == expected.image) && ++wrong <= 3)
            ADD_FAILURE() << expected.name << ": the composite differs";
    }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(wrong, 0);
}

// Palette 0 of the document's PLAYPAL, else of the chosen IWAD's, else a grey ramp; the line
// says which.
TEST_F(TextureTest, PaletteComesFromTheDocumentTheIwadOrIsGrey)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    const lumptest::Bytes picture = Picture(2, 1, 0, 0, {{{0, {5}}}, {{0, {200}}}});
    const std::vector<uint8_t> pattern = PatternPalette();
    const struct {
        const char* label;
        bool playpal;
        bool iwad;
        const char* source;
    } cases[] = {
        {"document", true, false, "palette: this WAD"},
        {"document before the IWAD", true, true, "palette: this WAD"},
        {"IWAD slot", false, true, "palette: IWAD"},
        {"none", false, false, "palette: grey (no PLAYPAL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (&c != &cases[0])
            Restart();
        Start();
        std::vector<FixtureEntry> entries = {{"PIC", picture}};
        if (c.playpal)
            entries.push_back({"PLAYPAL", pattern});
        if (c.iwad) {
            std::snprintf(app.iwadSlots[2].path, kPathSize, "%s", freedoom.c_str());
            app.iwadIndex = 2;
            app.useIwad = 1;
        }
        OpenFixtureDocument(entries);
        HWND window = Open("PIC");
        EXPECT_TRUE(Contains(InfoLine(window), c.source)) << InfoLine(window);
        std::vector<uint8_t> palette = pattern;
        if (!c.playpal && c.iwad) {
            const uint8_t* iwadPlaypal = Lump(*ChosenIwad(), "PLAYPAL");
            palette.assign(iwadPlaypal, iwadPlaypal + 768);
        } else if (!c.playpal) {
            for (size_t i = 0; i < palette.size(); ++i)
                palette[i] = static_cast<uint8_t>(i / 3);
        }
        const Rgba shown = ShownPicture(window);
        EXPECT_EQ(shown, ThroughPalette(2, 1, {5, 200}, {1, 1}, palette.data()));
        EXPECT_EQ(ScreenPixel(window, 2, 1, 1, 0), RGB(palette[600], palette[601], palette[602]));
    }

    // An IWAD chosen in the Choose IWAD dialog while the window is open shows at once, and so
    // does going back to none; a dialog that changes nothing leaves the window as it was. An
    // IWAD that was not there (a drive not yet plugged in) is read again when chosen again.
    HWND window = ActiveChild();
    std::snprintf(app.iwadSlots[2].path, kPathSize, "%s", freedoom.c_str());
    const std::string later = TestFolder() + "later.wad";
    std::snprintf(app.iwadSlots[4].path, kPathSize, "%s", later.c_str());
    const struct {
        int item;  // of the dialog's list
        int button;
        const char* source;
        bool laterThere;  // the file of slot 4 is put in place before the dialog
    } choices[] = {
        {3, IDOK, "palette: IWAD", false},
        {0, IDCANCEL, "palette: IWAD", false},
        {0, IDOK, "palette: grey (no PLAYPAL)", false},
        {5, IDOK, "palette: grey (no PLAYPAL)", false},
        {5, IDOK, "palette: IWAD", true},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.source);
        if (choice.laterThere) {
            ASSERT_TRUE(CopyFileA(freedoom.c_str(), later.c_str(), FALSE));
        }
        ChooseIwadItem(choice.item, choice.button);
        EXPECT_TRUE(Contains(InfoLine(window), choice.source)) << InfoLine(window);
    }
}

// Each texture edit command, the document saved and its TEXTURE1 read again.
TEST_F(TextureTest, EditCommandsWriteTheTextureLumpBack)
{
    using Patches = std::vector<std::vector<std::string>>;
    const Patches abc = {{"WALL1"}, {"WALL2"}, {"WALL1", "WALL2"}};
    const struct {
        const char* label;
        std::vector<int> selected;
        std::vector<std::pair<int, std::vector<int>>> commands;  // a command, then the selection
        const char* name;  // typed into the name dialog, when one opens
        std::vector<std::string> names;
        Patches patches;
        std::vector<int> selectedAfter;
    } cases[] = {
        {"Cut B, paste before A", {1}, {{IDM_CUT, {0}}, {IDM_PASTE, {}}}, nullptr,
         {"B", "A", "C"}, {abc[1], abc[0], abc[2]}, {0}},
        {"Copy A and C, paste before B", {0, 2}, {{IDM_COPY, {1}}, {IDM_PASTE, {}}}, nullptr,
         {"A", "A", "C", "B", "C"}, {abc[0], abc[0], abc[2], abc[1], abc[2]}, {1, 2}},
        {"New before C", {2}, {{IDM_NEWENTRY, {}}}, "wood 7", {"A", "B", "WOOD7", "C"},
         {abc[0], abc[1], {}, abc[2]}, {2}},
        {"New with nothing selected", {}, {{IDM_NEWENTRY, {}}}, "TOP", {"TOP", "A", "B", "C"},
         {{}, abc[0], abc[1], abc[2]}, {0}},
        {"Delete A and C", {0, 2}, {{IDM_DELETEENTRY, {}}}, nullptr, {"B"}, {abc[1]}, {0}},
        {"Delete the last", {2}, {{IDM_DELETEENTRY, {}}}, nullptr, {"A", "B"}, {abc[0], abc[1]},
         {1}},
        {"Rename B", {1}, {{IDM_RENAMEENTRY, {}}}, "brick", {"A", "BRICK", "C"}, abc, {1}},
        {"Select All, Cut, Paste", {1}, {{IDM_SELECTALL, {}}, {IDM_CUT, {}}, {IDM_PASTE, {}}},
         nullptr, {"A", "B", "C"}, abc, {0, 1, 2}},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CloseAllChildren();
        OpenFixtureDocument(TextureDocument());
        HWND window = Open("TEXTURE1");
        SelectTextures(window, c.selected);
        for (const auto& [command, selectAfter] : c.commands) {
            if (c.name != nullptr && command == IDM_NEWENTRY)
                Expect("New Entry Name", SetTextAndPress(IDC_NAMEEDIT, c.name, IDOK));
            if (c.name != nullptr && command == IDM_RENAMEENTRY)
                Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, c.name, IDOK));
            Command(command);
            if (!selectAfter.empty())
                SelectTextures(window, selectAfter);
        }
        EXPECT_EQ(ListBoxItems(ListOf(window)), c.names);
        EXPECT_EQ(SelectedItems(ListOf(window)), c.selectedAfter);
        EXPECT_EQ(app.docSaved, 0);
        const std::string file = TestFolder() + std::to_string(&c - cases) + ".wad";
        SaveAs(file);
        const SavedTextures saved = ReadSaved(file, "TEXTURE1");
        EXPECT_EQ(saved.names, c.names);
        EXPECT_EQ(saved.patches, c.patches);
        EXPECT_EQ(saved.pnamesCount, 2u) << "no name was added";
        EXPECT_EQ(ReadSaved(file, "TEXTURE2").names, std::vector<std::string>{"Z"});
    }
}

// A new texture is 64x128 without patches; Cancel in the name dialog changes nothing.
TEST_F(TextureTest, NewTextureIsEmptyAndCancelLeavesTheLump)
{
    Start();
    OpenFixtureDocument(TextureDocument());
    HWND window = Open("TEXTURE1");
    const std::vector<uint8_t> before(app.currentWad->lumpData[Index("TEXTURE1")],
                                      app.currentWad->lumpData[Index("TEXTURE1")] +
                                          app.currentWad->entries[Index("TEXTURE1")].size);
    Expect("New Entry Name", Press(IDCANCEL));
    PressKey('N', true);
    Expect("Rename Entry", Press(IDCANCEL));
    SelectTextures(window, {0});
    PressKey('R', true);
    EXPECT_EQ(app.docSaved, 1);
    EXPECT_EQ(std::vector<uint8_t>(app.currentWad->lumpData[Index("TEXTURE1")],
                                   app.currentWad->lumpData[Index("TEXTURE1")] + before.size()),
              before);

    Expect("New Entry Name", Inspect(
                                 [](HWND dialog) {
                                     EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_NAMEEDIT)),
                                               "NEWTEX");
                                 },
                                 IDOK));
    PressKey('N', true);
    EXPECT_EQ(ListBoxItems(ListOf(window))[0], "NEWTEX");
    EXPECT_TRUE(Contains(InfoLine(window), "NEWTEX  64 x 128  0 patches")) << InfoLine(window);
    const Rgba shown = ShownPicture(window);
    EXPECT_EQ(shown.width, 64);
    EXPECT_EQ(shown.height, 128);
    EXPECT_EQ(shown.At(10, 10), (std::vector<int>{0, 0, 0, 0})) << "no patch, no pixel";
}

// The clipboard of textures lasts for the run: into TEXTURE2 of the same document, and into a
// document without PNAMES, which gets one with the patch names.
TEST_F(TextureTest, TexturesPasteIntoTheOtherLumpAndIntoAnotherDocument)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    Start();
    OpenFixtureDocument(TextureDocument());
    HWND texture1 = Open("TEXTURE1");
    SelectTextures(texture1, {2});
    PressKey('C', true);
    HWND texture2 = Open("TEXTURE2");
    ASSERT_NE(texture2, texture1);
    SelectTextures(texture2, {0});
    PressKey('V', true);
    EXPECT_EQ(ListBoxItems(ListOf(texture2)), (std::vector<std::string>{"C", "Z"}));
    EXPECT_TRUE(Contains(InfoLine(texture2), "C  16 x 8  2 patches")) << InfoLine(texture2);
    const std::string first = TestFolder() + "first.wad";
    SaveAs(first);
    EXPECT_EQ(ReadSaved(first, "TEXTURE2").patches,
              (std::vector<std::vector<std::string>>{{"WALL1", "WALL2"}, {"WALL2"}}));

    // Another document, its patch names from the IWAD's PNAMES.
    std::snprintf(app.iwadSlots[0].path, kPathSize, "%s", freedoom.c_str());
    app.iwadIndex = 0;
    app.useIwad = 1;
    CloseAllChildren();
    OpenFixtureDocument({{"TEXTURE1", TextureLump({{"OWN", 8, 8, {{0, 0, 0}}}})}});
    HWND other = Open("TEXTURE1");
    ASSERT_EQ(ClassOf(other), "MDITextureChild");
    SelectTextures(other, {});
    PressKey('V', true);
    EXPECT_EQ(ListBoxItems(ListOf(other)), (std::vector<std::string>{"C", "OWN"}));
    ASSERT_GE(Index("PNAMES"), 0) << "a document without PNAMES gets one";
    EXPECT_EQ(Index("PNAMES"), Index("TEXTURE1") + 1);
    const std::string second = TestFolder() + "second.wad";
    SaveAs(second);
    const SavedTextures saved = ReadSaved(second, "TEXTURE1");
    const WadRecord* iwad = ChosenIwad();
    std::vector<LumpsName> iwadNames;
    const LumpsBytes iwadPnames = LumpsEntryBytes(*iwad, PellamGetEntryIndex(iwad, "PNAMES"));
    LumpsReadPatchNames(iwadPnames.data, iwadPnames.size, &iwadNames);
    EXPECT_EQ(saved.pnamesCount, iwadNames.size() + 2) << "the IWAD's names and WALL1, WALL2";
    EXPECT_EQ(saved.patches[0], (std::vector<std::string>{"WALL1", "WALL2"}));
    EXPECT_EQ(saved.patches[1], std::vector<std::string>{LumpsNameText(iwadNames[0])});

    // A document whose PNAMES lacks one of the names: the name is added to that PNAMES.
    app.useIwad = 0;
    CloseAllChildren();
    OpenFixtureDocument({{"PNAMES", PatchNamesLump({"WALL1"})},
                         {"TEXTURE1", TextureLump({{"OWN", 8, 8, {{0, 0, 0}}}})}});
    SelectTextures(Open("TEXTURE1"), {0});
    PressKey('V', true);
    EXPECT_EQ(app.currentWad->numEntries, 2) << "no second PNAMES";
    const std::string third = TestFolder() + "third.wad";
    SaveAs(third);
    const SavedTextures grown = ReadSaved(third, "TEXTURE1");
    EXPECT_EQ(grown.pnamesCount, 2u);
    EXPECT_EQ(grown.patches,
              (std::vector<std::vector<std::string>>{{"WALL1", "WALL2"}, {"WALL1"}}));
}

// The change notices that an MDI child of the driver's was sent, in order.
std::vector<WPARAM> heardNotices;
WNDPROC listenerDefaultProc;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_DOCUMENT_CHANGED)
        heardNotices.push_back(wParam);
    return CallWindowProcA(listenerDefaultProc, window, message, wParam, lParam);
}

// Another window on the document, which keeps the notices it hears (none yet); it is active.
void OpenListener()
{
    heardNotices.clear();
    HWND listener = CreateDefaultChild("listener");
    listenerDefaultProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(listener, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListenerProc)));
}

// The other windows hear of each change once: a paste that writes PNAMES and the texture lump,
// or adds PNAMES behind it, is one notice; another IWAD chosen is one too, and leaves the
// document as saved as it was.
TEST_F(TextureTest, EachChangeIsOneNoticeToTheOtherWindows)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    const auto lump = static_cast<WPARAM>(DocumentChange::lump);
    const auto directory = static_cast<WPARAM>(DocumentChange::directory);
    const auto chosenIwad = static_cast<WPARAM>(DocumentChange::chosenIwad);
    Start();
    std::snprintf(app.iwadSlots[0].path, kPathSize, "%s", freedoom.c_str());
    app.iwadIndex = 0;
    OpenFixtureDocument(TextureDocument());
    SelectTextures(Open("TEXTURE1"), {2});
    Command(IDM_COPY);  // C, of WALL1 and WALL2

    const std::vector<FixtureEntry> own = {{"TEXTURE1", TextureLump({{"OWN", 8, 8, {{0, 0, 0}}}})}};
    std::vector<FixtureEntry> wall1 = own;
    wall1.insert(wall1.begin(), {"PNAMES", PatchNamesLump({"WALL1"})});
    const struct {
        const char* label;
        std::vector<FixtureEntry> document;
        uint8_t useIwad;
        std::vector<WPARAM> notices;
    } pastes[] = {
        {"WALL2 added to PNAMES", wall1, 0, {lump}},
        {"PNAMES added, with the IWAD's names and WALL1, WALL2", own, 1, {directory}},
    };
    for (const auto& c : pastes) {
        SCOPED_TRACE(c.label);
        CloseAllChildren();
        app.useIwad = c.useIwad;
        OpenFixtureDocument(c.document);
        OpenListener();
        SelectTextures(Open("TEXTURE1"), {0});
        Command(IDM_PASTE);
        EXPECT_EQ(ListBoxItems(ListOf(ActiveChild())), (std::vector<std::string>{"C", "OWN"}));
        EXPECT_EQ(heardNotices, c.notices);
    }

    CloseAllChildren();
    app.useIwad = 0;
    OpenFixtureDocument(TextureDocument());
    OpenListener();
    const struct {
        const char* label;
        int item;  // of the dialog's list
        int button;
        std::vector<WPARAM> notices;
    } choices[] = {
        {"cancelled", 1, IDCANCEL, {}},
        {"the slot chosen", 1, IDOK, {chosenIwad}},
        {"the same slot again", 1, IDOK, {}},
        {"none chosen", 0, IDOK, {chosenIwad}},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.label);
        heardNotices.clear();
        ChooseIwadItem(c.item, c.button);
        EXPECT_EQ(heardNotices, c.notices);
        EXPECT_EQ(app.docSaved, 1);
    }
}

// The commands that need a selection or a clipboard say so and change nothing.
TEST_F(TextureTest, EditCommandsRefuseWithoutWhatTheyNeed)
{
    Start();
    OpenFixtureDocument(TextureDocument());
    HWND window = Open("TEXTURE1");
    const struct {
        const char* label;
        std::vector<int> selected;
        int command;
        const char* box;
        UINT icon;
    } cases[] = {
        {"Paste before any copy", {0}, IDM_PASTE, "The texture clipboard is empty.",
         MB_ICONINFORMATION},
        {"Cut of none", {}, IDM_CUT, "Cannot cut, no textures selected.", MB_ICONINFORMATION},
        {"Copy of none", {}, IDM_COPY, "Cannot copy, no textures selected.", MB_ICONINFORMATION},
        {"Delete of none", {}, IDM_DELETEENTRY,
         "Unable to delete. Select at\nleast one texture to delete.", MB_ICONWARNING},
        {"Rename of none", {}, IDM_RENAMEENTRY, "Unable to rename. Select one texture to rename.",
         MB_ICONWARNING},
        {"Rename of two", {0, 1}, IDM_RENAMEENTRY,
         "Unable to rename. Select one texture to rename.", MB_ICONWARNING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SelectTextures(window, c.selected);
        TakeShown();
        Expect(c.box, Press(IDOK));
        Command(c.command);
        const std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, c.icon);
        EXPECT_EQ(shown[0].owner, app.frameWnd);
        EXPECT_EQ(shown[0].caption, "Tarvok");
        EXPECT_EQ(ListBoxItems(ListOf(window)), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(app.docSaved, 1);
    }
}

// Damaged and foreign input through the UI: no crash, the right message; a texture lump that
// cannot be read opens no window.
TEST_F(TextureTest, DamagedInputGetsItsMessage)
{
    const lumptest::Bytes picture = lumptest::SmallPicture();
    const lumptest::Bytes textures = TextureLump({{"WALL", 8, 8, {{0, 0, 0}}}});
    const lumptest::Bytes strife = lumptest::Writer().u32(1).u32(8).name("WALL").u32(0).u16(8)
                                       .u16(8).u16(1).u16(0).u16(0).u16(0).bytes;
    const FixtureEntry pnames = {"PNAMES", PatchNamesLump({"PATCH0", "PATCH1"})};
    const FixtureEntry patch0 = {"PATCH0", Picture(1, 1, 0, 0, {{{0, {9}}}})};
    const FixtureEntry damagedPatch1 = {
        "PATCH1", lumptest::WithU32(Picture(1, 1, 0, 0, {{{0, {5}}}}), 8, 500)};
    const lumptest::Bytes twoPatches = TextureLump({{"WALL", 4, 4, {{0, 0, 0}, {2, 2, 1}}}});
    const struct {
        const char* label;
        std::vector<FixtureEntry> entries;
        const char* open;
        const char* box;   // the warning box's text, and no window; null: a window opens
        const char* line;  // a part of the window's line
    } cases[] = {
        {"picture: post past the height", {{"PIC", Picture(1, 2, 0, 0, {{{1, {1, 2, 3}}}})}},
         "PIC", nullptr, "Picture data is damaged: A post runs past the picture's height."},
        {"picture: post past the lump",
         {{"PIC", lumptest::Cut(Picture(1, 8, 0, 0, {{{0, {1, 2, 3, 4, 5}}}}), 5)}}, "PIC",
         nullptr, "Picture data is damaged: A post runs past the end of the lump."},
        {"picture: column without its end", {{"PIC", lumptest::Cut(picture, 1)}}, "PIC",
         nullptr, "2 x 3  offsets -1, 2  palette: grey (no PLAYPAL)  zoom 8x  Picture data is "
                  "damaged: A column runs past the end of the lump."},
        {"TEXTURE1: count past the lump",
         {pnames, {"TEXTURE1", lumptest::WithU32(textures, 0, 1000)}}, "TEXTURE1",
         "Cannot show TEXTURE1. The texture lump lists 1000 textures, more than it holds.",
         nullptr},
        {"TEXTURE1: offset past the lump",
         {pnames, {"TEXTURE1", lumptest::WithU32(textures, 4, 60000)}}, "TEXTURE1",
         "Cannot show TEXTURE1. Texture 0 runs past the end of the lump.", nullptr},
        {"TEXTURE1: too short", {pnames, {"TEXTURE1", {1, 0}}}, "TEXTURE1",
         "Cannot show TEXTURE1. The texture lump is too short for its count.", nullptr},
        {"TEXTURE1: Strife layout", {pnames, {"TEXTURE1", strife}}, "TEXTURE1",
         "Cannot show TEXTURE1. The textures are in the Strife layout, which is not read; only "
         "the Doom layout is.",
         nullptr},
        {"TEXTURE1: patch past PNAMES, shown with the rest",
         {pnames, {"TEXTURE1", TextureLump({{"WALL", 8, 8, {{0, 0, 2}, {0, 0, 0}}}})}, patch0},
         "TEXTURE1", nullptr, "WALL  8 x 8  2 patches  palette: grey (no PLAYPAL)  zoom 8x  bad "
                              "patch index 2"},
        {"PNAMES: count past the lump",
         {{"PNAMES", lumptest::Writer().u32(3).name("PATCH0").bytes}, {"TEXTURE1", textures}},
         "TEXTURE1", "Cannot show TEXTURE1. PNAMES lists 3 names but holds 1.", nullptr},
        {"no PNAMES and no IWAD", {{"TEXTURE1", textures}}, "TEXTURE1",
         "Cannot show TEXTURE1. There is no PNAMES lump for the textures' patch names.", nullptr},
        {"texture: a missing patch", {pnames, {"TEXTURE1", twoPatches}, patch0}, "TEXTURE1",
         nullptr, "WALL  4 x 4  2 patches  palette: grey (no PLAYPAL)  zoom 8x  missing PATCH1"},
        {"texture: a damaged patch", {pnames, {"TEXTURE1", twoPatches}, patch0, damagedPatch1},
         "TEXTURE1", nullptr, "zoom 8x  damaged PATCH1"},
        {"texture: no width", {pnames, {"TEXTURE1", TextureLump({{"WALL", 0, 8, {}}})}},
         "TEXTURE1", nullptr, "WALL  Texture \"WALL\" has a width or height outside 1 to 4,096."},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CloseAllChildren();
        OpenFixtureDocument(c.entries);
        TakeShown();
        if (c.box != nullptr)
            Expect(c.box, Press(IDOK));
        DoubleClickEntry(Index(c.open));
        const std::vector<ShownWindow> shown = TakeShown();
        if (c.box != nullptr) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONWARNING));
            EXPECT_EQ(shown[0].owner, app.frameWnd);
            EXPECT_TRUE(TextureWindows().empty());
            EXPECT_EQ(GetMenu(app.frameWnd), app.dirMenu.menu);
            continue;
        }
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(TextureWindows().size(), 1u);
        const std::string line = InfoLine(TextureWindows()[0]);
        EXPECT_TRUE(Contains(line, c.line)) << line;
    }
}

// A texture lump with a patch index outside PNAMES opens; an edit of another texture writes the
// bad patch back with its index as stored, so that nothing of the lump is lost.
TEST_F(TextureTest, ABadPatchIndexKeepsItsIndexThroughAnEdit)
{
    Start();
    OpenFixtureDocument({{"PNAMES", PatchNamesLump({"PATCH0"})},
                         {"TEXTURE1", TextureLump({{"WALL", 8, 8, {{0, 0, 0}, {0, 0, 7}}},
                                                   {"DOOR", 8, 8, {{0, 0, 0}}}})},
                         {"PATCH0", SolidPatch(8, 8, 20)}});
    HWND window = Open("TEXTURE1");
    ASSERT_EQ(ListBoxItems(ListOf(window)), (std::vector<std::string>{"WALL", "DOOR"}));
    EXPECT_TRUE(Contains(InfoLine(window), "bad patch index 7")) << InfoLine(window);
    SelectTextures(window, {1});
    Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "GATE", IDOK));
    PressKey('R', true);
    EXPECT_EQ(ListBoxItems(ListOf(window)), (std::vector<std::string>{"WALL", "GATE"}));
    std::vector<LumpsName> pnames = {LumpsMakeName("PATCH0")};
    std::vector<LumpsTexture> textures;
    const LumpsBytes lump = LumpsEntryBytes(*app.currentWad, Index("TEXTURE1"));
    LumpsReadTextures(lump.data, lump.size, pnames, &textures);
    ASSERT_EQ(textures.size(), 2u);
    ASSERT_EQ(textures[0].patches.size(), 2u);
    EXPECT_EQ(textures[0].patches[1].pnamesIndex, 7);
    EXPECT_EQ(LumpsNameText(textures[1].name), "GATE");

    // Pasted where PNAMES has an eighth name, the bad patch would become that patch: refused.
    SelectTextures(window, {0});
    Command(IDM_COPY);
    CloseAllChildren();
    OpenFixtureDocument({{"PNAMES", PatchNamesLump({"P0", "P1", "P2", "P3", "P4", "P5", "P6",
                                                    "P7"})},
                         {"TEXTURE1", TextureLump({{"OWN", 8, 8, {{0, 0, 0}}}})}});
    HWND other = Open("TEXTURE1");
    SelectTextures(other, {0});
    Expect("Texture \"WALL\" names patch 7, which its PNAMES did not have; written here, it "
           "would name P7.",
           Press(IDOK));
    Command(IDM_PASTE);
    EXPECT_EQ(ListBoxItems(ListOf(other)), std::vector<std::string>{"OWN"});
    EXPECT_EQ(app.docSaved, 1);
}

// A patch that cannot be drawn is outlined in red over its place; the rest is drawn.
TEST_F(TextureTest, MissingPatchIsOutlinedInRed)
{
    Start();
    OpenFixtureDocument({{"PNAMES", PatchNamesLump({"PATCH0", "PATCH1"})},
                         {"TEXTURE1", TextureLump({{"WALL", 8, 8, {{0, 0, 0}, {4, 4, 1}}}})},
                         {"PATCH0", SolidPatch(4, 4, 20)},
                         {"PLAYPAL", PatternPalette()}});
    HWND window = Open("TEXTURE1");
    ASSERT_EQ(ShownZoom(window), 8);
    const std::vector<uint8_t> palette = PatternPalette();
    EXPECT_EQ(ScreenPixel(window, 8, 8, 1, 1), RGB(palette[63], palette[64], palette[65]));
    // The outline's two pixels along the left edge of the missing patch's place.
    const RECT area = Area(window);
    const int left = area.left + (area.right - area.left - 64) / 2 + 32;
    const int top = area.top + (area.bottom - area.top - 64) / 2 + 32;
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, left, top + 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, left + 1, top + 10), RGB(255, 0, 0));
    const COLORREF inside = GetPixel(dc, left + 10, top + 10);
    ReleaseDC(window, dc);
    EXPECT_TRUE(inside == RGB(0xCC, 0xCC, 0xCC) || inside == RGB(0x99, 0x99, 0x99))
        << "a checkerboard where no pixel is: " << std::hex << inside;
    EXPECT_EQ(ShownPicture(window).At(6, 6), (std::vector<int>{0, 0, 0, 0}));
}

// Largest integer zoom that fits, + and - within 1x to 8x, the picture centred; the window at the
// top-left of the MDI client at its smallest size.
TEST_F(TextureTest, ZoomFitsThePictureAndFollowsPlusAndMinus)
{
    Start();
    std::vector<Column> columns;
    for (int x = 0; x < 32; ++x)
        columns.push_back({{0, lumptest::Bytes(16, static_cast<uint8_t>(x))}});
    OpenFixtureDocument({{"PLAYPAL", PatternPalette()},
                         {"WIDE", Picture(32, 16, 3, -4, columns)},
                         {"SCREEN", lumptest::Bytes(64000, 42)}});
    const std::vector<uint8_t> palette = PatternPalette();
    auto colour = [&](int index) {
        return RGB(palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]);
    };

    HWND window = Open("WIDE");
    ASSERT_EQ(ClassOf(window), "MDITextureChild");
    RECT outer;
    GetWindowRect(window, &outer);
    MapWindowPoints(nullptr, app.mdiClient, reinterpret_cast<POINT*>(&outer), 2);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    MINMAXINFO limits = {};
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, outer.right - outer.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, outer.bottom - outer.top);
    const RECT area = Area(window);
    EXPECT_GE(area.right - area.left, 320) << "a 320x200 screen fits at 1x";
    EXPECT_GE(area.bottom - area.top, 200);

    EXPECT_EQ(ShownZoom(window), 8);
    EXPECT_TRUE(Contains(InfoLine(window),
                         "WIDE  32 x 16  offsets 3, -4  palette: this WAD  zoom 8x"))
        << InfoLine(window);
    EXPECT_EQ(GetFocus(), window);
    for (int x : {0, 13, 31})
        EXPECT_EQ(ScreenPixel(window, 32, 16, x, 9), colour(x)) << "column " << x;
    PressKey(VK_ADD);
    EXPECT_EQ(ShownZoom(window), 8) << "8x at most";
    PressKey(VK_SUBTRACT);
    PressKey(VK_OEM_MINUS);
    EXPECT_EQ(ShownZoom(window), 6);
    EXPECT_TRUE(Contains(InfoLine(window), "zoom 6x"));
    EXPECT_EQ(ScreenPixel(window, 32, 16, 31, 15), colour(31)) << "centred at 6x";
    for (int i = 0; i < 8; ++i)
        PressKey(VK_SUBTRACT);
    EXPECT_EQ(ShownZoom(window), 1) << "1x at least";
    PressKey(VK_OEM_PLUS);
    EXPECT_EQ(ShownZoom(window), 2);

    // A raw screen at the smallest size shows at 1x; a larger window fits a larger zoom.
    HWND screen = Open("SCREEN");
    EXPECT_EQ(ShownZoom(screen), 1);
    EXPECT_TRUE(Contains(InfoLine(screen), "SCREEN  320 x 200  offsets 0, 0")) << InfoLine(screen);
    MoveWindow(screen, 0, 0, 1000, 700, TRUE);
    Pump();
    const RECT larger = Area(screen);
    EXPECT_EQ(ShownZoom(screen),
              std::min((larger.right - larger.left) / 320, (larger.bottom - larger.top) / 200));
    EXPECT_EQ(ScreenPixel(screen, 320, 200, 0, 0), colour(42));
    EXPECT_EQ(ScreenPixel(screen, 320, 200, 160, 100), colour(42));
}

// TEXMENU is on the frame while a texture window is active, with the list's commands greyed in a
// picture's window; the main control has the focus; a second double-click activates the window
// already open.
TEST_F(TextureTest, MenuFocusAndSecondDoubleClick)
{
    Start();
    OpenFixtureDocument(TextureDocument());
    HWND picture = Open("WALL1");
    ASSERT_EQ(ClassOf(picture), "MDITextureChild");
    EXPECT_EQ(GetMenu(app.frameWnd), app.texMenu.menu);
    const int listCommands[] = {IDM_CUT,         IDM_COPY,        IDM_PASTE,    IDM_NEWENTRY,
                                IDM_DELETEENTRY, IDM_RENAMEENTRY, IDM_SELECTALL};
    for (int command : listCommands)
        EXPECT_TRUE(IsGreyed(app.texMenu.menu, command)) << command;
    EXPECT_FALSE(IsGreyed(app.texMenu.menu, IDM_EXPORT));
    PressKey('X', true);
    PressKey(VK_DELETE);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(app.docSaved, 1);

    HWND textures = Open("TEXTURE1");
    EXPECT_EQ(GetFocus(), ListOf(textures));
    for (int command : listCommands)
        EXPECT_FALSE(IsGreyed(app.texMenu.menu, command)) << command;
    // + and - reach the window from its list.
    const int zoom = ShownZoom(textures);
    PressKey(VK_SUBTRACT);
    EXPECT_EQ(ShownZoom(textures), zoom - 1);

    Open("WALL1");
    EXPECT_EQ(ActiveChild(), picture);
    EXPECT_EQ(GetFocus(), picture);
    EXPECT_EQ(TextureWindows().size(), 2u);
    for (int command : listCommands)
        EXPECT_TRUE(IsGreyed(app.texMenu.menu, command)) << command;
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    Pump();
    EXPECT_EQ(GetMenu(app.frameWnd), app.dirMenu.menu);
    Open("TEXTURE1");
    EXPECT_EQ(ActiveChild(), textures);
    EXPECT_EQ(GetMenu(app.frameWnd), app.texMenu.menu);

    Command(IDM_CLOSEWINDOW);
    EXPECT_FALSE(IsWindow(textures));
}

// The window follows the document: an entry added before its own, a patch changed, its entry
// renamed or deleted (a warning instead of stale data), the document closed.
TEST_F(TextureTest, WindowFollowsTheDocument)
{
    Start();
    OpenFixtureDocument(TextureDocument());
    HWND picture = Open("WALL2");
    HWND textures = Open("TEXTURE1");
    SelectTextures(textures, {1});  // B: WALL2 alone
    const Rgba before = ShownPicture(textures);

    // An entry before them: both follow by name.
    NotifyEntryList(0, LBN_SELCHANGE);
    Expect("New Entry Name", Press(IDOK));
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    Command(IDM_NEWENTRY);
    ASSERT_EQ(Index("NEWENTRY"), 0);
    Open("WALL2");
    EXPECT_EQ(ActiveChild(), picture);
    EXPECT_EQ(TextureWindows().size(), 2u);

    // WALL2 imported anew: the texture drawn from it shows the new pixels.
    const std::string lump = TestFolder() + "wall2.lmp";
    WriteFile(lump, SolidPatch(8, 8, 200));
    NotifyEntryList(Index("WALL2"), LBN_SELCHANGE);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    Expect("Import Lump", ChooseFile(lump));
    Command(IDM_IMPORT);
    const Rgba after = ShownPicture(textures);
    ASSERT_EQ(after.width, 8);
    EXPECT_NE(after, before);
    const std::vector<uint8_t> palette = PatternPalette();
    EXPECT_EQ(after.At(3, 0), (std::vector<int>{palette[609], palette[610], palette[611], 255}));
    EXPECT_EQ(ShownPicture(picture).At(3, 0), after.At(3, 0));

    // Renamed: the picture's window follows it under its new name, the texture misses its patch
    // by the old one; renamed back: the texture has it again.
    NotifyEntryList(Index("WALL2"), LBN_SELCHANGE);
    Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "WALL9", IDOK));
    Command(IDM_RENAMEENTRY);
    EXPECT_TRUE(Contains(InfoLine(picture), "WALL9  8 x 8")) << InfoLine(picture);
    EXPECT_EQ(WindowText(picture), "WALL9");
    EXPECT_EQ(ShownPicture(picture).At(3, 0), after.At(3, 0));
    EXPECT_TRUE(Contains(InfoLine(textures), "missing WALL2")) << InfoLine(textures);
    NotifyEntryList(Index("WALL9"), LBN_SELCHANGE);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "WALL2", IDOK));
    Command(IDM_RENAMEENTRY);
    EXPECT_TRUE(Contains(InfoLine(picture), "WALL2  8 x 8")) << InfoLine(picture);
    EXPECT_EQ(WindowText(picture), "WALL2");
    EXPECT_EQ(ShownPicture(textures).At(3, 0), after.At(3, 0));

    // A raw screen imported into WALL2 is shown as one, as a window opened on it would; its
    // Undo shows the picture again.
    WriteFile(lump, Bytes(320 * 200, 7));
    NotifyEntryList(Index("WALL2"), LBN_SELCHANGE);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    Expect("Import Lump", ChooseFile(lump));
    Command(IDM_IMPORT);
    EXPECT_TRUE(Contains(InfoLine(picture), "WALL2  320 x 200")) << InfoLine(picture);
    EXPECT_EQ(ShownPicture(picture).width, 320);
    PressKey('Z', true);
    EXPECT_TRUE(Contains(InfoLine(picture), "WALL2  8 x 8")) << InfoLine(picture);
    EXPECT_EQ(ShownPicture(picture).At(3, 0), after.At(3, 0));

    // TEXTURE1 deleted.
    NotifyEntryList(Index("TEXTURE1"), LBN_SELCHANGE);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    Command(IDM_DELETEENTRY);
    EXPECT_EQ(InfoLine(textures), "TEXTURE1 is no longer in the WAD: it was deleted.");
    EXPECT_TRUE(ListBoxItems(ListOf(textures)).empty());

    // WALL2 deleted: a warning, nothing to export.
    NotifyEntryList(Index("WALL2"), LBN_SELCHANGE);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
    Command(IDM_DELETEENTRY);
    EXPECT_EQ(InfoLine(picture), "WALL2 is no longer in the WAD: it was deleted.");
    EXPECT_EQ(ShownPicture(picture).width, 0);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(picture), 0);
    Expect("Unable to export. No picture is shown.", Press(IDOK));
    PressKey('E', true);

    // Closing the document closes them.
    Expect("Save current wad before closing it?", Press(IDNO));
    Command(IDM_CLOSE);
    EXPECT_TRUE(TextureWindows().empty());
}

}  // namespace

// The lump library on the Freedoom IWADs: every entry typed as its markers, namespaces and
// name say, everything decoded, and the texture lumps written back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fosker.h"
#include "lumps.h"
#include "pellam.h"
#include "wad_fixture.h"

using wadtest::FreedoomPath;
using wadtest::NameOf;

namespace {

// Two Freedoom IWADs are loaded and typed once for the whole suite, and the tests then read them
// from one shared static array. Each type sits at the index of its directory entry, so types[i]
// and record.entries[i] must be used together. One test checks the types against rules worked out
// separately from names, sizes and markers; others choose a decoder by those same types, so a
// wrong type there also shows up as a failed decode. The remaining tests look lumps up by name, or
// write them back and compare bytes, pixels or offsets.
struct Iwad {
    const char* file;
    WadRecord record;
    std::vector<LumpsType> types;
};

// A text shorter than the prefix is no error: compare clamps the length to what is there, so "D"
// against "DS" compares unequal and gives false.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// ExMy or MAPxx.
bool IsMapName(const std::string& name)
{
    // The bound is tested before the character is read, and the cast is needed because isdigit is
    // undefined for negative char values.
    auto digit = [&](size_t i) { return i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); };
    // The lengths must match exactly: "E1M1" and "MAP01" pass, while "E1M10" and "MAP1" do not.
    // Testing the length first also keeps name[0] and name[2] in range.
    return (name.size() == 4 && name[0] == 'E' && digit(1) && name[2] == 'M' && digit(3)) ||
           (name.size() == 5 && StartsWith(name, "MAP") && digit(3) && digit(4));
}

class LumpsFreedoom : public ::testing::Test {
protected:
    // A failed load ends this function at once, so the IWADs after it stay unloaded and untyped.
    static void SetUpTestSuite()
    {
        for (Iwad& iwad : iwads_) {
            // Releasing first lets the set-up run again in one process without leaking the earlier
            // record. On the first run the record is the empty one from the array's initialiser.
            PellamDeallocWad(&iwad.record);
            ASSERT_TRUE(FoskerLoadWadFile(FreedoomPath(iwad.file).c_str(), &iwad.record))
                << iwad.file
                << " is missing or does not load: install the Debian package freedoom";
            iwad.types = LumpsTypeDirectory(iwad.record);
        }
    }
    static void TearDownTestSuite()
    {
        for (Iwad& iwad : iwads_)
            PellamDeallocWad(&iwad.record);
    }
    // The result is negative when there is no such entry. Callers that index with it directly must
    // therefore ask only for names the IWAD has; the loop over TEXTURE1 and TEXTURE2 tests for it.
    static int32_t IndexOf(const Iwad& iwad, const char* name)
    {
        return PellamGetEntryIndex(&iwad.record, name);
    }
    // Static because the framework builds a new fixture object for each test, while the loaded
    // records have to outlive them all.
    static Iwad iwads_[2];
};

// The order matters: several tests take index 1 as freedoom2.wad.
Iwad LumpsFreedoom::iwads_[2] = {{"freedoom1.wad", {}, {}}, {"freedoom2.wad", {}, {}}};

// The walk keeps two pieces of state, the open namespace and the map lumps still due, and the
// order of the branches decides which rule wins. Entries that match no branch are only counted.
TEST_F(LumpsFreedoom, TypesAgreeWithMarkersNamespacesAndNames)
{
    for (const Iwad& iwad : iwads_) {
        const WadRecord& wad = iwad.record;
        ASSERT_EQ(iwad.types.size(), static_cast<size_t>(wad.numEntries));
        std::map<std::string, int> counts;
        // The letter of the open namespace, or 0 outside any.
        char space = 0;
        int mapLumpsLeft = 0, maps = 0;
        for (int32_t i = 0; i < wad.numEntries; ++i) {
            const std::string name = NameOf(wad.entries[i]);
            const LumpsType type = iwad.types[i];
            ++counts[LumpsTypeName(type)];
            const std::string where = std::string(iwad.file) + " entry " + std::to_string(i) + " " + name;
            // Only one-letter markers count. F_START has 7 characters and F_END 5, whereas
            // F1_START has 8 and F1_END 6, so nested markers leave the outer namespace open.
            const bool opens = name.size() == 7 && name.substr(1) == "_START";
            const bool closes = name.size() == 5 && name.substr(1) == "_END";
            if (opens)
                space = name[0];
            else if (closes)
                space = 0;
            // This comes first because a map's lumps are known by position alone; an empty one
            // would otherwise be expected to be a plain marker.
            if (mapLumpsLeft > 0) {
                --mapLumpsLeft;
                EXPECT_EQ(type, LumpsType::mapLump) << where;
            } else if (IsMapName(name)) {
                ++maps;
                // The marker itself is not counted: with the marker at entry i, entries i + 1 to i
                // + 10 are map lumps and i + 11 is judged afresh.
                mapLumpsLeft = 10;  // THINGS ... BLOCKMAP
                EXPECT_EQ(type, LumpsType::mapMarker) << where;
            } else if (wad.entries[i].size == 0) {
                // Must precede the namespace tests: F_START has already set the namespace to 'F'
                // by now and would otherwise be expected to be a flat.
                EXPECT_EQ(type, LumpsType::marker) << where;
            } else if (space == 'F') {
                EXPECT_EQ(type, LumpsType::flat) << where;
            } else if (space == 'S' || space == 'P') {
                EXPECT_EQ(type, LumpsType::picture) << where;
            } else if (StartsWith(name, "D_")) {
                // The name prefixes are tried only after the namespaces, so a sprite or patch
                // whose name happens to begin with "DS" is still expected to be a picture.
                EXPECT_EQ(type, LumpsType::midi) << where;
            } else if (StartsWith(name, "DP")) {
                EXPECT_EQ(type, LumpsType::speakerSound) << where;
            } else if (StartsWith(name, "DS")) {
                // Four-byte placeholders hold no sound.
                EXPECT_EQ(type, wad.entries[i].size == 4 ? LumpsType::data : LumpsType::dmxSound)
                    << where;
            }
        }
        // Four episodes of nine maps make 36; MAP01 to MAP32 make 32.
        EXPECT_EQ(maps, std::string(iwad.file) == "freedoom1.wad" ? 36 : 32);
        // The total also catches map lumps typed where the walk had no expectation: 36 maps allow
        // exactly 360, 32 maps 320.
        EXPECT_EQ(counts["Map lump"], maps * 10);
        struct Named {
            const char* name;
            LumpsType type;
        };
        // These names match none of the prefixes above, so their types are checked one by one.
        // GENMIDI is an instrument bank, not a song, hence plain data.
        for (const Named& named : {Named{"PLAYPAL", LumpsType::playpal},
                                   Named{"COLORMAP", LumpsType::colormap},
                                   Named{"ENDOOM", LumpsType::endoom},
                                   Named{"PNAMES", LumpsType::pnames},
                                   Named{"TEXTURE1", LumpsType::textures},
                                   Named{"TITLEPIC", LumpsType::picture},
                                   Named{"STBAR", LumpsType::picture},
                                   Named{"M_DOOM", LumpsType::picture},
                                   Named{"DEHACKED", LumpsType::text},
                                   Named{"GENMIDI", LumpsType::data},
                                   Named{"DEMO1", LumpsType::data}})
            EXPECT_EQ(iwad.types[IndexOf(iwad, named.name)], named.type)
                << iwad.file << " " << named.name;
        std::string table;
        for (const auto& [typeName, count] : counts)
            table += " " + typeName + "=" + std::to_string(count);
        // The first nine characters, "freedoom1" or "freedoom2", make a property key without the
        // extension. The table is only a record for the reader; nothing is asserted on it.
        RecordProperty(std::string(iwad.file, 9), table);
        std::printf("%s:%s\n", iwad.file, table.c_str());
    }
}

// A type without a case leaves the result as constructed, and the check after the switch relies on
// that being ok. A new case must therefore assign the result, or its failures go unseen.
TEST_F(LumpsFreedoom, DecodesEveryPictureFlatTextureMapAndSound)
{
    for (const Iwad& iwad : iwads_) {
        const WadRecord& wad = iwad.record;
        const LumpsPatchSource patches = LumpsMakePatchSource(wad, nullptr);
        int textures = 0;
        for (int32_t i = 0; i < wad.numEntries; ++i) {
            const std::string where = std::string(iwad.file) + " entry " + std::to_string(i) + " " +
                                      NameOf(wad.entries[i]);
            const LumpsBytes lump = LumpsEntryBytes(wad, i);
            LumpsImage image;
            LumpsResult result;
            switch (iwad.types[i]) {
            case LumpsType::picture:
                result = LumpsDecodePicture(lump.data, lump.size, &image);
                break;
            case LumpsType::flat:
                result = LumpsDecodeFlat(lump.data, lump.size, &image);
                // Folds both sides into one number: 64 * 100 + 64 = 6464.
                EXPECT_EQ(image.width * 100 + image.height, 6464) << where;
                break;
            case LumpsType::mapMarker: {
                LumpsMapRange range;
                ASSERT_TRUE(LumpsFindMap(wad, i, &range)) << where;
                LumpsMap map;
                result = LumpsReadMap(wad, range, &map);
                // LINEDEFS is the second lump behind the marker and THINGS the first. Records
                // times record size must equal the whole lump, so no record may be lost.
                EXPECT_EQ(map.lines.size() * 14, wad.entries[i + 2].size) << where;
                EXPECT_EQ(map.things.size() * 10, wad.entries[i + 1].size) << where;
                break;
            }
            case LumpsType::textures: {
                std::vector<LumpsName> pnames;
                std::vector<LumpsTexture> list;
                result = LumpsReadTextureEntry(wad, i, nullptr, &pnames, &list);
                for (const LumpsTexture& texture : list) {
                    std::vector<LumpsPatchProblem> problems;
                    // Kept apart from the result of reading the list, so that each texture fails
                    // under its own name and the read is still checked after the switch.
                    const LumpsResult drawn =
                        LumpsCompositeTexture(texture, patches, &image, &problems);
                    EXPECT_EQ(drawn.status, LumpsStatus::ok)
                        << where << " " << LumpsNameText(texture.name) << ": " << drawn.reason;
                    ++textures;
                }
                break;
            }
            case LumpsType::dmxSound: {
                LumpsSound sound;
                result = LumpsReadDmxSound(lump.data, lump.size, &sound);
                break;
            }
            case LumpsType::endoom: {
                LumpsEndoom screen;
                result = LumpsReadEndoom(lump.data, lump.size, &screen);
                break;
            }
            default:
                break;
            }
            EXPECT_EQ(result.status, LumpsStatus::ok) << where << ": " << result.reason;
        }
        // Guards against an empty success: were the texture lumps typed as something else, no
        // texture would be drawn and the loop would still pass.
        EXPECT_GT(textures, 400) << iwad.file;
    }
}

TEST_F(LumpsFreedoom, ValuesAPersonCanCheck)
{
    const Iwad& freedoom2 = iwads_[1];
    LumpsImage image;
    const LumpsBytes title = LumpsEntryBytes(freedoom2.record, IndexOf(freedoom2, "TITLEPIC"));
    ASSERT_EQ(LumpsDecodePicture(title.data, title.size, &image).status, LumpsStatus::ok);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    const LumpsBytes flat = LumpsEntryBytes(freedoom2.record, IndexOf(freedoom2, "FLOOR4_8"));
    ASSERT_EQ(LumpsDecodeFlat(flat.data, flat.size, &image).status, LumpsStatus::ok);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
    // A flat has no header and is stored row by row, so the pixel at row 10, column 3 is byte 643
    // of the lump.
    EXPECT_EQ(image.pixels[64 * 10 + 3], flat.data[64 * 10 + 3]);

    // MAP01 of freedoom2.wad: LINEDEFS 14,966 bytes (14 each), THINGS 1,620 (10 each),
    // VERTEXES 4,032 (4 each), SECTORS 5,148 (26 each).
    LumpsMapRange range;
    ASSERT_TRUE(LumpsFindMap(freedoom2.record, IndexOf(freedoom2, "MAP01"), &range));
    // The marker and its ten lumps; the end is one past the last.
    EXPECT_EQ(range.end - range.marker, 11);
    EXPECT_EQ(range.format, LumpsMapFormat::doom);
    LumpsMap map;
    ASSERT_EQ(LumpsReadMap(freedoom2.record, range, &map).status, LumpsStatus::ok);
    // The counts follow from the sizes above: 14,966 / 14 = 1,069 lines, 1,620 / 10 = 162 things,
    // 4,032 / 4 = 1,008 vertices and 5,148 / 26 = 198 sectors.
    EXPECT_EQ(map.lines.size(), 1069u);
    EXPECT_EQ(map.things.size(), 162u);
    EXPECT_EQ(map.vertices.size(), 1008u);
    EXPECT_EQ(map.sectorCount, 198);
    EXPECT_EQ(map.skippedLines, 0);
    EXPECT_EQ(std::count_if(map.things.begin(), map.things.end(),
                            [](const LumpsThing& thing) { return thing.type == 1; }),
              1);  // one player 1 start
}

TEST_F(LumpsFreedoom, TextureListsWriteBackByteForByte)
{
    for (const Iwad& iwad : iwads_) {
        const LumpsBytes pnamesBytes = LumpsEntryBytes(iwad.record, IndexOf(iwad, "PNAMES"));
        std::vector<LumpsName> pnames;
        // The names have to be read first, since the texture lists below resolve their patch
        // indices against them.
        ASSERT_EQ(LumpsReadPatchNames(pnamesBytes.data, pnamesBytes.size, &pnames).status,
                  LumpsStatus::ok);
        EXPECT_EQ(LumpsWritePatchNames(pnames),
                  std::vector<uint8_t>(pnamesBytes.data, pnamesBytes.data + pnamesBytes.size));
        for (const char* name : {"TEXTURE1", "TEXTURE2"}) {
            const int32_t index = IndexOf(iwad, name);
            // An IWAD need not have both texture lumps, so an absent one is passed over.
            if (index < 0)
                continue;
            const LumpsBytes lump = LumpsEntryBytes(iwad.record, index);
            std::vector<LumpsTexture> textures;
            ASSERT_EQ(LumpsReadTextures(lump.data, lump.size, pnames, &textures).status,
                      LumpsStatus::ok);
            // The writer gets a copy it may change. Comparing it with the original names
            // afterwards shows that none was added or moved.
            std::vector<LumpsName> written = pnames;
            std::vector<uint8_t> bytes;
            ASSERT_EQ(LumpsWriteTextures(textures, &written, &bytes).status, LumpsStatus::ok);
            EXPECT_EQ(bytes, std::vector<uint8_t>(lump.data, lump.data + lump.size))
                << iwad.file << " " << name;
            EXPECT_EQ(written, pnames) << iwad.file << " " << name;
        }
    }
}

}  // namespace

// Every picture and flat of freedoom2.wad exported as an indexed PNG and imported back: the same
// pixels, mask and offsets, and for a picture the same bytes as our writer gives the original.
TEST_F(LumpsFreedoom, PicturesAndFlatsComeBackFromTheirPngs)
{
    const Iwad& freedoom2 = iwads_[1];
    const LumpsBytes playpal = LumpsEntryBytes(freedoom2.record, IndexOf(freedoom2, "PLAYPAL"));
    // The copy below reads a full palette, so a shorter lump has to stop the test here. Only the
    // first palette of the lump is used.
    ASSERT_GE(playpal.size, kLumpsPaletteSize);
    LumpsPalette palette;
    std::copy(playpal.data, playpal.data + kLumpsPaletteSize, palette.begin());
    int pictures = 0, flats = 0, transparent = 0;
    for (int32_t i = 0; i < freedoom2.record.numEntries; ++i) {
        const LumpsType type = freedoom2.types[i];
        if (type != LumpsType::picture && type != LumpsType::flat)
            continue;
        const std::string where = NameOf(freedoom2.record.entries[i]);
        const LumpsBytes lump = LumpsEntryBytes(freedoom2.record, i);
        const bool picture = type == LumpsType::picture;
        LumpsImage image;
        // Both decoders have the same signature, so the condition picks the function and the
        // arguments are shared.
        ASSERT_EQ((picture ? LumpsDecodePicture : LumpsDecodeFlat)(lump.data, lump.size, &image)
                      .status,
                  LumpsStatus::ok)
            << where;
        std::vector<uint8_t> written;
        ASSERT_EQ(LumpsWritePicture(image, &written).status, LumpsStatus::ok) << where;
        std::vector<uint8_t> png;
        ASSERT_TRUE(LumpsEncodeIndexedPng(image, palette, picture, &png)) << where;
        std::vector<uint8_t> imported;
        // The import gets the palette the export used; with another one the colour indices could
        // not be expected to come back unchanged.
        const LumpsResult result =
            LumpsImportImage(png.data(), png.size(),
                             picture ? LumpsPictureKind::picture : LumpsPictureKind::flat, palette,
                             {}, &imported);
        ASSERT_EQ(result.status, LumpsStatus::ok) << where << ": " << result.reason;
        if (!picture) {
            // A flat is nothing but its pixels, so it can be compared with the lump itself.
            EXPECT_EQ(imported, std::vector<uint8_t>(lump.data, lump.data + lump.size)) << where;
            ++flats;
            continue;
        }
        // Compared with our own writer's output and not with the lump, because the same picture
        // can be split into posts in more than one way.
        EXPECT_EQ(imported, written) << where;
        LumpsImage back;
        // Equal bytes alone would miss a mistake the writer makes both times, so the import is
        // decoded and compared with the original image too.
        ASSERT_EQ(LumpsDecodePicture(imported.data(), imported.size(), &back).status,
                  LumpsStatus::ok)
            << where;
        EXPECT_EQ(back.mask, image.mask) << where;
        EXPECT_EQ(back.pixels, image.pixels) << where;  // 0 under a clear mask, both
        EXPECT_EQ(back.leftOffset, image.leftOffset) << where;
        EXPECT_EQ(back.topOffset, image.topOffset) << where;
        // Adds 1 for a picture with at least one clear pixel, however many it has.
        transparent += std::count(image.mask.begin(), image.mask.end(), 0) > 0;
        ++pictures;
    }
    // Exact counts, so even one lump typed differently is noticed. They belong to the installed
    // Freedoom release and change with its contents.
    EXPECT_EQ(pictures, 2783);
    EXPECT_EQ(flats, 233);
    // Makes sure the mask comparison above was tried on many pictures that do have clear pixels.
    EXPECT_GT(transparent, 1800);
}

// The Weapon preset gives Freedoom's weapon sprites the offsets they have: the chaingun both;
// the pistol and the shotgun their top, the artists having moved them a few pixels off centre;
// the rocket launcher and the BFG their left, the artists having let them reach below the
// screen.
TEST_F(LumpsFreedoom, WeaponOffsetsAreThoseOfFreedoomsWeaponSprites)
{
    const Iwad& freedoom2 = iwads_[1];
    // A true flag demands the exact offset; a false one only loosens the check and does not
    // require a difference.
    struct Case {
        const char* name;
        bool sameLeft, sameTop;
    };
    const Case cases[] = {{"CHGGA0", true, true},  {"CHGGB0", true, true},
                          {"PISGA0", false, true}, {"SHTGA0", false, true},
                          {"MISGA0", true, false}, {"BFGGA0", true, false}};
    for (const Case& c : cases) {
        const LumpsBytes lump = LumpsEntryBytes(freedoom2.record, IndexOf(freedoom2, c.name));
        LumpsPictureHeader header;
        ASSERT_TRUE(LumpsReadPictureHeader(lump.data, lump.size, &header)) << c.name;
        int32_t left = 0, top = 0;
        LumpsChangedOffsets(header, {LumpsOffsetMode::weapon, 0, 0}, &left, &top);
        // A tolerance of 0 means equality. For PISGA0 the left offset may be up to 7 off while the
        // top must match; for MISGA0 the left must match and the top may be up to 12 off.
        EXPECT_NEAR(left, header.leftOffset, c.sameLeft ? 0 : 7) << c.name;
        EXPECT_NEAR(top, header.topOffset, c.sameTop ? 0 : 12) << c.name;
    }
}

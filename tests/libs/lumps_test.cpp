/*
 * Checks the lump library against lumps and directories built by hand, with the expected values
 * worked out from the same bytes. Decoders of a single lump get a pointer and a size; whatever
 * depends on neighbours or on other lumps gets the record of a Wad that RecordOf has filled from a
 * list of entries. Reader and writer pairs are checked by round trip, so the bytes written must
 * equal the bytes read. Two failure statuses run through the tests: damaged still delivers the
 * part that could be read, while refused delivers no result. Each test builds its own data, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lumps.h"
#include "lumps_fixtures.h"
#include "lumps_test_support.h"
#include "wad_fixture.h"

using lumptest::Bytes;
using lumptest::Column;
using lumptest::Entry;
using lumptest::ExactCopy;
using lumptest::Picture;
using lumptest::PatchNamesLump;
using lumptest::PlacedPatch;
using lumptest::RecordOf;
using lumptest::Repeat;
using lumptest::TextureLump;
using lumptest::Writer;
using wadtest::Wad;

namespace {

// Builds a PNAMES list for the texture tests. Order matters: patch index i in a TextureLump means
// element i here, so moving a name changes which patch the textures use.
std::vector<LumpsName> Names(const std::vector<const char*>& texts)
{
    std::vector<LumpsName> names;
    for (const char* text : texts)
        names.push_back(LumpsMakeName(text));
    return names;
}

// Makes a lump in which one byte value repeats, for cases where the size or the name decides and
// the content should give no hint of its own.
Bytes Filled(size_t size, uint8_t value)
{
    return Bytes(size, value);
}

}  // namespace

// Runs the whole damage table through one loop. The checks are EXPECTs, so a fixture that fails
// doesn't hide those behind it, and its label tells which one it was.
TEST(LumpsDamagedInput, EachFixtureIsReportedAndNothingOutsideItsLumpIsRead)
{
    for (const lumptest::LumpFixture& fixture : lumptest::DamagedFixtures()) {
        const LumpsResult result = lumptest::RunFixture(fixture);
        EXPECT_EQ(result.status, fixture.expected) << fixture.label << ": " << result.reason;
        // Looks for a piece of the reason, so the wording around it may change. The piece still
        // separates faults that share a status, such as a bad column table and a post past the
        // lump's end.
        EXPECT_NE(result.reason.find(fixture.reasonPart), std::string::npos)
            << fixture.label << ": " << result.reason;
    }
}

// Types one long directory in which the rows influence each other. A start marker, an end marker
// or a map marker changes what the following rows mean, so a row put in the middle can change the
// expected types behind it.
TEST(LumpsTypeDirectory, TypesEachEntryFromItsNameSizeBytesAndNeighbours)
{
    const Bytes picture = lumptest::SmallPicture();
    // The count of 4 equals the samples behind the 8-byte header, which makes this a complete
    // sound of 12 bytes.
    const Bytes dmx = Writer().u16(3).u16(11025).u32(4).raw({128, 129, 130, 131}).bytes;
    const Bytes endoom = Filled(4000, 0x41);
    struct Row {
        Entry entry;
        LumpsType type;
    };
    // Row i becomes directory entry i. The same bytes appear in several places to show that the
    // place decides: 4,096 bytes of 7 are data as FLOOR1 before F_START, a flat as FLAT1 behind
    // it, and data again as AFTER once FF_END has closed the namespace. Likewise VERTEXES and
    // SECTORS are map lumps under MYMAP, where four map lumps stand together, but plain data under
    // NOTAMAP, where they are the only two.
    const std::vector<Row> rows = {
        {{"PLAYPAL", Filled(10752, 0)}, LumpsType::playpal},
        {{"COLORMAP", Filled(8704, 0)}, LumpsType::colormap},
        {{"ENDOOM", endoom}, LumpsType::endoom},
        {{"ENDTEXT", endoom}, LumpsType::endoom},
        {{"ENDBOOM", endoom}, LumpsType::endoom},
        {{"ENDSTRF", endoom}, LumpsType::endoom},
        {{"ENDOOM", Filled(10, 0x41)}, LumpsType::text},  // not 4,000 bytes: by its content
        {{"PNAMES", PatchNamesLump({"P1"})}, LumpsType::pnames},
        {{"TEXTURE1", TextureLump({})}, LumpsType::textures},
        {{"TEXTURE2", TextureLump({})}, LumpsType::textures},
        {{"TITLEPIC", picture}, LumpsType::picture},
        {{"FLOOR1", Filled(4096, 7)}, LumpsType::data},  // 4,096 bytes, no flat namespace
        {{"F_START", {}}, LumpsType::marker},
        {{"FLAT1", Filled(4096, 7)}, LumpsType::flat},
        {{"F1_START", {}}, LumpsType::marker},  // nested: still flats
        {{"FLAT2", Filled(4096, 0)}, LumpsType::flat},
        {{"SCROLL", Filled(64 * 128, 9)}, LumpsType::flat},
        {{"F1_END", {}}, LumpsType::marker},
        {{"ODDFLAT", Filled(4000, 7)}, LumpsType::data},
        {{"FF_END", {}}, LumpsType::marker},  // F_START ... FF_END closes too
        {{"AFTER", Filled(4096, 7)}, LumpsType::data},
        {{"SS_START", {}}, LumpsType::marker},
        {{"TROOA1", picture}, LumpsType::picture},
        {{"S_END", {}}, LumpsType::marker},
        {{"RAWSCRN", Filled(64000, 0)}, LumpsType::rawScreen},
        {{"DSPISTOL", dmx}, LumpsType::dmxSound},
        // As long as a raw screen: the count that fills the lump makes it a sound.
        {{"DSLONG", Writer().u16(3).u16(11025).u32(63992).raw(Filled(63992, 128)).bytes},
         LumpsType::dmxSound},
        {{"DPPISTOL", Writer().u16(0).u16(3).u8(1).u8(2).u8(3).bytes}, LumpsType::speakerSound},
        {{"DSEMPTY", Filled(4, 0)}, LumpsType::data},  // a speaker header of no tones
        // Counts past the lump: damaged sounds under a sound's name, data under another.
        {{"DSCUT", Writer().u16(3).u16(11025).u32(100).u8(128).bytes}, LumpsType::dmxSound},
        {{"CUT", Writer().u16(3).u16(11025).u32(100).u8(128).bytes}, LumpsType::data},
        {{"DPCUT", Writer().u16(0).u16(9).u8(1).bytes}, LumpsType::speakerSound},
        {{"CUT", Writer().u16(0).u16(9).u8(1).bytes}, LumpsType::data},
        {{"D_RUNNIN", Writer().text("MUS\x1A").u16(0).bytes}, LumpsType::mus},
        {{"D_MIDI", Writer().text("MThd").u32(6).bytes}, LumpsType::midi},
        {{"LOGO", Writer().text("\x89PNG\r\n\x1A\n").u32(0).bytes}, LumpsType::png},
        {{"DEHACKED", Writer().text("Patch File\r\n\tThing 1\r\n").bytes}, LumpsType::text},
        {{"BINARY", Writer().text("abc\x1B").bytes}, LumpsType::data},
        {{"DEMO1", Filled(100, 1)}, LumpsType::data},
        {{"EMPTY", {}}, LumpsType::marker},
        // A Doom map, then a Hexen one, then a UDMF one holding a lump of its own.
        {{"E1M1", {}}, LumpsType::mapMarker},
        {{"THINGS", Filled(10, 0)}, LumpsType::mapLump},
        {{"LINEDEFS", Filled(14, 0)}, LumpsType::mapLump},
        {{"SIDEDEFS", Filled(30, 0)}, LumpsType::mapLump},
        {{"VERTEXES", Filled(8, 0)}, LumpsType::mapLump},
        {{"MAP01", Filled(3, 1)}, LumpsType::mapMarker},  // a marker may hold data
        {{"THINGS", Filled(20, 0)}, LumpsType::mapLump},
        {{"LINEDEFS", Filled(16, 0)}, LumpsType::mapLump},
        {{"BEHAVIOR", Filled(16, 0)}, LumpsType::mapLump},
        {{"MAP02", {}}, LumpsType::mapMarker},
        {{"TEXTMAP", Writer().text("namespace=\"zdoom\";").bytes}, LumpsType::mapLump},
        {{"ZNODES", Filled(30, 0)}, LumpsType::mapLump},
        {{"ENDMAP", {}}, LumpsType::mapLump},
        // Four binary map lumps, not THINGS first, still make a map; two do not.
        {{"MYMAP", {}}, LumpsType::mapMarker},
        {{"VERTEXES", Filled(8, 0)}, LumpsType::mapLump},
        {{"LINEDEFS", Filled(14, 0)}, LumpsType::mapLump},
        {{"SIDEDEFS", Filled(30, 0)}, LumpsType::mapLump},
        {{"SECTORS", Filled(26, 0)}, LumpsType::mapLump},
        {{"NOTAMAP", {}}, LumpsType::marker},
        {{"VERTEXES", Filled(8, 0)}, LumpsType::data},
        {{"SECTORS", Filled(26, 0)}, LumpsType::data},
        // Text maps run to the first ENDMAP behind them; the last finds none and ends behind
        // its TEXTMAP. A flat namespace opened inside a map does not count.
        {{"MAP03", {}}, LumpsType::mapMarker},
        {{"TEXTMAP", Writer().text("x=1;").bytes}, LumpsType::mapLump},
        {{"F_START", {}}, LumpsType::mapLump},
        {{"ENDMAP", {}}, LumpsType::mapLump},
        {{"MAP04", {}}, LumpsType::mapMarker},
        {{"TEXTMAP", Writer().text("x=1;").bytes}, LumpsType::mapLump},
        {{"ENDMAP", {}}, LumpsType::mapLump},
        {{"MAP05", {}}, LumpsType::mapMarker},
        {{"TEXTMAP", Writer().text("x=1;").bytes}, LumpsType::mapLump},
        {{"FLOOR2", Filled(4096, 7)}, LumpsType::data},
    };
    // Only the entries go into the directory; the expected types stay in rows, matched by
    // position.
    std::vector<Entry> entries;
    for (const Row& row : rows)
        entries.push_back(row.entry);
    Wad wad;
    RecordOf(wad.get(), entries);
    const std::vector<LumpsType> types = LumpsTypeDirectory(wad.record);
    // Must stop the test on a mismatch, because the loop below indexes types by row number.
    ASSERT_EQ(types.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        // Compares type names, so a failure prints words instead of enum numbers. One side is made
        // a std::string so that the text is compared and not two pointers.
        EXPECT_EQ(LumpsTypeName(types[i]), std::string(LumpsTypeName(rows[i].type)))
            << "entry " << i << " " << rows[i].entry.name;
        // One entry typed alone, and its map found, agree with the whole directory's typing.
        EXPECT_EQ(LumpsTypeName(LumpsTypeEntry(wad.record, index)),
                  std::string(LumpsTypeName(types[i])))
            << "entry " << i << " " << rows[i].entry.name;
        // The range itself is not looked at here; the return value alone must say yes for exactly
        // the entries typed as map marker or map lump. This ties the map search to the typing,
        // which would otherwise be free to disagree about where a map ends.
        LumpsMapRange range;
        EXPECT_EQ(LumpsFindMap(wad.record, index, &range),
                  types[i] == LumpsType::mapMarker || types[i] == LumpsType::mapLump)
            << "entry " << i << " " << rows[i].entry.name;
    }
    // The indices just outside both ends, -1 and the entry count, must give data and not read past
    // the directory.
    EXPECT_EQ(LumpsTypeEntry(wad.record, -1), LumpsType::data);
    EXPECT_EQ(LumpsTypeEntry(wad.record, static_cast<int32_t>(rows.size())), LumpsType::data);
}

// Asks for the map at chosen entries of one directory that holds a Doom, a Hexen and a UDMF map,
// with entries outside any map before and behind them.
TEST(LumpsFindMap, FindsTheMapOfItsMarkerAndOfEachOfItsLumps)
{
    Wad wad;
    // The numbers at the right are the entry indices that the ranges and cases below use, so an
    // entry added here shifts them all. Entries 11 to 13 look like a Doom map of their own, but
    // they lie between the TEXTMAP at 9 and the ENDMAP at 14 and so belong to MAP03.
    RecordOf(wad.get(), {{"PLAYPAL", Filled(768, 0)},                         // 0
                         {"MAP01", {}},                                       // 1
                         {"THINGS", Filled(10, 0)},                           // 2
                         {"LINEDEFS", Filled(14, 0)},                         // 3
                         {"MAP02", {}},                                       // 4
                         {"THINGS", Filled(20, 0)},                           // 5
                         {"LINEDEFS", Filled(16, 0)},                         // 6
                         {"BEHAVIOR", Filled(4, 0)},                          // 7
                         {"MAP03", {}},                                       // 8
                         {"TEXTMAP", Writer().text("x=1;").bytes},           // 9
                         {"DIALOGUE", Filled(4, 0)},                          // 10
                         {"FOO", {}},  // would start a map but stands inside one   // 11
                         {"THINGS", Filled(10, 0)},                           // 12
                         {"LINEDEFS", Filled(14, 0)},                         // 13
                         {"ENDMAP", {}},                                      // 14
                         {"DIALOGUE", Filled(4, 0)},                          // 15
                         {"THINGS", Filled(10, 0)}});                         // 16
    struct Case {
        int32_t index;
        bool found;
        LumpsMapRange range;
    };
    // Ranges run from the marker up to, but not including, end. MAP01 holds entries 1 to 3 and
    // ends at 4, which is already the marker of MAP02.
    const LumpsMapRange map01{1, 4, LumpsMapFormat::doom};
    const LumpsMapRange map02{4, 8, LumpsMapFormat::hexen};
    // The ENDMAP at 14 belongs to its map, so end is 15, and the DIALOGUE at 15 is outside though
    // one at 10 is inside.
    const LumpsMapRange map03{8, 15, LumpsMapFormat::udmf};
    // Covers markers, lumps in the middle and last lumps. Entry 16 is a THINGS with no map around
    // it, and 17 is the first index past the directory of 17 entries.
    const Case cases[] = {
        {0, false, {}},    {1, true, map01},  {3, true, map01},  {4, true, map02},
        {7, true, map02},  {8, true, map03},  {10, true, map03}, {11, true, map03},
        {12, true, map03}, {14, true, map03}, {15, false, {}},   {16, false, {}},
        {-1, false, {}},   {17, false, {}},
    };
    for (const Case& c : cases) {
        LumpsMapRange range;
        ASSERT_EQ(LumpsFindMap(wad.record, c.index, &range), c.found) << "entry " << c.index;
        // The range is compared only when a map was found; what it holds otherwise is not part of
        // the check.
        if (c.found) {
            EXPECT_EQ(range.marker, c.range.marker) << "entry " << c.index;
            EXPECT_EQ(range.end, c.range.end) << "entry " << c.index;
            EXPECT_EQ(range.format, c.range.format) << "entry " << c.index;
        }
    }
}

// Decodes the 2x3 fixture, whose second column has a pixel in its middle row only, and checks
// size, offsets, pixels and mask.
TEST(LumpsDecodePicture, DrawsEachPostIntoThePixelsAndTheMask)
{
    const ExactCopy lump(lumptest::SmallPicture());
    LumpsImage image;
    const LumpsResult result = LumpsDecodePicture(lump.data, lump.size, &image);
    ASSERT_EQ(result.status, LumpsStatus::ok) << result.reason;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 3);
    // The left offset is stored as the 16-bit value 0xFFFF and has to come back signed, as -1 and
    // not 65535.
    EXPECT_EQ(image.leftOffset, -1);
    EXPECT_EQ(image.topOffset, 2);
    // Columns go in, rows come out. Column 0 (1, 2, 3) lands at indices 0, 2 and 4; the 4 of
    // column 1, row 1 lands at 1 * 2 + 1 = 3.
    EXPECT_EQ(image.pixels, (Bytes{1, 0, 2, 4, 3, 0}));
    // The pixels at 1 and 5 are 0 because no post covers them. Only the mask tells such a hole
    // from a drawn pixel of palette index 0.
    EXPECT_EQ(image.mask, (Bytes{1, 0, 1, 1, 1, 0}));
}

// A post's top is one byte, and 0xFF in its place ends the column, so rows from 255 on can be
// reached only by a top that counts from the previous one.
TEST(LumpsDecodePicture, CountsATopNotBelowThePreviousOneFromIt)
{
    // Rows 250-251, then a top of 100 counting from 250: rows 350-351 of a 400-high picture.
    const ExactCopy lump(Picture(1, 400, 0, 0, {{{250, {1, 2}}, {100, {3, 4}}}}));
    LumpsImage image;
    ASSERT_EQ(LumpsDecodePicture(lump.data, lump.size, &image).status, LumpsStatus::ok);
    // The picture is one pixel wide, so the row is also the index. Going through all 400 rows also
    // catches a second post drawn at row 100, where its top would put it if it were taken as
    // absolute.
    for (int row = 0; row < 400; ++row) {
        const bool set = row == 250 || row == 251 || row == 350 || row == 351;
        EXPECT_EQ(image.mask[row], set ? 1 : 0) << "row " << row;
    }
    // Checks the last pixel of the first post and the first pixel of the second, so that an error
    // of one row in either would show.
    EXPECT_EQ(image.pixels[251], 2);
    EXPECT_EQ(image.pixels[350], 3);
}

// Pins the allowed side of the two limits that the damaged fixtures cross: there, four posts in
// three rows and three full posts on top of each other are damaged; here, as many posts as rows
// and a single full overlap must still be ok.
TEST(LumpsDecodePicture, AColumnMayHaveAPostForEachRowAndOverlapByItsHeight)
{
    struct Case {
        const char* label;
        Column column;
        Bytes pixels;
    };
    // In the second case the second top, 0, is not below the first, so it counts from it: 0 + 0 is
    // row 0 again, and the later post wins with 4, 5, 6. In the third, the empty posts stay at row
    // 0 and draw nothing, then top 1 is greater than 0 and is taken as it stands, which puts the 7
    // in row 1.
    const Case cases[] = {
        {"a post for each row", {{0, {1}}, {1, {2}}, {2, {3}}}, {1, 2, 3}},
        {"a second post over the first", {{0, {1, 2, 3}}, {0, {4, 5, 6}}}, {4, 5, 6}},
        {"three empty posts", {{0, {}}, {0, {}}, {1, {7}}}, {0, 7, 0}},
    };
    for (const Case& c : cases) {
        const ExactCopy lump(Picture(1, 3, 0, 0, {c.column}));
        LumpsImage image;
        const LumpsResult result = LumpsDecodePicture(lump.data, lump.size, &image);
        EXPECT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        EXPECT_EQ(image.pixels, c.pixels) << c.label;
    }
}

// A damaged status must not cost the columns that can be read. The value replaced at byte 12 is
// the second entry of the column table, 8 + 4 * 1, so only column 1 loses its data.
TEST(LumpsDecodePicture, KeepsWhatADamagedPictureHas)
{
    // Column 1 starts outside the lump; column 0 is still drawn.
    const ExactCopy lump(lumptest::WithU32(lumptest::SmallPicture(), 12, 9999));
    LumpsImage image;
    EXPECT_EQ(LumpsDecodePicture(lump.data, lump.size, &image).status, LumpsStatus::damaged);
    // Column 0 is set at indices 0, 2 and 4, and column 1 stays clear in all three rows.
    EXPECT_EQ(image.mask, (Bytes{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(image.pixels[4], 3);
}

// Both decoders share one signature, so one table of sizes drives them through a function pointer.
// For flats the width is fixed at 64 and the height follows from the size: 4160 / 64 = 65 rows.
TEST(LumpsDecodeFlatAndRawScreen, ReadRowsFromTheTop)
{
    struct Case {
        size_t size;
        int32_t width, height;
        LumpsResult (*decode)(const uint8_t*, size_t, LumpsImage*);
    };
    const Case cases[] = {
        {4096, 64, 64, LumpsDecodeFlat},
        {4160, 64, 65, LumpsDecodeFlat},
        {8192, 64, 128, LumpsDecodeFlat},
        {64000, 320, 200, LumpsDecodeRawScreen},
    };
    for (const Case& c : cases) {
        Bytes bytes(c.size);
        // The product i * 7 alone repeats after 256 bytes, which makes rows of 320 repeat every
        // four rows. Adding i / 320, the row number of a raw screen, makes such rows differ, so
        // exchanged rows would be noticed.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 320);
        const ExactCopy lump(bytes);
        LumpsImage image;
        ASSERT_EQ(c.decode(lump.data, lump.size, &image).status, LumpsStatus::ok) << c.size;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // These lumps are already stored row by row from the top, so the pixels must equal the
        // lump byte for byte.
        EXPECT_EQ(image.pixels, bytes) << c.size;
        // Every pixel counts as drawn, even those of value 0 such as the first one: these formats
        // have no holes.
        EXPECT_TRUE(std::all_of(image.mask.begin(), image.mask.end(), [](uint8_t m) { return m; }));
    }
    // A short flat keeps its rows; the rest is clear.
    const ExactCopy shortFlat(Bytes(100, 5));
    LumpsImage image;
    EXPECT_EQ(LumpsDecodeFlat(shortFlat.data, shortFlat.size, &image).status, LumpsStatus::damaged);
    // The image keeps the full 64x64 size although the lump has only 100 bytes, so a caller can
    // rely on its dimensions even for damaged input.
    EXPECT_EQ(image.width * image.height, 4096);
    // Exactly the 100 bytes present are marked as drawn: one full row of 64 and 36 pixels of the
    // next.
    EXPECT_EQ(std::count(image.mask.begin(), image.mask.end(), 1), 100);
}

// Sets up an image by hand, without a decoder, to reach three cases at once: a normal pixel, an
// index past the palette and a masked pixel.
TEST(LumpsImageToRgba, ConvertsThroughThePaletteWithAlphaFromTheMask)
{
    LumpsImage image;
    image.width = 3;
    image.height = 1;
    image.pixels = {1, 2, 1};
    image.mask = {1, 1, 0};
    const uint8_t palette[6] = {0, 0, 0, 10, 20, 30};  // two colours: index 2 lies past it
    // Pixel 0 takes colour 1 and is opaque. Pixel 1 has index 2, but 6 bytes hold only colours 0
    // and 1, so it becomes opaque black. Pixel 2 has the valid index 1, yet its mask is 0, so all
    // four of its bytes are 0, colour included.
    EXPECT_EQ(LumpsImageToRgba(image, palette, sizeof palette),
              (Bytes{10, 20, 30, 255, 0, 0, 0, 255, 0, 0, 0, 0}));
    // Only red and blue change places; alpha remains the fourth byte.
    EXPECT_EQ(LumpsImageToRgba(image, palette, sizeof palette, LumpsChannelOrder::bgra),
              (Bytes{30, 20, 10, 255, 0, 0, 0, 255, 0, 0, 0, 0}));
}

// Decodes the result with a separate helper and compares pixels, not PNG bytes, so the encoder may
// choose filters and compression freely.
TEST(LumpsEncodePng, WritesAPngThatDecodesToTheSamePixels)
{
    Bytes rgba;
    // Every other pixel, from the first on, has alpha 0 but a colour that isn't black. The round
    // trip therefore also fails if the encoder drops or multiplies away the colour under
    // transparent pixels.
    for (int i = 0; i < 5 * 3; ++i)
        rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 16), 7, static_cast<uint8_t>(255 - i),
                                 static_cast<uint8_t>(i % 2 ? 255 : 0)});
    Bytes png;
    ASSERT_TRUE(LumpsEncodePng(rgba, 5, 3, &png));
    // Guards the comparison of 8 signature bytes on the next line against a shorter result.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1A\n", 8));
    int width = 0, height = 0;
    EXPECT_EQ(lumptest::DecodedPng(png, &width, &height), rgba);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);

    // The pixel count must match the size; sides outside 1..8192 are refused.
    EXPECT_FALSE(LumpsEncodePng(rgba, 5, 2, &png));
    // The buffer still held the picture from the successful call, so a refused call has to empty
    // it.
    EXPECT_TRUE(png.empty());
    // No pixels do match a size of 0 x 0, so only the check of the sides can refuse this one.
    EXPECT_FALSE(LumpsEncodePng({}, 0, 0, &png));
    // The byte count is right for 8193 x 1; just the side above 8192 is wrong.
    EXPECT_FALSE(LumpsEncodePng(Bytes(8193 * 4), 8193, 1, &png));
}

// Names have to survive as eight raw bytes and not as text; otherwise saving an untouched PNAMES
// would change the lump.
TEST(LumpsPatchNames, ReadAndWriteBackTheSameBytes)
{
    // Bytes behind a name's NUL and lower case are kept as stored.
    Bytes bytes = PatchNamesLump({"WALL00_1", "w94_1", "DOOR2_4"});
    // Skips the 4-byte count, the 8 bytes of the first name and 6 bytes of the second. The text
    // w94_1 fills bytes 0 to 4 and its NUL is byte 5, so this puts a stray letter in byte 6,
    // behind the end of the text.
    bytes[4 + 8 + 6] = 'x';
    const ExactCopy lump(bytes);
    std::vector<LumpsName> names;
    ASSERT_EQ(LumpsReadPatchNames(lump.data, lump.size, &names).status, LumpsStatus::ok);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(LumpsNameText(names[0]), "WALL00_1");
    // The text stops at the NUL and doesn't show the stray x, while the written bytes below must
    // still contain it.
    EXPECT_EQ(LumpsNameText(names[1]), "w94_1");
    EXPECT_EQ(LumpsWritePatchNames(names), bytes);
}

// Reads three textures, one of them without patches, checks the fields one by one and then writes
// them back.
TEST(LumpsTextures, ReadKeepsEveryFieldAndWritesBackTheSameBytes)
{
    const std::vector<LumpsName> pnames = Names({"PATCH0", "PATCH1", "PATCH2"});
    // The negative origins, -8 and -4, test that the 16-bit fields are read as signed. The
    // trailing 1 of BIGDOOR1 sets its masked field, which is 0 for the others.
    const Bytes bytes = TextureLump({{"BIGDOOR1", 128, 96, {{0, 0, 0}, {-8, 72, 2}}, 1},
                                     {"STEP", 32, 16, {}},
                                     {"SW1", 64, 128, {{32, -4, 1}}}});
    const ExactCopy lump(bytes);
    std::vector<LumpsTexture> textures;
    ASSERT_EQ(LumpsReadTextures(lump.data, lump.size, pnames, &textures).status, LumpsStatus::ok);
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(LumpsNameText(textures[0].name), "BIGDOOR1");
    EXPECT_EQ(textures[0].masked, 1);
    EXPECT_EQ(textures[0].width, 128);
    EXPECT_EQ(textures[0].height, 96);
    ASSERT_EQ(textures[0].patches.size(), 2u);
    EXPECT_EQ(textures[0].patches[1].originX, -8);
    EXPECT_EQ(textures[0].patches[1].originY, 72);
    // The stored index 2 has been turned into the name at that place in pnames; the writer later
    // goes back from the name to the index.
    EXPECT_EQ(LumpsNameText(textures[0].patches[1].name), "PATCH2");
    EXPECT_EQ(textures[0].patches[1].stepDir, 1);
    EXPECT_TRUE(textures[1].patches.empty());
    EXPECT_EQ(textures[2].patches[0].originY, -4);

    // The writer takes the name list for input and output, since it may add names. A copy is
    // passed so that the list can be compared with the original afterwards.
    std::vector<LumpsName> written = pnames;
    Bytes back;
    ASSERT_EQ(LumpsWriteTextures(textures, &written, &back).status, LumpsStatus::ok);
    // TextureLump packs its records in order and without gaps, so the writer must use that same
    // layout for the bytes to match.
    EXPECT_EQ(back, bytes);
    // All patches were found in the list, so nothing may have been added to it.
    EXPECT_EQ(written, pnames);
}

// Changes a texture list as an editor would and compares the lump written with one built directly
// in the expected final state.
TEST(LumpsTextures, EditedListsWriteValidLumpsAndAddPatchNamesWhenNeeded)
{
    const std::vector<LumpsName> pnames = Names({"PATCH0", "PATCH1"});
    std::vector<LumpsTexture> textures;
    const Bytes bytes =
        TextureLump({{"A", 8, 8, {{0, 0, 0}}}, {"B", 8, 8, {{0, 0, 1}}}, {"C", 8, 8, {}}});
    ASSERT_EQ(LumpsReadTextures(bytes.data(), bytes.size(), pnames, &textures).status,
              LumpsStatus::ok);

    // Rename A, delete B, move C to the front, add D with a patch PNAMES does not have and one
    // it has under another index (as a texture from another document would).
    textures[0].name = LumpsMakeName("RENAMED");
    // The list is now RENAMED, C; the rotation by one on the next line makes it C, RENAMED, and D
    // is added at the end further down.
    textures.erase(textures.begin() + 1);
    std::rotate(textures.begin(), textures.begin() + 1, textures.end());
    LumpsTexture added;
    added.name = LumpsMakeName("D");
    added.width = 16;
    added.height = 16;
    // Both patches carry a pnamesIndex that is wrong for this list. The writer has to go by the
    // name, and use the stored index only for patches marked as outside their PNAMES.
    LumpsTexturePatch fresh, known;
    fresh.name = LumpsMakeName("NEWPATCH");
    fresh.pnamesIndex = 0;  // stale: PNAMES holds another name there
    known.name = LumpsMakeName("patch1");  // the game's lookup takes any case
    known.pnamesIndex = 7;
    known.originX = 4;
    fresh.stepDir = known.stepDir = 1;  // as TextureLump writes them
    added.patches = {fresh, known};
    textures.push_back(added);

    std::vector<LumpsName> written = pnames;
    Bytes back;
    ASSERT_EQ(LumpsWriteTextures(textures, &written, &back).status, LumpsStatus::ok);
    // The new name goes behind the existing ones, so indices 0 and 1 keep their meaning for
    // whatever else uses them. The patch given in lower case matches PATCH1 and adds nothing.
    EXPECT_EQ(written, Names({"PATCH0", "PATCH1", "NEWPATCH"}));
    // NEWPATCH becomes index 2 and patch1 becomes index 1, whatever their stale indices 0 and 7
    // said.
    EXPECT_EQ(back, TextureLump({{"C", 8, 8, {}},
                                 {"RENAMED", 8, 8, {{0, 0, 0}}},
                                 {"D", 16, 16, {{0, 0, 2}, {4, 0, 1}}}}));

    // Reads with the grown list; against the original two names, index 2 would lie outside PNAMES
    // and the lump would be reported as damaged.
    std::vector<LumpsTexture> again;
    ASSERT_EQ(LumpsReadTextures(back.data(), back.size(), written, &again).status,
              LumpsStatus::ok);
    EXPECT_EQ(LumpsNameText(again[2].patches[0].name), "NEWPATCH");
}

// Fills the list to its limit and writes a texture that needs one name more.
TEST(LumpsTextures, AWriteThatWouldOutgrowPatchNamesIsRefusedAndLeavesThemAsTheyWere)
{
    std::vector<LumpsName> pnames;
    // Gives 32,767 different names, P0 to P32766. With at most six characters each fits the eight
    // bytes of a name uncut, so no two of them become equal.
    for (int i = 0; i < INT16_MAX; ++i)
        pnames.push_back(LumpsMakeName(("P" + std::to_string(i)).c_str()));
    LumpsTexture texture;
    texture.width = texture.height = 8;
    texture.patches.resize(2);
    // The first patch is already in the list, so the refusal can only come from the second, which
    // would be name 32,768.
    texture.patches[0].name = pnames[5];
    texture.patches[1].name = LumpsMakeName("NEWONE");
    std::vector<LumpsName> written = pnames;
    Bytes bytes;
    const LumpsResult refused = LumpsWriteTextures({texture}, &written, &bytes);
    EXPECT_EQ(refused.status, LumpsStatus::refused);
    EXPECT_NE(refused.reason.find("32,767 names"), std::string::npos) << refused.reason;
    // A refused write hands out no partial lump, and the name list has not been touched either, so
    // the caller can carry on with the old state.
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(written, pnames);
    // With the new name gone, the same full list is accepted: the limit stops additions, not the
    // use of a list that has reached it.
    texture.patches.pop_back();  // one that PNAMES has is fine
    EXPECT_EQ(LumpsWriteTextures({texture}, &written, &bytes).status, LumpsStatus::ok);
}

// Guards against small lumps that unfold into huge lists. In the first, many offsets name one
// record; in the second, the records overlap, so the same bytes would count for many textures.
TEST(LumpsTextures, EachRecordIsReadOnceAndTheRecordsHoldNoMorePatchesThanTheLump)
{
    const std::vector<LumpsName> pnames = Names({"PATCH0"});
    // 1,000 offsets of one record of 500 patches: the record once.
    const ExactCopy repeated(lumptest::RepeatedTextureRecord(1000, 500));
    std::vector<LumpsTexture> textures;
    EXPECT_EQ(LumpsReadTextures(repeated.data, repeated.size, pnames, &textures).status,
              LumpsStatus::damaged);
    // Of the 1,000 offsets only the first yields a texture. Reading each of them would have given
    // 500,000 patches.
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].patches.size(), 500u);
    std::vector<LumpsName> written = pnames;
    Bytes back;
    ASSERT_EQ(LumpsWriteTextures(textures, &written, &back).status, LumpsStatus::ok);
    // Writing what was kept produces a clean equivalent: one offset, one record and its 500
    // patches.
    EXPECT_EQ(back, lumptest::RepeatedTextureRecord(1, 500));

    // 300 records that overlap, 257 patches each: no more patches than the lump has room for.
    const ExactCopy overlapping(lumptest::OverlappingTextureRecords(300));
    // The list still holds the 500 patches from above. They alone would exceed the bound checked
    // below, so the reader also has to replace the old content and not add to it.
    EXPECT_EQ(LumpsReadTextures(overlapping.data, overlapping.size, pnames, &textures).status,
              LumpsStatus::damaged);
    size_t patches = 0;
    for (const LumpsTexture& texture : textures)
        patches += texture.patches.size();
    // Keeps the bound below from being met by reading nothing at all.
    EXPECT_GT(patches, 0u);
    // A patch takes 10 bytes. The lump has 1,204 + 600 + 22 + 2,570 = 4,396 bytes, which allows
    // 439 patches, whereas 300 records of 257 would come to 77,100.
    EXPECT_LE(patches, overlapping.size / 10);
}

// Follows bad patch indices through reading, writing and drawing. WALL mixes them with good ones:
// places 0 and 3 name patches 1 and 0, while places 1 and 2 hold -1 and 7, which a list of two
// names doesn't have.
TEST(LumpsTextures, PatchIndicesOutsidePatchNamesAreMarkedAndWrittenBackAsStored)
{
    const std::vector<LumpsName> pnames = Names({"PATCH0", "PATCH1"});
    const Bytes bytes = TextureLump({{"WALL", 4, 4, {{0, 0, 1}, {0, 0, -1}, {2, 2, 7}, {2, 0, 0}}},
                                     {"FINE", 4, 4, {{0, 0, 0}}}});
    const ExactCopy lump(bytes);
    std::vector<LumpsTexture> textures;
    ASSERT_EQ(LumpsReadTextures(lump.data, lump.size, pnames, &textures).status,
              LumpsStatus::damaged);
    // Neither the texture with the bad indices nor the one behind it is dropped.
    ASSERT_EQ(textures.size(), 2u);
    const std::vector<LumpsTexturePatch>& patches = textures[0].patches;
    ASSERT_EQ(patches.size(), 4u);
    EXPECT_EQ(std::vector<bool>({patches[0].indexOutsidePnames, patches[1].indexOutsidePnames,
                                 patches[2].indexOutsidePnames, patches[3].indexOutsidePnames}),
              std::vector<bool>({false, true, true, false}));
    // There is no name to give, so the name stays empty and pnamesIndex is the only record of what
    // the lump said.
    EXPECT_EQ(LumpsNameText(patches[1].name), "");
    EXPECT_EQ(patches[1].pnamesIndex, -1);
    EXPECT_EQ(LumpsNameText(patches[3].name), "PATCH0");

    // Written back unchanged, the indices as stored, negative too.
    std::vector<LumpsName> written = pnames;
    Bytes back;
    // Patches marked as outside are written by their stored index, not looked up by their empty
    // name. Saving a damaged lump unedited must therefore neither repair nor worsen it, nor add a
    // name to PNAMES.
    const LumpsResult write = LumpsWriteTextures(textures, &written, &back);
    EXPECT_EQ(write.status, LumpsStatus::ok) << write.reason;
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(written, pnames);

    // The composite draws the others and names the bad ones by their place.
    Wad document;
    // No PNAMES is needed here, because the textures already carry patch names and drawing looks
    // up those.
    RecordOf(document.get(), {{"PATCH0", Picture(1, 1, 0, 0, {{{0, {5}}}})},
                              {"PATCH1", Picture(1, 1, 0, 0, {{{0, {6}}}})}});
    LumpsImage image;
    std::vector<LumpsPatchProblem> problems;
    EXPECT_EQ(LumpsCompositeTexture(textures[0], LumpsMakePatchSource(document.record, nullptr),
                                    &image, &problems)
                  .status,
              LumpsStatus::damaged);
    ASSERT_EQ(problems.size(), 2u);
    // The number is the patch's place in the texture's list, which still identifies it when it has
    // no name.
    EXPECT_EQ(problems[0].patch, 1);
    EXPECT_EQ(problems[1].patch, 2);
    EXPECT_TRUE(problems[0].missing && problems[1].missing);
    // The size of a patch that can't be found is unknown, so the rectangle runs from its origin to
    // the texture's far corner: from (2, 2) in a 4x4 texture, 2 by 2 pixels.
    EXPECT_EQ(std::vector<int32_t>({problems[1].x, problems[1].y, problems[1].width,
                                    problems[1].height}),
              std::vector<int32_t>({2, 2, 2, 2}));
    // PATCH1 draws its 6 at (0, 0) and PATCH0 its 5 at (2, 0), so the bad patches between them
    // have not stopped the drawing.
    EXPECT_EQ(image.pixels[0], 6);
    EXPECT_EQ(image.pixels[2], 5);
}


// A patch whose index was outside its PNAMES must not come to name a patch: not in another
// document's longer PNAMES (a paste), nor in its own PNAMES grown by names that an edit adds.
TEST(LumpsTextures, APatchIndexOutsidePatchNamesIsNeverWrittenWhereItWouldNameAPatch)
{
    // With two names, indices 0 and 1 are valid and the 2 stored in WALL is the first one outside.
    // Any list that grows to three names would give it a meaning.
    const std::vector<LumpsName> pnames = Names({"PATCH0", "PATCH1"});
    const ExactCopy lump(TextureLump({{"WALL", 4, 4, {{0, 0, 0}, {0, 0, 2}}}}));
    std::vector<LumpsTexture> read;
    ASSERT_EQ(LumpsReadTextures(lump.data, lump.size, pnames, &read).status,
              LumpsStatus::damaged);
    // Needs a name that the two-name list lacks. Once added, NEWONE takes index 2, exactly the one
    // that WALL holds as a bad index.
    LumpsTexture added;
    added.width = added.height = 4;
    added.patches.resize(1);
    added.patches[0].name = LumpsMakeName("NEWONE");
    // In the second case PATCH0 is itself added behind OTHER0, but the list then has two names and
    // still doesn't reach index 2. In the last case NEWONE comes from the texture behind WALL, so
    // the check has to use the list as it stands after all textures, not as it was when WALL was
    // handled.
    const struct {
        const char* label;
        std::vector<LumpsName> pnames;
        std::vector<LumpsTexture> textures;
        const char* named;  // the patch the bad index would name; null: written as stored
    } cases[] = {
        {"its own PNAMES", pnames, read, nullptr},
        {"another PNAMES too short to reach it", Names({"OTHER0"}), read, nullptr},
        {"another PNAMES that has a name there", Names({"OTHER0", "OTHER1", "OTHER2"}), read,
         "OTHER2"},
        {"its own PNAMES with a name added there", pnames, {read[0], added}, "NEWONE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<LumpsName> written = c.pnames;
        Bytes bytes;
        const LumpsResult write = LumpsWriteTextures(c.textures, &written, &bytes);
        if (c.named == nullptr) {
            ASSERT_EQ(write.status, LumpsStatus::ok) << write.reason;
            const ExactCopy back(bytes);
            std::vector<LumpsTexture> again;
            // The status is left unchecked on purpose of the next lines, which look at the mark
            // directly; the index is still a bad one, so an ok is not expected.
            LumpsReadTextures(back.data, back.size, written, &again);
            ASSERT_EQ(again.size(), 1u);
            EXPECT_EQ(again[0].patches[1].pnamesIndex, 2);
            EXPECT_TRUE(again[0].patches[1].indexOutsidePnames);
            continue;
        }
        EXPECT_EQ(write.status, LumpsStatus::refused);
        // Compares the whole message, since it has to name the texture, the index and the patch
        // that would wrongly appear.
        EXPECT_EQ(write.reason, std::string("Texture \"WALL\" names patch 2, which its PNAMES did "
                                            "not have; written here, it would name ") +
                                    c.named + ".");
        EXPECT_TRUE(bytes.empty());
        // Even where names were needed for the write, a refusal must leave the caller's list as it
        // was.
        EXPECT_EQ(written, c.pnames);
    }
}
// The list uses patch index 1 in every case, so the name that comes back, MINE1 or IWAD1, shows
// which PNAMES was used.
TEST(LumpsReadTextureEntry, TakesPatchNamesFromTheDocumentElseTheIwad)
{
    const Bytes list = TextureLump({{"WALL", 8, 8, {{0, 0, 1}}}});
    Wad document, iwad, bare;
    RecordOf(document.get(), {{"TEXTURE1", list}, {"PNAMES", PatchNamesLump({"MINE0", "MINE1"})}});
    RecordOf(iwad.get(), {{"PNAMES", PatchNamesLump({"IWAD0", "IWAD1"})}});
    // Has the textures but no PNAMES, so it depends on the IWAD passed with it, or fails if there
    // is none.
    RecordOf(bare.get(), {{"TEXTURE1", list}});
    struct Case {
        const char* label;
        const WadRecord* wad;
        const WadRecord* iwad;
        LumpsStatus status;
        const char* patch;
    };
    // In the first case both records have a PNAMES and the document's must win. Entry 0 is
    // TEXTURE1 in both documents, which lets the loop pass a fixed index.
    const Case cases[] = {
        {"the document's PNAMES", &document.record, &iwad.record, LumpsStatus::ok, "MINE1"},
        {"the IWAD's PNAMES", &bare.record, &iwad.record, LumpsStatus::ok, "IWAD1"},
        {"no PNAMES", &bare.record, nullptr, LumpsStatus::refused, ""},
    };
    for (const Case& c : cases) {
        std::vector<LumpsName> pnames;
        std::vector<LumpsTexture> textures;
        EXPECT_EQ(LumpsReadTextureEntry(*c.wad, 0, c.iwad, &pnames, &textures).status, c.status)
            << c.label;
        // A refused read is checked by its status alone, so the empty patch name of the last case
        // is not used.
        if (c.status == LumpsStatus::ok) {
            ASSERT_EQ(textures.size(), 1u) << c.label;
            EXPECT_EQ(LumpsNameText(textures[0].patches[0].name), c.patch) << c.label;
            EXPECT_EQ(pnames.size(), 2u) << c.label;
        }
    }
}

// Draws three patches that test the order of drawing, clipping at the top edge and the order of
// lookup, then repeats it without the IWAD.
TEST(LumpsCompositeTexture, DrawsPatchesInOrderAndFindsThemInTheDocumentThenTheIwad)
{
    Wad document, iwad;
    // LOW covers the texture's left 2x2; HIGH, drawn later at (1, -1), covers part of it.
    RecordOf(document.get(), {{"LOW", Picture(2, 2, 0, 0, {{{0, {1, 1}}}, {{0, {1, 1}}}})},
                              {"high", Picture(2, 2, 0, 0, {{{0, {2, 2}}}, {{0, {2, 2}}}})}});
    RecordOf(iwad.get(), {{"HIGH", Picture(1, 1, 0, 0, {{{0, {8}}}})},  // the document's wins
                          {"IWADONLY", Picture(1, 1, 0, 0, {{{0, {3}}}})}});
    LumpsTexture texture;
    texture.name = LumpsMakeName("MIX");
    texture.width = 4;
    texture.height = 2;
    // HIGH is stored as high in the document, so the lookup must ignore case; if it didn't, the
    // IWAD's HIGH with its pixel of 8 would be drawn.
    texture.patches = {PlacedPatch("LOW", 0, 0), PlacedPatch("HIGH", 1, -1),
                       PlacedPatch("IWADONLY", 3, 1)};

    const LumpsPatchSource source = LumpsMakePatchSource(document.record, &iwad.record);
    LumpsImage image;
    std::vector<LumpsPatchProblem> problems;
    ASSERT_EQ(LumpsCompositeTexture(texture, source, &image, &problems).status, LumpsStatus::ok);
    EXPECT_TRUE(problems.empty());
    // LOW fills columns 0 and 1 with 1. HIGH at (1, -1) has only its lower row inside, which puts
    // 2 in columns 1 and 2 of row 0. IWADONLY sets the last pixel to 3. The two zeros are places
    // no patch covers, as the mask confirms.
    EXPECT_EQ(image.pixels, (Bytes{1, 2, 2, 0, 1, 1, 0, 3}));
    EXPECT_EQ(image.mask, (Bytes{1, 1, 1, 0, 1, 1, 0, 1}));

    // Without the IWAD its patch is missing: reported with the part it would cover, the rest drawn.
    const LumpsPatchSource alone = LumpsMakePatchSource(document.record, nullptr);
    // Reuses the image and the problem list of the first call, so results left over from it would
    // show up in the checks below.
    ASSERT_EQ(LumpsCompositeTexture(texture, alone, &image, &problems).status,
              LumpsStatus::damaged);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(LumpsNameText(problems[0].name), "IWADONLY");
    EXPECT_TRUE(problems[0].missing);
    // From (3, 1) to the far corner of a 4x2 texture is a single pixel.
    EXPECT_EQ(std::vector<int32_t>({problems[0].x, problems[0].y, problems[0].width,
                                    problems[0].height}),
              std::vector<int32_t>({3, 1, 1, 1}));
    EXPECT_EQ(image.mask, (Bytes{1, 1, 1, 0, 1, 1, 0, 0}));
}

// The patch is there, but its second column starts outside the lump. That column would fall at x =
// 4, right of the texture, and the patch is reported all the same.
TEST(LumpsCompositeTexture, ReportsADamagedPatchWithItsRectangle)
{
    Wad document;
    RecordOf(document.get(),
             {{"BROKEN", lumptest::WithU32(Picture(2, 3, 0, 0, {{{0, {4}}}, {{0, {5}}}}), 12, 999)}});
    LumpsTexture texture;
    texture.width = 4;
    texture.height = 4;
    texture.patches = {PlacedPatch("BROKEN", 3, 1)};  // 2 wide: one column inside the texture
    LumpsImage image;
    std::vector<LumpsPatchProblem> problems;
    EXPECT_EQ(LumpsCompositeTexture(texture, LumpsMakePatchSource(document.record, nullptr), &image,
                                    &problems)
                  .status,
              LumpsStatus::damaged);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_FALSE(problems[0].missing);
    // Here the patch's size is known, so the rectangle is its 2x3 area at (3, 1) cut to the 4x4
    // texture: one column wide and rows 1 to 3 high.
    EXPECT_EQ(std::vector<int32_t>({problems[0].x, problems[0].y, problems[0].width,
                                    problems[0].height}),
              std::vector<int32_t>({3, 1, 1, 3}));
    EXPECT_EQ(image.pixels[1 * 4 + 3], 4);  // its first column is still drawn

    // A texture without any width has nothing to draw on, so it is refused, not reported as
    // damaged.
    texture.width = 0;
    EXPECT_EQ(LumpsCompositeTexture(texture, LumpsMakePatchSource(document.record, nullptr), &image,
                                    &problems)
                  .status,
              LumpsStatus::refused);
}

// Uses one patch three times, cut at the top left, cut at the right and whole. Being cut is normal
// for textures, so the status stays ok and no place may alter the patch for the next.
TEST(LumpsCompositeTexture, DrawsAPatchAtEachOfItsPlacesClippedToTheTexture)
{
    Wad document;
    RecordOf(document.get(), {{"TWO", Picture(2, 2, 0, 0, {{{0, {1, 2}}}, {{0, {3, 4}}}})}});
    LumpsTexture texture;
    texture.width = 3;
    texture.height = 3;
    texture.patches = {PlacedPatch("TWO", -1, -1), PlacedPatch("TWO", 2, 1),
                       PlacedPatch("TWO", 0, 1)};
    LumpsImage image;
    std::vector<LumpsPatchProblem> problems;
    ASSERT_EQ(LumpsCompositeTexture(texture, LumpsMakePatchSource(document.record, nullptr),
                                    &image, &problems)
                  .status,
              LumpsStatus::ok);
    // As rows the patch reads 1 3 over 2 4. At (-1, -1) only its 4 is inside, at the top left. At
    // (2, 1) its left column gives 1 and 2 in the last column. At (0, 1) all of it fits, filling
    // the lower two rows of the first two columns.
    EXPECT_EQ(image.pixels, (Bytes{4, 0, 0, 1, 3, 1, 2, 4, 2}));
    EXPECT_EQ(image.mask, (Bytes{1, 0, 0, 1, 1, 1, 1, 1, 1}));
}

// Limits the work a small texture record can ask for by naming a large patch again and again.
TEST(LumpsCompositeTexture, RefusesPatchesThatAddUpToMoreThanSixteenFullSizeTextures)
{
    Wad document;
    RecordOf(document.get(), {{"BIG", lumptest::SolidPicture(4096, 4096, 7)}});
    const LumpsPatchSource source = LumpsMakePatchSource(document.record, nullptr);
    LumpsTexture texture;
    texture.name = LumpsMakeName("HUGE");
    texture.width = texture.height = 4096;
    // Each place covers 4096 * 4096 = 16,777,216 pixels. Sixteen of them are the limit, so 1,000
    // go far beyond it.
    texture.patches.assign(1000, PlacedPatch("BIG", 0, 0));  // 1,000 times inside the texture
    LumpsImage image;
    std::vector<LumpsPatchProblem> problems;
    const LumpsResult result = LumpsCompositeTexture(texture, source, &image, &problems);
    EXPECT_EQ(result.status, LumpsStatus::refused);
    EXPECT_NE(result.reason.find("\"HUGE\" is not drawn"), std::string::npos) << result.reason;
    // Refused as a whole: no half-drawn image, and no list of problems, since no single patch is
    // at fault.
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_TRUE(problems.empty());

    // Outside the texture a place costs nothing but its lookup: 1,000 of them are drawn.
    texture.width = texture.height = 64;
    // A 64-wide texture has columns 0 to 63, so a patch at 64 starts just past its right edge. The
    // next statement moves the first place back so that something is drawn.
    for (LumpsTexturePatch& place : texture.patches)
        place.originX = 64;
    texture.patches[0].originX = 0;
    ASSERT_EQ(LumpsCompositeTexture(texture, source, &image, &problems).status, LumpsStatus::ok);
    // The one place left inside covers the whole texture, and what counts towards the limit is
    // these 4,096 pixels, not the size of the patch.
    EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), 7), 64 * 64);
}

// Stores the same map in both layouts and runs one set of checks over both, so the fields must
// come out alike whatever their offsets and widths in the lump.
TEST(LumpsReadMap, ReadsDoomAndHexenLayouts)
{
    struct Case {
        const char* label;
        std::vector<Entry> entries;
        LumpsMapFormat format;
    };
    // Three vertices, one with a negative x, to show that coordinates are read as signed.
    const Bytes vertices = Writer().u16(0).u16(0).u16(-64).u16(128).u16(5).u16(6).bytes;
    // Line 0 one-sided, line 1 two-sided by its flag only, line 2 by its two sides only.
    const Bytes doomLines = Writer()
                                .u16(0).u16(1).u16(1).u16(11).u16(7).u16(0).u16(0xFFFF)
                                .u16(1).u16(2).u16(4).u16(0).u16(0).u16(1).u16(0xFFFF)
                                .u16(2).u16(0).u16(0).u16(0).u16(0).u16(2).u16(3).bytes;
    // A Hexen line has a one-byte special and five argument bytes where Doom has two 16-bit
    // fields, which makes 16 bytes and not 14. The 7 is the first argument here, and the checks
    // expect it as the line's tag.
    const Bytes hexenLines = Writer()
                                 .u16(0).u16(1).u16(1).u8(11).u8(7).u32(0).u16(0).u16(0xFFFF)
                                 .u16(1).u16(2).u16(4).u8(0).u8(0).u32(0).u16(1).u16(0xFFFF)
                                 .u16(2).u16(0).u16(0).u8(0).u8(0).u32(0).u16(2).u16(3).bytes;
    const Bytes doomThings = Writer().u16(-32).u16(48).u16(270).u16(3004).u16(7).bytes;
    // The 99 in front and the 16 behind the position exist only in Hexen's 20-byte record. A
    // reader using Doom's offsets would take 99 for x.
    const Bytes hexenThings =
        Writer().u16(99).u16(-32).u16(48).u16(16).u16(270).u16(3004).u16(7).u8(0).u32(0).u8(0).bytes;
    // The BEHAVIOR lump is what makes the second map a Hexen one. The 52 bytes of SECTORS are two
    // records of 26.
    const Case cases[] = {
        {"Doom", {{"MAP01", {}}, {"THINGS", doomThings}, {"LINEDEFS", doomLines},
                  {"VERTEXES", vertices}, {"SECTORS", Bytes(52, 0)}}, LumpsMapFormat::doom},
        {"Hexen", {{"MAP01", {}}, {"THINGS", hexenThings}, {"LINEDEFS", hexenLines},
                   {"VERTEXES", vertices}, {"SECTORS", Bytes(52, 0)}, {"BEHAVIOR", Bytes(8, 0)}},
         LumpsMapFormat::hexen},
    };
    for (const Case& c : cases) {
        Wad wad;
        RecordOf(wad.get(), c.entries);
        LumpsMapRange range;
        ASSERT_TRUE(LumpsFindMap(wad.record, 0, &range)) << c.label;
        EXPECT_EQ(range.format, c.format) << c.label;
        LumpsMap map;
        const LumpsResult result = LumpsReadMap(wad.record, range, &map);
        ASSERT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        ASSERT_EQ(map.vertices.size(), 3u) << c.label;
        EXPECT_EQ(map.vertices[1].x, -64);
        EXPECT_EQ(map.vertices[1].y, 128);
        ASSERT_EQ(map.lines.size(), 3u) << c.label;
        EXPECT_EQ(map.lines[0].v2, 1);
        EXPECT_EQ(map.lines[0].special, 11) << c.label;
        EXPECT_EQ(map.lines[0].tag, 7) << c.label;
        // The stored 0xFFFF means that the line has no side there and must arrive as the library's
        // constant.
        EXPECT_EQ(map.lines[0].leftSide, kLumpsNoSide) << c.label;
        EXPECT_EQ(map.lines[2].rightSide, 2) << c.label;
        EXPECT_EQ(std::vector<bool>({map.lines[0].twoSided, map.lines[1].twoSided,
                                     map.lines[2].twoSided}),
                  std::vector<bool>({false, true, true}))
            << c.label;
        ASSERT_EQ(map.things.size(), 1u) << c.label;
        const LumpsThing& thing = map.things[0];
        // Comparing all five values in one vector shows the whole thing when one of them is wrong.
        EXPECT_EQ(std::vector<int>({thing.x, thing.y, thing.angle, thing.type, thing.flags}),
                  std::vector<int>({-32, 48, 270, 3004, 7}))
            << c.label;
        EXPECT_EQ(map.sectorCount, 2) << c.label;
        EXPECT_EQ(map.skippedLines, 0);
    }
}

// The square has vertices 0 to 3, so 4 is the first index missing. The 65535 has to be treated as
// a large index and not as -1.
TEST(LumpsReadMap, SkipsAndCountsLinesToVerticesThatAreNotThere)
{
    Wad wad;
    RecordOf(wad.get(), lumptest::SquareMap({{0, 1}, {1, 4}, {2, 3}, {65535, 0}}));
    LumpsMapRange range;
    // Entry 2 is LINEDEFS, so the map is found from one of its lumps and not from the marker.
    ASSERT_TRUE(LumpsFindMap(wad.record, 2, &range));
    LumpsMap map;
    EXPECT_EQ(LumpsReadMap(wad.record, range, &map).status, LumpsStatus::damaged);
    EXPECT_EQ(map.skippedLines, 2);
    ASSERT_EQ(map.lines.size(), 2u);
    // The lines kept move together: the third line of the lump is lines[1] once the second has
    // been skipped, so positions in the list are not LINEDEFS numbers in a damaged map.
    EXPECT_EQ(map.lines[1].v1, 2);
    // The bad lines don't stop the things and sectors from being read.
    EXPECT_EQ(map.things.size(), 1u);
    EXPECT_EQ(map.sectorCount, 1);
}

// Maps thing numbers to the groups the library tells apart, with everything it doesn't know as
// other.
TEST(LumpsThingKindOf, ClassifiesDoomAndDoomIIThings)
{
    struct Case {
        int32_t type;
        LumpsThingKind kind;
    };
    // The numbers are not sorted by kind: 5 is a key, 7 and 9 are monsters and 8 is weaponOrAmmo.
    // A test by range would therefore fail on these rows. The last ones, 0, -1 and 32000, must not
    // run past any table.
    const Case cases[] = {
        {1, LumpsThingKind::playerStart},     {4, LumpsThingKind::playerStart},
        {11, LumpsThingKind::playerStart},    {3004, LumpsThingKind::monster},
        {3006, LumpsThingKind::monster},      {9, LumpsThingKind::monster},
        {7, LumpsThingKind::monster},         {84, LumpsThingKind::monster},
        {2001, LumpsThingKind::weaponOrAmmo}, {82, LumpsThingKind::weaponOrAmmo},
        {2049, LumpsThingKind::weaponOrAmmo}, {8, LumpsThingKind::weaponOrAmmo},
        {17, LumpsThingKind::weaponOrAmmo},   {2011, LumpsThingKind::healthOrArmour},
        {2019, LumpsThingKind::healthOrArmour}, {83, LumpsThingKind::healthOrArmour},
        {5, LumpsThingKind::key},             {40, LumpsThingKind::key},
        {13, LumpsThingKind::key},            {14, LumpsThingKind::other},  // teleport target
        {2035, LumpsThingKind::other},        {0, LumpsThingKind::other},
        {-1, LumpsThingKind::other},          {32000, LumpsThingKind::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumpsThingKindOf(c.type), c.kind) << "type " << c.type;
}

// The radius is looked up by type alone, and 20 is the answer for a type that isn't known.
TEST(LumpsThingRadius, GivesDoomsRadiiAndTheDefaultForUnknownTypes)
{
    // The values range from 10 for type 2035 to 128 for type 7. The last three types are unknown
    // and must give 20, which is also the radius of several known ones.
    const std::pair<int32_t, int32_t> cases[] = {
        {1, 16},   {11, 16},  {3004, 20}, {3006, 16}, {3002, 30}, {3005, 31}, {3003, 24},
        {69, 24},  {67, 48},  {68, 64},   {16, 40},   {7, 128},   {2035, 10}, {54, 32},
        {48, 16},  {2001, 20}, {2011, 20}, {5, 20},   {0, 20},    {-1, 20},   {32000, 20},
    };
    for (const auto& [type, radius] : cases)
        EXPECT_EQ(LumpsThingRadius(type), radius) << "type " << type;
}

// The screen is 2,000 cells of two bytes, a character and an attribute, and each bit of both must
// survive reading and writing.
TEST(LumpsEndoom, ReadsCellsAndWritesBackTheSameBytes)
{
    Bytes bytes(4000);
    // Gives the cells varied characters and attributes, so the comparison after writing covers
    // many mixtures of colours and blinking.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
    bytes[0] = 0xDB;  // a full block, white on blue, blinking
    bytes[1] = 0x9F;
    const ExactCopy lump(bytes);
    LumpsEndoom screen;
    ASSERT_EQ(LumpsReadEndoom(lump.data, lump.size, &screen).status, LumpsStatus::ok);
    EXPECT_EQ(screen.cells[0].character, 0xDB);
    // The attribute 0x9F splits into its low four bits, 15, for the foreground, the next three, 1,
    // for the background, and the top bit for blinking.
    EXPECT_EQ(screen.cells[0].foreground, 15);
    EXPECT_EQ(screen.cells[0].background, 1);
    EXPECT_TRUE(screen.cells[0].blink);
    EXPECT_EQ(LumpsWriteEndoom(screen), bytes);

    // Changes the last cell, so the two bytes to check are the last two of the lump. Background 4
    // and foreground 14 without blinking make 4 * 16 + 14 = 0x4E.
    screen.cells[1999] = {'A', 14, 4, false};
    const Bytes written = LumpsWriteEndoom(screen);
    EXPECT_EQ(Bytes(written.end() - 2, written.end()), (Bytes{'A', 0x4E}));

    const LumpsRgb brown = LumpsTextColor(6), yellow = LumpsTextColor(14), white = LumpsTextColor(15);
    // Colour 6 is brown in the text mode palette: its green is 0x55, half of what the regular
    // pattern of the dark colours would give.
    EXPECT_EQ(std::vector<int>({brown.r, brown.g, brown.b}), std::vector<int>({0xAA, 0x55, 0}));
    EXPECT_EQ(std::vector<int>({yellow.r, yellow.g, yellow.b}),
              std::vector<int>({0xFF, 0xFF, 0x55}));
    EXPECT_EQ(std::vector<int>({white.r, white.g, white.b}), std::vector<int>({255, 255, 255}));
}

// Writes one palette in every accepted form and expects the same 768 bytes from each.
TEST(LumpsPaletteFiles, ReadRawJascAndGimpPalettes)
{
    LumpsPalette colours;
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = static_cast<uint8_t>(i * 5);
    // The texts are built by hand with bare line feeds, because the library's own writer gives
    // only the CRLF form. The GIMP header has a comment and a blank line that the reader has to
    // pass over.
    std::string jascLf = "JASC-PAL\n0100\n256\n";
    std::string gimp = "GIMP Palette\nName: Doom\nColumns: 16\n# made by hand\n\n";
    for (int i = 0; i < 256; ++i) {
        const std::string rgb = std::to_string(colours[3 * i]) + " " +
                                std::to_string(colours[3 * i + 1]) + " " +
                                std::to_string(colours[3 * i + 2]);
        jascLf += rgb + "\n";
        // Indented values and a name behind a tab, as GIMP files may have them, so the reader has
        // to accept spaces in front and text behind the three numbers.
        gimp += "  " + rgb + "\tcolour " + std::to_string(i) + "\n";
    }
    // Copied only after the loop, so it already holds 256 colours. The first 256 in the text is
    // the count in the header; 44 more lines below bring the file up to the 300 it then claims.
    std::string jasc300 = jascLf;
    jasc300.replace(jasc300.find("256"), 3, "300");
    const Bytes jascCrlf = LumpsWriteJascPalette(colours);
    // The first 27 characters are the three header lines with CRLF, 10 + 6 + 5, and the 6
    // characters of the first colour.
    EXPECT_EQ(std::string(jascCrlf.begin(), jascCrlf.begin() + 27), "JASC-PAL\r\n0100\r\n256\r\n0 5 10");
    struct Case {
        const char* label;
        Bytes bytes;
    };
    // The two cases with more than 256 colours must yield the first 256 and ignore the rest.
    const Case cases[] = {
        {"raw", LumpsWriteRawPalette(colours)},
        {"JASC-PAL, CRLF", jascCrlf},
        {"JASC-PAL, LF, with a byte order mark", Writer().text("\xEF\xBB\xBF" + jascLf).bytes},
        {"JASC-PAL of 300 colours", Repeat("1 1 1\n", 44, jasc300)},
        {"GIMP", Writer().text(gimp).bytes},
        {"GIMP with more colours", Writer().text(gimp).text("1 2 3 extra\n").bytes},
    };
    for (const Case& c : cases) {
        const ExactCopy file(c.bytes);
        // Starts as zeros for each case, so a reader that reports ok without filling it can't pass
        // on the result of the case before.
        LumpsPalette read{};
        const LumpsResult result = LumpsReadPaletteFile(file.data, file.size, &read);
        ASSERT_EQ(result.status, LumpsStatus::ok) << c.label << ": " << result.reason;
        EXPECT_EQ(read, colours) << c.label;
    }
    // A refused file leaves the palette as it was.
    LumpsPalette untouched{};
    // A marker value that would be lost if the reader cleared or partly filled the palette before
    // finding out that the 100 bytes fit no format.
    untouched[0] = 42;
    const Bytes bad(100, 1);
    EXPECT_EQ(LumpsReadPaletteFile(bad.data(), bad.size(), &untouched).status, LumpsStatus::refused);
    EXPECT_EQ(untouched[0], 42);
}

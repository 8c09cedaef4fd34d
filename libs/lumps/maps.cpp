/*
 * Decodes a map's binary lumps into vertices, lines and things, and looks up the kind and radius
 * of thing types in constant tables. LumpsReadMap finds the lumps between the marker and the end
 * of the range, then reads them as fixed-size little-endian records, in Doom or Hexen layout. One
 * result gathers the damage while reading goes on, so a damaged map still holds what could be
 * read. Vertices are read before lines, whose vertex numbers are checked against their count. The
 * table lookups are binary searches, so both tables must stay sorted by type.
 */
#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <utility>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr size_t kVertexSize = 4;
constexpr size_t kSectorSize = 26;
constexpr uint16_t kTwoSidedFlag = 0x0004;

struct RecordSizes {
    size_t thing, line;
};
constexpr RecordSizes kDoomRecords = {10, 14};
constexpr RecordSizes kHexenRecords = {20, 16};

// The first lump of that name in the map; {} when it has none.
LumpsBytes MapLump(const WadRecord& wad, const LumpsMapRange& range, const char* name,
                   bool* found)
{
    // The end is exclusive, and the marker itself is skipped. Entries are indexed unchecked, so
    // LumpsReadMap must have checked the range first. Keys are compared rather than texts, so
    // "linedefs" matches too.
    for (int32_t i = range.marker + 1; i < range.end; ++i)
        if (NameKey(wad.entries[i].name) == NameKey(name)) {
            *found = true;
            return LumpsEntryBytes(wad, i);
        }
    *found = false;
    return {};
}

// The number of whole records in the lump; a size that is no multiple of the record damages
// the result.
size_t WholeRecords(const LumpsBytes& lump, size_t record, const char* name, LumpsResult& result)
{
    if (lump.size % record != 0)
        Damage(result, std::string(name) + " is " + std::to_string(lump.size) +
                           " bytes, not a multiple of its " + std::to_string(record) +
                           "-byte records.");
    // Rounds down, so a cut-off last record is never read: 30 bytes of 14-byte lines damage the
    // result and give 2 records.
    return lump.size / record;
}

// Needs a whole record at the pointer: 14 bytes, or 16 for Hexen. Both layouts begin with the two
// vertices and the flags; the rest differs.
LumpsLine ReadLine(const uint8_t* at, bool hexen)
{
    LumpsLine line;
    line.v1 = U16(at);
    line.v2 = U16(at + 2);
    line.flags = U16(at + 4);
    if (hexen) {
        // The special is one byte here and the arguments fill bytes 7 to 11, which puts the sides
        // at 12 and 14 instead of 10 and 12.
        line.special = at[6];
        line.tag = at[7];  // the first of its five arguments
        line.rightSide = U16(at + 12);
        line.leftSide = U16(at + 14);
    } else {
        line.special = U16(at + 6);
        line.tag = U16(at + 8);
        line.rightSide = U16(at + 10);
        line.leftSide = U16(at + 12);
    }
    // Either sign is enough. A line with the flag alone counts as two-sided, so leftSide may still
    // be kLumpsNoSide when this is true.
    line.twoSided = (line.flags & kTwoSidedFlag) != 0 ||
                    (line.rightSide != kLumpsNoSide && line.leftSide != kLumpsNoSide);
    return line;
}

// Both layouts give the same five values in the same order; of a Hexen record, bytes 0, 1, 6, 7
// and 14 to 19 are not used.
LumpsThing ReadThing(const uint8_t* at, bool hexen)
{
    if (hexen)  // a thing id first, and a height behind x and y
        return {S16(at + 2), S16(at + 4), S16(at + 8), S16(at + 10), S16(at + 12)};
    return {S16(at), S16(at + 2), S16(at + 4), S16(at + 6), S16(at + 8)};
}

}  // namespace

// The map is emptied first, so a refusal leaves no records in it, though its format may be set.
// Damage does not stop the reading: the records that could be read are kept.
LumpsResult LumpsReadMap(const WadRecord& wad, const LumpsMapRange& range, LumpsMap* map)
try {
    *map = LumpsMap();
    map->format = range.format;
    if (range.marker < 0 || range.end > wad.numEntries || range.marker >= range.end)
        return Refused("The map's entries are not in the directory.");
    if (range.format == LumpsMapFormat::udmf)
        return Refused("The map is in the text (UDMF) format, which is not read.");
    const bool hexen = range.format == LumpsMapFormat::hexen;
    const RecordSizes sizes = hexen ? kHexenRecords : kDoomRecords;

    bool hasVertices = false, hasLines = false, hasThings = false, hasSectors = false;
    const LumpsBytes vertices = MapLump(wad, range, "VERTEXES", &hasVertices);
    const LumpsBytes lines = MapLump(wad, range, "LINEDEFS", &hasLines);
    const LumpsBytes things = MapLump(wad, range, "THINGS", &hasThings);
    const LumpsBytes sectors = MapLump(wad, range, "SECTORS", &hasSectors);
    // SECTORS is left out of this list because its absence only damages the map. The first missing
    // name in this order is the one reported.
    for (auto [has, name] : {std::pair{hasVertices, "VERTEXES"}, std::pair{hasLines, "LINEDEFS"},
                             std::pair{hasThings, "THINGS"}})
        if (!has)
            return Refused(std::string("The map has no ") + name + " lump.");

    LumpsResult result;
    const size_t vertexCount = WholeRecords(vertices, kVertexSize, "VERTEXES", result);
    map->vertices.reserve(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
        map->vertices.push_back({S16(vertices.data + kVertexSize * i),
                                 S16(vertices.data + kVertexSize * i + 2)});

    const size_t lineCount = WholeRecords(lines, sizes.line, "LINEDEFS", result);
    map->lines.reserve(lineCount);
    for (size_t i = 0; i < lineCount; ++i) {
        const LumpsLine line = ReadLine(lines.data + sizes.line * i, hexen);
        // Keeps each stored line's v1 and v2 valid as indices into map->vertices. Dropping a line
        // shifts those behind it, so once skippedLines is above 0 a position in map->lines may
        // differ from the line's number in the lump.
        if (line.v1 >= vertexCount || line.v2 >= vertexCount)
            ++map->skippedLines;
        else
            map->lines.push_back(line);
    }

    const size_t thingCount = WholeRecords(things, sizes.thing, "THINGS", result);
    map->things.reserve(thingCount);
    for (size_t i = 0; i < thingCount; ++i)
        map->things.push_back(ReadThing(things.data + sizes.thing * i, hexen));

    if (!hasSectors)
        Damage(result, "The map has no SECTORS lump.");
    map->sectorCount = static_cast<int32_t>(WholeRecords(sectors, kSectorSize, "SECTORS", result));
    // Comes last, so that an odd lump size or missing SECTORS noted earlier stays the reason
    // given.
    if (map->skippedLines > 0)
        Damage(result, std::to_string(map->skippedLines) + " lines name a vertex that is not there.");
    return result;
} catch (const std::bad_alloc&) {
    *map = LumpsMap();
    return OutOfMemory();
}

namespace {

struct ThingKindRow {
    int16_t type;
    LumpsThingKind kind;
};

constexpr LumpsThingKind kStart = LumpsThingKind::playerStart;
constexpr LumpsThingKind kMonster = LumpsThingKind::monster;
constexpr LumpsThingKind kWeapon = LumpsThingKind::weaponOrAmmo;
constexpr LumpsThingKind kHealth = LumpsThingKind::healthOrArmour;
constexpr LumpsThingKind kKey = LumpsThingKind::key;

// Doom and Doom II thing types, sorted by type.
constexpr ThingKindRow kThingKinds[] = {
    {1, kStart},      {2, kStart},      {3, kStart},      {4, kStart},      {5, kKey},
    {6, kKey},        {7, kMonster},    {8, kWeapon},     {9, kMonster},    {11, kStart},
    {13, kKey},       {16, kMonster},   {17, kWeapon},    {38, kKey},       {39, kKey},
    {40, kKey},       {58, kMonster},   {64, kMonster},   {65, kMonster},   {66, kMonster},
    {67, kMonster},   {68, kMonster},   {69, kMonster},   {71, kMonster},   {72, kMonster},
    {82, kWeapon},    {83, kHealth},    {84, kMonster},   {88, kMonster},   {2001, kWeapon},
    {2002, kWeapon},  {2003, kWeapon},  {2004, kWeapon},  {2005, kWeapon},  {2006, kWeapon},
    {2007, kWeapon},  {2008, kWeapon},  {2010, kWeapon},  {2011, kHealth},  {2012, kHealth},
    {2013, kHealth},  {2014, kHealth},  {2015, kHealth},  {2018, kHealth},  {2019, kHealth},
    {2023, kHealth},  {2046, kWeapon},  {2047, kWeapon},  {2048, kWeapon},  {2049, kWeapon},
    {3001, kMonster}, {3002, kMonster}, {3003, kMonster}, {3004, kMonster}, {3005, kMonster},
    {3006, kMonster},
};

// The row of a table sorted by type for that type; null when it has none.
template <typename Row, size_t N>
const Row* FindThingRow(const Row (&table)[N], int32_t type)
{
    // Finds the first row whose type is not below the wanted one, so an absent type lands on a
    // later row or the end: in kThingKinds, 10 stops at the row of 11, and the comparison below
    // turns that into null. The end must be ruled out before the row is read.
    const Row* row = std::lower_bound(std::begin(table), std::end(table), type,
                                      [](const Row& r, int32_t wanted) { return r.type < wanted; });
    return row != std::end(table) && row->type == type ? row : nullptr;
}

}  // namespace

LumpsThingKind LumpsThingKindOf(int32_t type)
{
    const ThingKindRow* row = FindThingRow(kThingKinds, type);
    return row != nullptr ? row->kind : LumpsThingKind::other;
}

namespace {

struct ThingRadiusRow {
    int16_t type;
    int16_t radius;
};

// The Doom and Doom II thing types whose radius is not the default, sorted by type: the players
// and the lost soul, the larger monsters, the barrel, and the columns, trees, torches, lamps and
// hanging bodies of 16.
constexpr ThingRadiusRow kThingRadii[] = {
    {1, 16},    {2, 16},    {3, 16},    {4, 16},    {7, 128},   {11, 16},   {16, 40},
    {25, 16},   {26, 16},   {27, 16},   {28, 16},   {29, 16},   {30, 16},   {31, 16},
    {32, 16},   {33, 16},   {35, 16},   {36, 16},   {37, 16},   {41, 16},   {42, 16},
    {43, 16},   {44, 16},   {45, 16},   {46, 16},   {47, 16},   {48, 16},   {49, 16},
    {50, 16},   {51, 16},   {52, 16},   {53, 16},   {54, 32},   {55, 16},   {56, 16},
    {57, 16},   {58, 30},   {59, 16},   {60, 16},   {61, 16},   {62, 16},   {63, 16},
    {67, 48},   {68, 64},   {69, 24},   {70, 16},   {71, 31},   {72, 16},   {73, 16},
    {74, 16},   {75, 16},   {76, 16},   {77, 16},   {78, 16},   {85, 16},   {86, 16},
    {88, 16},   {2028, 16}, {2035, 10}, {3002, 30}, {3003, 24}, {3005, 31}, {3006, 16},
};

}  // namespace

int32_t LumpsThingRadius(int32_t type)
{
    const ThingRadiusRow* row = FindThingRow(kThingRadii, type);
    // 3002 has a row and gives 30; 3001 has none and gives the default.
    return row != nullptr ? row->radius : kLumpsDefaultThingRadius;
}

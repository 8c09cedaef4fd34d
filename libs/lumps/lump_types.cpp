#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr size_t kRawScreenSize = 320 * 200;
constexpr int kMinBinaryMapLumps = 4;

constexpr uint64_t kThings = NameKey("THINGS");
constexpr uint64_t kLinedefs = NameKey("LINEDEFS");
constexpr uint64_t kBehavior = NameKey("BEHAVIOR");
constexpr uint64_t kTextmap = NameKey("TEXTMAP");
constexpr uint64_t kEndmap = NameKey("ENDMAP");
constexpr uint64_t kScripts = NameKey("SCRIPTS");

// The lumps of a binary map, in the order the game's map loader expects them.
constexpr uint64_t kBinaryMapLumps[] = {
    kThings,           kLinedefs,           NameKey("SIDEDEFS"), NameKey("VERTEXES"),
    NameKey("SEGS"),   NameKey("SSECTORS"), NameKey("NODES"),    NameKey("SECTORS"),
    NameKey("REJECT"), NameKey("BLOCKMAP"), kBehavior,           kScripts,
};

// Namespace markers: flats, sprites and patches, each with a single and a doubled letter.
struct Namespace {
    char kind;
    uint64_t start, doubledStart, end, doubledEnd;
};
constexpr Namespace kNamespaces[] = {
    {'F', NameKey("F_START"), NameKey("FF_START"), NameKey("F_END"), NameKey("FF_END")},
    {'S', NameKey("S_START"), NameKey("SS_START"), NameKey("S_END"), NameKey("SS_END")},
    {'P', NameKey("P_START"), NameKey("PP_START"), NameKey("P_END"), NameKey("PP_END")},
};

constexpr uint64_t kEndoomNames[] = {NameKey("ENDOOM"), NameKey("ENDTEXT"), NameKey("ENDBOOM"),
                                     NameKey("ENDSTRF")};

template <size_t N>
bool IsOneOf(uint64_t key, const uint64_t (&keys)[N])
{
    return std::find(keys, keys + N, key) != keys + N;
}

bool IsBinaryMapLump(uint64_t key)
{
    return IsOneOf(key, kBinaryMapLumps);
}

uint64_t KeyAt(const WadRecord& wad, int32_t index)
{
    return NameKey(wad.entries[index].name);
}

bool KeyIs(const WadRecord& wad, int32_t index, uint64_t key)
{
    return index >= 0 && index < wad.numEntries && KeyAt(wad, index) == key;
}

// The first ENDMAP at or after an entry. The directory is walked forwards, so each search
// starts at or after the one before: what an earlier search found (or that there is none)
// answers the later ones, and a walk looks at each entry once, however many text maps lack
// their ENDMAP.
class EndmapSearch {
public:
    explicit EndmapSearch(const WadRecord& wad) : wad_(wad) {}
    // The index of the first ENDMAP at or after from, or -1.
    int32_t From(int32_t from)
    {
        if (found_ >= from)
            return found_;
        for (int32_t i = std::max(from, searched_); i < wad_.numEntries; ++i)
            if (KeyAt(wad_, i) == kEndmap) {
                searched_ = i + 1;
                return found_ = i;
            }
        searched_ = wad_.numEntries;
        return found_ = -1;
    }

private:
    const WadRecord& wad_;
    int32_t found_ = -1;    // the last ENDMAP found
    int32_t searched_ = 0;  // the entries before this one have been looked at
};

// Whether entry index is a map's marker, and if so the map's range.
bool MapAt(const WadRecord& wad, int32_t index, EndmapSearch& endmaps, LumpsMapRange* range)
{
    const uint64_t key = KeyAt(wad, index);
    if (IsBinaryMapLump(key) || key == kTextmap || key == kEndmap)
        return false;
    if (KeyIs(wad, index + 1, kTextmap)) {
        const int32_t endmap = endmaps.From(index + 2);
        *range = {index, endmap >= 0 ? endmap + 1 : index + 2, LumpsMapFormat::udmf};
        return true;
    }
    // The binary lumps behind the marker, each name once.
    uint64_t seen[std::size(kBinaryMapLumps)];
    size_t seenCount = 0;
    int32_t end = index + 1;
    while (end < wad.numEntries && IsBinaryMapLump(KeyAt(wad, end)) &&
           std::find(seen, seen + seenCount, KeyAt(wad, end)) == seen + seenCount)
        seen[seenCount++] = KeyAt(wad, end++);
    const bool thingsAndLines = KeyIs(wad, index + 1, kThings) && KeyIs(wad, index + 2, kLinedefs);
    if (!thingsAndLines && static_cast<int>(seenCount) < kMinBinaryMapLumps)
        return false;
    const bool hexen = std::find(seen, seen + seenCount, kBehavior) != seen + seenCount;
    *range = {index, end, hexen ? LumpsMapFormat::hexen : LumpsMapFormat::doom};
    return true;
}

// The namespace a marker opens (+kind) or closes (-kind); 0 for any other entry.
int NamespaceChange(uint64_t key)
{
    for (const Namespace& space : kNamespaces) {
        if (key == space.start || key == space.doubledStart)
            return space.kind;
        if (key == space.end || key == space.doubledEnd)
            return -space.kind;
    }
    return 0;
}

// Goes through entries 0 to last as typing does: a map is taken whole (onMap gets its range and
// the walk goes on behind it), any other entry is given to onEntry with the namespace it stands
// in ('F', 'S', 'P' or 0). A text map may hold entries that would start a map elsewhere, so where
// a map starts depends on every entry before it. Reads names only: one step per entry.
template <typename OnMap, typename OnEntry>
void WalkDirectory(const WadRecord& wad, int32_t last, OnMap&& onMap, OnEntry&& onEntry)
{
    EndmapSearch endmaps(wad);
    char space = 0;
    for (int32_t i = 0; i <= last && i < wad.numEntries;) {
        LumpsMapRange map;
        if (MapAt(wad, i, endmaps, &map)) {
            onMap(map);
            i = map.end;
            continue;
        }
        const int change = NamespaceChange(KeyAt(wad, i));
        if (change > 0)
            space = static_cast<char>(change);
        else if (change < 0)
            space = 0;
        onEntry(i, space);
        ++i;
    }
}

bool StartsWith(const uint8_t* bytes, size_t size, const char* signature, size_t length)
{
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}

bool IsFlatSize(size_t size)
{
    return size == 64 * 64 || size == 64 * 65 || size == 64 * 128 || size == 128 * 128 ||
           size == 256 * 256;
}

// Format 3 and a sample count that fits the lump. A sound's name (DS...) also takes one whose
// count runs past the lump: a damaged sound, which the sound window opens and says what is wrong.
bool IsDmxSound(uint64_t key, const uint8_t* bytes, size_t size)
{
    return size >= 8 && U16(bytes) == 3 &&
           (U32(bytes + 4) <= size - 8 || (key & 0xFFFF) == NameKey("DS"));
}

// A DMX header whose count fills the lump to its last byte: a sound, even of a raw screen's size.
bool FillsAsDmxSound(const uint8_t* bytes, size_t size)
{
    return size >= 8 && U16(bytes) == 3 && U32(bytes + 4) == size - 8;
}

// Format 0, a tone count of at least one, and exactly that many tone bytes; under a speaker
// sound's name (DP...) also a count that runs past the lump.
bool IsSpeakerSound(uint64_t key, const uint8_t* bytes, size_t size)
{
    if (size <= 4 || U16(bytes) != 0)
        return false;
    const size_t count = U16(bytes + 2);
    return count == size - 4 || (count > size - 4 && (key & 0xFFFF) == NameKey("DP"));
}

// The type of an entry outside any map, from its name, size and bytes; inFlats when it stands
// inside a flat namespace.
LumpsType TypeOfEntry(const WadDirEntry& entry, const uint8_t* bytes, bool inFlats)
{
    const size_t size = bytes == nullptr || entry.size < 0 ? 0 : static_cast<size_t>(entry.size);
    const uint64_t key = NameKey(entry.name);
    if (IsTextName(key) && HasNoNul(bytes, size))
        return LumpsType::text;  // a new, empty DEHACKED too
    if (size == 0)
        return LumpsType::marker;
    if (key == NameKey("PLAYPAL"))
        return LumpsType::playpal;
    if (key == NameKey("COLORMAP"))
        return LumpsType::colormap;
    if (key == NameKey("PNAMES"))
        return LumpsType::pnames;
    if (key == NameKey("TEXTURE1") || key == NameKey("TEXTURE2"))
        return LumpsType::textures;
    if (size == kLumpsEndoomSize && IsOneOf(key, kEndoomNames))
        return LumpsType::endoom;
    if (StartsWith(bytes, size, "\x89PNG\r\n\x1A\n", 8))
        return LumpsType::png;
    if (StartsWith(bytes, size, "MThd", 4))
        return LumpsType::midi;
    if (StartsWith(bytes, size, "MUS\x1A", 4))
        return LumpsType::mus;
    if (inFlats && IsFlatSize(size))
        return LumpsType::flat;
    if (LooksLikePicture(bytes, size))
        return LumpsType::picture;
    if (size == kRawScreenSize && !FillsAsDmxSound(bytes, size))
        return LumpsType::rawScreen;
    if (IsDmxSound(key, bytes, size))
        return LumpsType::dmxSound;
    if (IsSpeakerSound(key, bytes, size))
        return LumpsType::speakerSound;
    if (LooksLikeText(bytes, size))
        return LumpsType::text;
    return LumpsType::data;
}

// A lump of a map: its SCRIPTS holds the map's ACS source, which is text.
LumpsType TypeOfMapLump(const WadRecord& wad, int32_t index)
{
    if (KeyAt(wad, index) != kScripts)
        return LumpsType::mapLump;
    const LumpsBytes lump = LumpsEntryBytes(wad, index);
    return HasNoNul(lump.data, lump.size) ? LumpsType::text : LumpsType::mapLump;
}

}  // namespace

namespace lumps_internal {

// The checks of the picture format that cost no more than its column table: a width and height
// in 1..4096, offsets within +-4095, the table inside the lump, every column starting inside
// the lump, the first one right behind the table.
bool LooksLikePicture(const uint8_t* bytes, size_t size)
{
    if (size < 8)
        return false;
    const int width = S16(bytes), height = S16(bytes + 2);
    const int left = S16(bytes + 4), top = S16(bytes + 6);
    if (width < 1 || width > 4096 || height < 1 || height > 4096 || std::abs(left) >= 4096 ||
        std::abs(top) >= 4096)
        return false;
    const size_t tableEnd = 8 + 4 * static_cast<size_t>(width);
    if (tableEnd >= size || U32(bytes + 8) != tableEnd)
        return false;
    for (int column = 1; column < width; ++column) {
        const uint32_t offset = U32(bytes + 8 + 4 * column);
        if (offset < tableEnd || offset >= size)
            return false;
    }
    return true;
}

}  // namespace lumps_internal

std::string LumpsGroupedNumber(uint64_t value)
{
    return Grouped(value);
}

std::string LumpsNameText(const LumpsName& name)
{
    return std::string(name.data(), strnlen(name.data(), name.size()));
}

LumpsName LumpsMakeName(const char* text)
{
    LumpsName name{};
    for (size_t i = 0; i < name.size() && text[i] != '\0'; ++i)
        name[i] = text[i];
    return name;
}

LumpsBytes LumpsEntryBytes(const WadRecord& wad, int32_t index)
{
    if (index < 0 || index >= wad.numEntries || wad.lumpData[index] == nullptr ||
        wad.entries[index].size <= 0)
        return {};
    return {wad.lumpData[index], static_cast<size_t>(wad.entries[index].size)};
}

const char* LumpsTypeName(LumpsType type)
{
    switch (type) {
    case LumpsType::data: return "Data";
    case LumpsType::marker: return "Marker";
    case LumpsType::mapMarker: return "Map marker";
    case LumpsType::mapLump: return "Map lump";
    case LumpsType::playpal: return "Palettes";
    case LumpsType::colormap: return "Colour maps";
    case LumpsType::endoom: return "ENDOOM screen";
    case LumpsType::pnames: return "Patch names";
    case LumpsType::textures: return "Textures";
    case LumpsType::flat: return "Flat";
    case LumpsType::picture: return "Picture";
    case LumpsType::rawScreen: return "Raw screen";
    case LumpsType::dmxSound: return "DMX sound";
    case LumpsType::speakerSound: return "PC speaker sound";
    case LumpsType::mus: return "MUS music";
    case LumpsType::midi: return "MIDI music";
    case LumpsType::png: return "PNG image";
    case LumpsType::text: return "Text";
    }
    return "Data";
}

std::vector<LumpsType> LumpsTypeDirectory(const WadRecord& wad)
try {
    std::vector<LumpsType> types(static_cast<size_t>(std::max(wad.numEntries, 0)));
    WalkDirectory(
        wad, wad.numEntries - 1,
        [&](const LumpsMapRange& map) {
            types[map.marker] = LumpsType::mapMarker;
            for (int32_t i = map.marker + 1; i < map.end; ++i)
                types[i] = TypeOfMapLump(wad, i);
        },
        [&](int32_t i, char space) {
            types[i] = TypeOfEntry(wad.entries[i], wad.lumpData[i], space == 'F');
        });
    return types;
} catch (const std::bad_alloc&) {
    return {};
}

LumpsType LumpsTypeEntry(const WadRecord& wad, int32_t index)
{
    LumpsType type = LumpsType::data;
    if (index < 0 || index >= wad.numEntries)
        return type;
    WalkDirectory(
        wad, index,
        [&](const LumpsMapRange& map) {
            if (index < map.end)
                type = index == map.marker ? LumpsType::mapMarker
                                           : TypeOfMapLump(wad, index);
        },
        [&](int32_t i, char space) {
            if (i == index)
                type = TypeOfEntry(wad.entries[i], wad.lumpData[i], space == 'F');
        });
    return type;
}

bool LumpsFindMap(const WadRecord& wad, int32_t index, LumpsMapRange* range)
{
    if (range == nullptr || index < 0 || index >= wad.numEntries)
        return false;
    // The same walk as typing, so that both agree on where each map starts and ends.
    bool found = false;
    WalkDirectory(
        wad, index,
        [&](const LumpsMapRange& map) {
            if (index < map.end) {
                *range = map;
                found = true;
            }
        },
        [](int32_t, char) {});
    return found;
}

bool LumpsInFlatNamespace(const WadRecord& wad, int32_t index)
{
    // The namespace that the entries before index leave open; a map's lumps open and close
    // none, as in typing.
    char space = 0;
    if (index > 0)
        WalkDirectory(
            wad, std::min(index, wad.numEntries) - 1, [](const LumpsMapRange&) {},
            [&](int32_t, char entrySpace) { space = entrySpace; });
    return space == 'F';
}

#include <algorithm>
#include <climits>
#include <new>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr size_t kNameSize = 8;
constexpr size_t kTextureHeader = 22;  // name, masked, width, height, column directory, count
constexpr size_t kPatchSize = 10;      // origin x, y, PNAMES index, step direction, colour map
constexpr int32_t kMaxPatchNames = INT16_MAX;  // a patch's index is a signed 16-bit number
constexpr int32_t kMaxTextureSide = 4096;
// The most work one composite may take (LumpsCompositeTexture counts it): 16 textures of the
// largest size.
constexpr int64_t kMaxCompositeWork = int64_t{16} * kMaxTextureSide * kMaxTextureSide;

// The layouts a TEXTURE lump may be written in, as the size of one texture of patchCount
// patches (read at patchCountAt) behind the texture's offset.
struct Layout {
    const char* name;
    size_t patchCountAt;
    size_t header;
    size_t patch;
};
constexpr Layout kDoomLayout = {"Doom", 20, kTextureHeader, kPatchSize};
// Strife: no column directory and 6-byte patches; nameless: the Doom layout without the names.
constexpr Layout kOtherLayouts[] = {
    {"Strife", 16, 18, 6},
    {"nameless", 12, 14, 10},
};

// Whether the texture at offset, in this layout, ends exactly at next (where the next texture,
// or the lump, begins).
bool FitsLayout(const uint8_t* bytes, size_t size, size_t offset, size_t next, const Layout& layout)
{
    if (offset + layout.header > size)
        return false;
    const int32_t count = S16(bytes + offset + layout.patchCountAt);
    return count >= 0 && offset + layout.header + layout.patch * count == next;
}

// The layout judged by the first texture: refused when only another layout fits it.
LumpsResult CheckLayout(const uint8_t* bytes, size_t size, const std::vector<uint32_t>& offsets)
{
    if (offsets.empty() || offsets[0] >= size)
        return {};
    size_t next = size;
    for (uint32_t offset : offsets)
        if (offset > offsets[0] && offset < next)
            next = offset;
    if (FitsLayout(bytes, size, offsets[0], next, kDoomLayout))
        return {};
    for (const Layout& layout : kOtherLayouts)
        if (FitsLayout(bytes, size, offsets[0], next, layout))
            return Refused(std::string("The textures are in the ") + layout.name +
                           " layout, which is not read; only the Doom layout is.");
    return {};
}

LumpsName NameAt(const uint8_t* bytes)
{
    LumpsName name;
    std::copy(bytes, bytes + kNameSize, name.begin());
    return name;
}

std::string Quoted(const LumpsName& name)
{
    return "\"" + LumpsNameText(name) + "\"";
}

// One kind of damage that many parts of a lump may have: how many have it, and which was the
// first. Its reason is built once, at the end, however many parts there are.
struct Faults {
    size_t count = 0;
    size_t first = 0;    // the first part's texture
    int32_t detail = 0;  // and what was wrong with it: an earlier texture, a patch index
    void Add(size_t texture, int32_t what = 0)
    {
        if (count++ == 0) {
            first = texture;
            detail = what;
        }
    }
};

// " and 11 more" for a count of 12; nothing for one.
std::string AndMore(const Faults& faults)
{
    return faults.count > 1 ? " and " + std::to_string(faults.count - 1) + " more" : "";
}

// For each offset the first texture with the same offset before it, or -1 when there is none.
std::vector<int32_t> EarlierWithOffset(const std::vector<uint32_t>& offsets)
{
    std::vector<int32_t> order(offsets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return offsets[a] < offsets[b]; });
    std::vector<int32_t> earlier(offsets.size(), -1);
    for (size_t k = 1; k < order.size(); ++k)
        if (offsets[order[k]] == offsets[order[k - 1]])
            earlier[order[k]] = earlier[order[k - 1]] >= 0 ? earlier[order[k - 1]] : order[k - 1];
    return earlier;
}

// The patch count of the texture at offset, or -1 when its header or patches run past the lump.
int32_t PatchCountAt(const uint8_t* bytes, size_t size, size_t offset)
{
    if (offset + kTextureHeader > size)
        return -1;
    const int32_t count = S16(bytes + offset + 20);
    if (count < 0 || offset + kTextureHeader + kPatchSize * count > size)
        return -1;
    return count;
}

// The texture whose header starts at at, with count patches; a patch whose index lies outside
// pnames is counted in badIndices under place, the texture's place in the list read.
LumpsTexture ReadTexture(const uint8_t* at, int32_t count, const std::vector<LumpsName>& pnames,
                         size_t place, Faults& badIndices)
{
    LumpsTexture texture;
    texture.name = NameAt(at);
    texture.masked = S32(at + 8);
    texture.width = S16(at + 12);
    texture.height = S16(at + 14);
    texture.columnDirectory = S32(at + 16);
    texture.patches.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = at + kTextureHeader + kPatchSize * i;
        LumpsTexturePatch& patch = texture.patches[i];
        patch.originX = S16(record);
        patch.originY = S16(record + 2);
        patch.pnamesIndex = S16(record + 4);
        patch.stepDir = S16(record + 6);
        patch.colormap = S16(record + 8);
        if (patch.pnamesIndex >= 0 && static_cast<size_t>(patch.pnamesIndex) < pnames.size()) {
            patch.name = pnames[patch.pnamesIndex];
        } else {
            patch.indexOutsidePnames = true;
            badIndices.Add(place, patch.pnamesIndex);
        }
    }
    return texture;
}

}  // namespace

LumpsResult LumpsReadPatchNames(const uint8_t* bytes, size_t size, std::vector<LumpsName>* names)
try {
    names->clear();
    if (bytes == nullptr || size < 4)
        return Refused("PNAMES is too short for its count.");
    const int32_t count = S32(bytes);
    if (count < 0)
        return Refused("PNAMES has a negative count.");
    const size_t there = std::min<size_t>(count, (size - 4) / kNameSize);
    names->reserve(there);
    for (size_t i = 0; i < there; ++i)
        names->push_back(NameAt(bytes + 4 + kNameSize * i));
    LumpsResult result;
    if (there < static_cast<size_t>(count))
        Damage(result, "PNAMES lists " + std::to_string(count) + " names but holds " +
                           std::to_string(there) + ".");
    return result;
} catch (const std::bad_alloc&) {
    names->clear();
    return OutOfMemory();
}

std::vector<uint8_t> LumpsWritePatchNames(const std::vector<LumpsName>& names)
try {
    std::vector<uint8_t> bytes;
    bytes.reserve(4 + kNameSize * names.size());
    Put32(bytes, static_cast<uint32_t>(names.size()));
    for (const LumpsName& name : names)
        PutName(bytes, name);
    return bytes;
} catch (const std::bad_alloc&) {
    return {};
}

LumpsResult LumpsReadTextures(const uint8_t* bytes, size_t size,
                              const std::vector<LumpsName>& pnames,
                              std::vector<LumpsTexture>* textures)
try {
    textures->clear();
    if (bytes == nullptr || size < 4)
        return Refused("The texture lump is too short for its count.");
    const int32_t count = S32(bytes);
    if (count < 0)
        return Refused("The texture lump has a negative count.");
    LumpsResult result;
    const size_t listed = std::min<size_t>(count, (size - 4) / 4);
    if (listed < static_cast<size_t>(count))
        Damage(result, "The texture lump lists " + std::to_string(count) +
                           " textures, more than it holds.");
    std::vector<uint32_t> offsets(listed);
    for (size_t i = 0; i < listed; ++i)
        offsets[i] = U32(bytes + 4 + 4 * i);
    LumpsResult layout = CheckLayout(bytes, size, offsets);
    if (layout.status != LumpsStatus::ok)
        return layout;

    // Each record is read once, and all of them together hold no more patches than the lump has
    // room for: a lump whose offsets repeat or whose records overlap costs no more than its size.
    const std::vector<int32_t> earlier = EarlierWithOffset(offsets);
    size_t patchRoom = size / kPatchSize;
    Faults pastEnd, repeats, overlaps, badIndices;
    textures->reserve(listed);
    for (size_t i = 0; i < listed; ++i) {
        if (earlier[i] >= 0) {
            repeats.Add(i, earlier[i]);
            continue;
        }
        const int32_t patches = PatchCountAt(bytes, size, offsets[i]);
        if (patches < 0) {
            pastEnd.Add(i);
        } else if (static_cast<size_t>(patches) > patchRoom) {
            overlaps.Add(i);
        } else {
            patchRoom -= static_cast<size_t>(patches);
            textures->push_back(
                ReadTexture(bytes + offsets[i], patches, pnames, textures->size(), badIndices));
        }
    }
    if (pastEnd.count > 0)
        Damage(result, "Texture " + std::to_string(pastEnd.first) + AndMore(pastEnd) +
                           (pastEnd.count > 1 ? " run" : " runs") + " past the end of the lump.");
    if (repeats.count > 0)
        Damage(result, "Texture " + std::to_string(repeats.first) +
                           (repeats.count > 1 ? AndMore(repeats) +
                                                    " repeat the offset of an earlier texture"
                                              : " repeats the offset of texture " +
                                                    std::to_string(repeats.detail)) +
                           "; each record is read once.");
    if (overlaps.count > 0)
        Damage(result, "Texture " + std::to_string(overlaps.first) + AndMore(overlaps) +
                           (overlaps.count > 1 ? " overlap the textures before them"
                                               : " overlaps the textures before it") +
                           ", which hold all the patches the lump has room for, and " +
                           (overlaps.count > 1 ? "are" : "is") + " left out.");
    if (badIndices.count > 0)
        Damage(result, "Texture " + Quoted((*textures)[badIndices.first].name) +
                           " names patch " + std::to_string(badIndices.detail) +
                           ", which PNAMES does not have" +
                           (badIndices.count > 1
                                ? ", and so do " + std::to_string(badIndices.count - 1) +
                                      " more patches."
                                : "."));
    return result;
} catch (const std::bad_alloc&) {
    textures->clear();
    return OutOfMemory();
}

namespace {

int32_t LastNamed(const WadRecord& wad, uint64_t key)
{
    for (int32_t i = wad.numEntries - 1; i >= 0; --i)
        if (NameKey(wad.entries[i].name) == key)
            return i;
    return -1;
}

}  // namespace

LumpsResult LumpsReadTextureEntry(const WadRecord& wad, int32_t index, const WadRecord* iwad,
                                  std::vector<LumpsName>* pnames,
                                  std::vector<LumpsTexture>* textures)
try {
    pnames->clear();
    textures->clear();
    if (index < 0 || index >= wad.numEntries)
        return Refused("The texture lump is not in the directory.");
    constexpr uint64_t kPnames = NameKey("PNAMES");
    const WadRecord* namesWad = &wad;
    int32_t namesIndex = LastNamed(wad, kPnames);
    if (namesIndex < 0 && iwad != nullptr) {
        namesWad = iwad;
        namesIndex = LastNamed(*iwad, kPnames);
    }
    if (namesIndex < 0)
        return Refused("There is no PNAMES lump for the textures' patch names.");
    const LumpsBytes names = LumpsEntryBytes(*namesWad, namesIndex);
    LumpsResult result = LumpsReadPatchNames(names.data, names.size, pnames);
    if (result.status == LumpsStatus::refused)
        return result;
    const LumpsBytes list = LumpsEntryBytes(wad, index);
    LumpsResult read = LumpsReadTextures(list.data, list.size, *pnames, textures);
    if (read.status == LumpsStatus::refused)
        pnames->clear();  // a refusal keeps nothing
    if (read.status == LumpsStatus::refused || result.status == LumpsStatus::ok)
        return read;
    return result;
} catch (const std::bad_alloc&) {
    pnames->clear();
    textures->clear();
    return OutOfMemory();
}

LumpsResult LumpsWriteTextures(const std::vector<LumpsTexture>& textures,
                               std::vector<LumpsName>* pnames, std::vector<uint8_t>* bytes)
try {
    bytes->clear();
    std::vector<LumpsName> names = *pnames;  // given back only when the lump is written
    std::unordered_map<uint64_t, int32_t> firstOfName;
    for (size_t i = names.size(); i-- > 0;)
        firstOfName[NameKey(names[i].data())] = static_cast<int32_t>(i);
    // The index each patch is written with, adding names to PNAMES where needed; false when
    // PNAMES has no room for the name.
    auto indexOf = [&](const LumpsTexturePatch& patch, int32_t* index) {
        const uint64_t key = NameKey(patch.name.data());
        if (key == 0) {
            *index = patch.pnamesIndex;  // as stored, even outside PNAMES: nothing is lost
            return true;
        }
        if (patch.pnamesIndex >= 0 && static_cast<size_t>(patch.pnamesIndex) < names.size() &&
            NameKey(names[patch.pnamesIndex].data()) == key) {
            *index = patch.pnamesIndex;
            return true;
        }
        auto found = firstOfName.find(key);
        if (found == firstOfName.end()) {
            if (names.size() >= static_cast<size_t>(kMaxPatchNames))
                return false;
            names.push_back(patch.name);
            found = firstOfName.emplace(key, static_cast<int32_t>(names.size() - 1)).first;
        }
        *index = found->second;
        return true;
    };

    size_t total = 4 + 4 * textures.size();
    for (const LumpsTexture& texture : textures) {
        if (texture.patches.size() > static_cast<size_t>(INT16_MAX))
            return Refused("Texture " + Quoted(texture.name) + " has more than 32,767 patches.");
        total += kTextureHeader + kPatchSize * texture.patches.size();
    }
    if (total > static_cast<size_t>(INT32_MAX))
        return Refused("The textures would make a lump of more than 2 GB.");
    bytes->reserve(total);
    Put32(*bytes, static_cast<uint32_t>(textures.size()));
    size_t offset = 4 + 4 * textures.size();
    for (const LumpsTexture& texture : textures) {
        Put32(*bytes, static_cast<uint32_t>(offset));
        offset += kTextureHeader + kPatchSize * texture.patches.size();
    }
    for (const LumpsTexture& texture : textures) {
        PutName(*bytes, texture.name);
        Put32(*bytes, static_cast<uint32_t>(texture.masked));
        Put16(*bytes, static_cast<uint16_t>(texture.width));
        Put16(*bytes, static_cast<uint16_t>(texture.height));
        Put32(*bytes, static_cast<uint32_t>(texture.columnDirectory));
        Put16(*bytes, static_cast<uint16_t>(texture.patches.size()));
        for (const LumpsTexturePatch& patch : texture.patches) {
            int32_t index = 0;
            if (!indexOf(patch, &index)) {
                bytes->clear();
                return Refused("PNAMES would hold more than 32,767 names.");
            }
            Put16(*bytes, static_cast<uint16_t>(patch.originX));
            Put16(*bytes, static_cast<uint16_t>(patch.originY));
            Put16(*bytes, static_cast<uint16_t>(index));
            Put16(*bytes, static_cast<uint16_t>(patch.stepDir));
            Put16(*bytes, static_cast<uint16_t>(patch.colormap));
        }
    }
    // A patch read with an index outside its PNAMES keeps that index only while it names nothing:
    // in another document's PNAMES, or in this one grown by the names added above, it would
    // silently become whatever patch is listed there.
    for (const LumpsTexture& texture : textures)
        for (const LumpsTexturePatch& patch : texture.patches)
            if (patch.indexOutsidePnames && NameKey(patch.name.data()) == 0 &&
                patch.pnamesIndex >= 0 && static_cast<size_t>(patch.pnamesIndex) < names.size()) {
                bytes->clear();
                return Refused("Texture " + Quoted(texture.name) + " names patch " +
                               std::to_string(patch.pnamesIndex) +
                               ", which its PNAMES did not have; written here, it would name " +
                               LumpsNameText(names[patch.pnamesIndex]) + ".");
            }
    pnames->swap(names);
    return {};
} catch (const std::bad_alloc&) {
    bytes->clear();
    return OutOfMemory();
}

namespace {

// Name key -> the last entry of that name, as the game finds lumps.
std::unordered_map<uint64_t, int32_t> IndexNames(const WadRecord& wad)
{
    std::unordered_map<uint64_t, int32_t> names;
    names.reserve(static_cast<size_t>(std::max(wad.numEntries, 0)));
    for (int32_t i = 0; i < wad.numEntries; ++i)
        names[NameKey(wad.entries[i].name)] = i;
    return names;
}

// The bytes of the patch of that name: the document's entry, else the IWAD's. False when
// neither has one.
bool FindPatch(const LumpsPatchSource& source, uint64_t key, LumpsBytes* bytes)
{
    if (key == 0)
        return false;
    auto found = source.documentNames.find(key);
    if (source.document != nullptr && found != source.documentNames.end()) {
        *bytes = LumpsEntryBytes(*source.document, found->second);
        return true;
    }
    found = source.iwadNames.find(key);
    if (source.iwad != nullptr && found != source.iwadNames.end()) {
        *bytes = LumpsEntryBytes(*source.iwad, found->second);
        return true;
    }
    return false;
}

// The part of a width x height texture that [x, x + w) x [y, y + h) covers.
LumpsPatchProblem Covered(const LumpsName& name, bool missing, int32_t patch, int32_t x,
                          int32_t y, int32_t w, int32_t h, int32_t width, int32_t height)
{
    LumpsPatchProblem problem;
    problem.name = name;
    problem.missing = missing;
    problem.patch = patch;
    problem.x = std::clamp(x, 0, width);
    problem.y = std::clamp(y, 0, height);
    problem.width = std::clamp(x + w, 0, width) - problem.x;
    problem.height = std::clamp(y + h, 0, height) - problem.y;
    return problem;
}

// One patch of a texture, looked up once for all the places the texture draws it.
struct PatchLook {
    bool found = false;  // an entry of that name is there
    LumpsBytes bytes;
    int32_t width = 0, height = 0;  // 0 when the entry is no picture
    bool judged = false;            // drawn once whole: damaged then says what it is
    bool damaged = false;
};

PatchLook LookUpPatch(const LumpsPatchSource& source, uint64_t key)
{
    PatchLook look;
    look.found = FindPatch(source, key, &look.bytes);
    if (look.found && !PictureSize(look.bytes.data, look.bytes.size, &look.width, &look.height))
        look.width = look.height = 0;
    return look;
}

// The columns of a patch of that width at x that fall inside the texture.
int64_t ColumnsInside(int32_t x, int32_t width, int32_t textureWidth)
{
    return std::clamp(x + width, 0, textureWidth) - std::clamp(x, 0, textureWidth);
}

}  // namespace

LumpsPatchSource LumpsMakePatchSource(const WadRecord& document, const WadRecord* iwad)
try {
    LumpsPatchSource source;
    source.document = &document;
    source.documentNames = IndexNames(document);
    if (iwad != nullptr) {
        source.iwad = iwad;
        source.iwadNames = IndexNames(*iwad);
    }
    return source;
} catch (const std::bad_alloc&) {
    return {};
}

LumpsResult LumpsCompositeTexture(const LumpsTexture& texture, const LumpsPatchSource& source,
                                  LumpsImage* image, std::vector<LumpsPatchProblem>* problems)
try {
    problems->clear();
    const int32_t width = texture.width, height = texture.height;
    if (width < 1 || width > kMaxTextureSide || height < 1 || height > kMaxTextureSide) {
        *image = LumpsImage();
        return Refused("Texture " + Quoted(texture.name) +
                       " has a width or height outside 1 to 4,096.");
    }
    // Each distinct patch is looked up once, and drawn whole once, which judges whether it is
    // damaged; its other places draw only the columns inside the texture. The work, counted
    // from the pictures' headers before anything is drawn, is a column step for each row of
    // a patch's height (DrawPicture's bound) in each column gone through.
    std::unordered_map<uint64_t, size_t> lookOfKey;
    std::vector<PatchLook> looks;
    std::vector<size_t> lookOfPatch(texture.patches.size());
    int64_t work = 0;
    for (size_t i = 0; i < texture.patches.size(); ++i) {
        const LumpsTexturePatch& patch = texture.patches[i];
        const uint64_t key = NameKey(patch.name.data());
        const auto [at, added] = lookOfKey.try_emplace(key, looks.size());
        if (added) {
            looks.push_back(LookUpPatch(source, key));
            work += int64_t{looks.back().width} * looks.back().height;
        }
        lookOfPatch[i] = at->second;
        const PatchLook& look = looks[at->second];
        work += ColumnsInside(patch.originX, look.width, width) * look.height;
    }
    if (work > kMaxCompositeWork) {
        *image = LumpsImage();
        return Refused("Texture " + Quoted(texture.name) +
                       " is not drawn: its patches add up to more than 16 textures of "
                       "4,096x4,096.");
    }

    const Canvas canvas = ClearImage(image, width, height);
    for (size_t i = 0; i < texture.patches.size(); ++i) {
        const LumpsTexturePatch& patch = texture.patches[i];
        PatchLook& look = looks[lookOfPatch[i]];
        if (look.width > 0) {
            const LumpsResult drawn = DrawPicture(look.bytes.data, look.bytes.size, canvas,
                                                  patch.originX, patch.originY,
                                                  look.judged ? Walk::visible : Walk::whole);
            if (!look.judged) {
                look.judged = true;
                look.damaged = drawn.status != LumpsStatus::ok;
            }
            if (!look.damaged)
                continue;
        }
        // Of a patch whose size is unknown, the part from its origin to the bottom-right corner.
        const bool sized = look.width > 0;
        problems->push_back(Covered(patch.name, !look.found, static_cast<int32_t>(i),
                                    patch.originX, patch.originY,
                                    sized ? look.width : width - patch.originX,
                                    sized ? look.height : height - patch.originY, width, height));
    }
    LumpsResult result;
    if (!problems->empty())
        Damage(result, std::to_string(problems->size()) + " of the " +
                           std::to_string(texture.patches.size()) +
                           " patches are missing or damaged.");
    return result;
} catch (const std::bad_alloc&) {
    *image = LumpsImage();
    problems->clear();
    return OutOfMemory();
}

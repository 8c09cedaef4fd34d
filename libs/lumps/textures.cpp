#include <algorithm>
#include <climits>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr size_t kNameSize = 8;
constexpr size_t kTextureHeader = 22;  // name, masked, width, height, column directory, count
constexpr size_t kPatchSize = 10;      // origin x, y, PNAMES index, step direction, colour map
constexpr int32_t kMaxPatchNames = INT16_MAX;  // a patch's index is a signed 16-bit number
constexpr int32_t kMaxTextureSide = 4096;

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

// One texture at offset, or false when it runs past the lump.
bool ReadTexture(const uint8_t* bytes, size_t size, size_t offset,
                 const std::vector<LumpsName>& pnames, LumpsTexture* texture, LumpsResult& result)
{
    if (offset + kTextureHeader > size)
        return false;
    const uint8_t* at = bytes + offset;
    const int32_t count = S16(at + 20);
    if (count < 0 || offset + kTextureHeader + kPatchSize * count > size)
        return false;
    texture->name = NameAt(at);
    texture->masked = S32(at + 8);
    texture->width = S16(at + 12);
    texture->height = S16(at + 14);
    texture->columnDirectory = S32(at + 16);
    texture->patches.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = at + kTextureHeader + kPatchSize * i;
        LumpsTexturePatch& patch = texture->patches[i];
        patch.originX = S16(record);
        patch.originY = S16(record + 2);
        patch.pnamesIndex = S16(record + 4);
        patch.stepDir = S16(record + 6);
        patch.colormap = S16(record + 8);
        if (patch.pnamesIndex >= 0 && static_cast<size_t>(patch.pnamesIndex) < pnames.size())
            patch.name = pnames[patch.pnamesIndex];
        else
            Damage(result, "Texture " + Quoted(texture->name) + " names patch " +
                               std::to_string(patch.pnamesIndex) + ", which PNAMES does not have.");
    }
    return true;
}

}  // namespace

LumpsResult LumpsReadPatchNames(const uint8_t* bytes, size_t size, std::vector<LumpsName>* names)
{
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
}

std::vector<uint8_t> LumpsWritePatchNames(const std::vector<LumpsName>& names)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(4 + kNameSize * names.size());
    Put32(bytes, static_cast<uint32_t>(names.size()));
    for (const LumpsName& name : names)
        PutName(bytes, name);
    return bytes;
}

LumpsResult LumpsReadTextures(const uint8_t* bytes, size_t size,
                              const std::vector<LumpsName>& pnames,
                              std::vector<LumpsTexture>* textures)
{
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
    textures->reserve(listed);
    for (size_t i = 0; i < listed; ++i) {
        LumpsTexture texture;
        if (ReadTexture(bytes, size, offsets[i], pnames, &texture, result))
            textures->push_back(std::move(texture));
        else
            Damage(result, "Texture " + std::to_string(i) + " runs past the end of the lump.");
    }
    return result;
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
{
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
    if (read.status == LumpsStatus::refused || result.status == LumpsStatus::ok)
        return read;
    return result;
}

LumpsResult LumpsWriteTextures(const std::vector<LumpsTexture>& textures,
                               std::vector<LumpsName>* pnames, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    const size_t namesBefore = pnames->size();
    std::unordered_map<uint64_t, int32_t> firstOfName;
    for (size_t i = pnames->size(); i-- > 0;)
        firstOfName[NameKey((*pnames)[i].data())] = static_cast<int32_t>(i);
    // The index each patch is written with, adding names to PNAMES where needed.
    auto indexOf = [&](const LumpsTexturePatch& patch) -> int32_t {
        const uint64_t key = NameKey(patch.name.data());
        if (key == 0)
            return patch.pnamesIndex;
        if (patch.pnamesIndex >= 0 && static_cast<size_t>(patch.pnamesIndex) < pnames->size() &&
            NameKey((*pnames)[patch.pnamesIndex].data()) == key)
            return patch.pnamesIndex;
        auto found = firstOfName.find(key);
        if (found != firstOfName.end())
            return found->second;
        if (pnames->size() >= static_cast<size_t>(kMaxPatchNames))
            return -1;
        pnames->push_back(patch.name);
        firstOfName[key] = static_cast<int32_t>(pnames->size() - 1);
        return firstOfName[key];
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
            const int32_t index = indexOf(patch);
            if (index < 0) {
                bytes->clear();
                pnames->resize(namesBefore);
                return Refused("PNAMES would hold more than 32,767 names.");
            }
            Put16(*bytes, static_cast<uint16_t>(patch.originX));
            Put16(*bytes, static_cast<uint16_t>(patch.originY));
            Put16(*bytes, static_cast<uint16_t>(index));
            Put16(*bytes, static_cast<uint16_t>(patch.stepDir));
            Put16(*bytes, static_cast<uint16_t>(patch.colormap));
        }
    }
    return {};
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
LumpsPatchProblem Covered(const LumpsName& name, bool missing, int32_t x, int32_t y, int32_t w,
                          int32_t h, int32_t width, int32_t height)
{
    LumpsPatchProblem problem;
    problem.name = name;
    problem.missing = missing;
    problem.x = std::clamp(x, 0, width);
    problem.y = std::clamp(y, 0, height);
    problem.width = std::clamp(x + w, 0, width) - problem.x;
    problem.height = std::clamp(y + h, 0, height) - problem.y;
    return problem;
}

}  // namespace

LumpsPatchSource LumpsMakePatchSource(const WadRecord& document, const WadRecord* iwad)
{
    LumpsPatchSource source;
    source.document = &document;
    source.documentNames = IndexNames(document);
    if (iwad != nullptr) {
        source.iwad = iwad;
        source.iwadNames = IndexNames(*iwad);
    }
    return source;
}

LumpsResult LumpsCompositeTexture(const LumpsTexture& texture, const LumpsPatchSource& source,
                                  LumpsImage* image, std::vector<LumpsPatchProblem>* problems)
{
    problems->clear();
    const int32_t width = texture.width, height = texture.height;
    if (width < 1 || width > kMaxTextureSide || height < 1 || height > kMaxTextureSide) {
        *image = LumpsImage();
        return Refused("Texture " + Quoted(texture.name) +
                       " has a width or height outside 1 to 4096.");
    }
    const Canvas canvas = ClearImage(image, width, height);
    for (const LumpsTexturePatch& patch : texture.patches) {
        // Of a patch whose size is unknown, the part from its origin to the bottom-right corner.
        int32_t patchWidth = width - patch.originX, patchHeight = height - patch.originY;
        LumpsBytes bytes;
        const bool found = FindPatch(source, NameKey(patch.name.data()), &bytes);
        if (found && DrawPicture(bytes.data, bytes.size, canvas, patch.originX, patch.originY)
                             .status == LumpsStatus::ok)
            continue;
        int32_t pictureWidth = 0, pictureHeight = 0;
        if (found && PictureSize(bytes.data, bytes.size, &pictureWidth, &pictureHeight)) {
            patchWidth = pictureWidth;
            patchHeight = pictureHeight;
        }
        problems->push_back(Covered(patch.name, !found, patch.originX, patch.originY, patchWidth,
                                    patchHeight, width, height));
    }
    LumpsResult result;
    if (!problems->empty())
        Damage(result, std::to_string(problems->size()) + " of the " +
                           std::to_string(texture.patches.size()) +
                           " patches are missing or damaged.");
    return result;
}

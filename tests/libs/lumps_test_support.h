// What the lump library's tests share: exactly-sized copies of lumps, records built from
// entries, and running a fixture through its decoder.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <stb_image.h>

#include "lumps.h"
#include "lumps_fixtures.h"
#include "pellam.h"

namespace lumptest {

// A heap copy of exactly the lump's size, so that the sanitizer sees a read past its end.
struct ExactCopy {
    uint8_t* data = nullptr;
    size_t size = 0;
    explicit ExactCopy(const Bytes& bytes) : data(new uint8_t[bytes.size()]), size(bytes.size())
    {
        if (size > 0)
            std::memcpy(data, bytes.data(), size);
    }
    ~ExactCopy() { delete[] data; }
    ExactCopy(const ExactCopy&) = delete;
    ExactCopy& operator=(const ExactCopy&) = delete;
};

// The RGBA pixels of a PNG file as stb_image, a decoder apart from the library, reads them;
// empty when it cannot.
inline Bytes DecodedPng(const Bytes& png, int* width, int* height)
{
    int channels = 0;
    const std::unique_ptr<uint8_t, void (*)(void*)> decoded(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), width, height, &channels,
                              4),
        stbi_image_free);
    if (decoded == nullptr)
        return {};
    return Bytes(decoded.get(), decoded.get() + static_cast<size_t>(*width) * *height * 4);
}

// Appends the entries to the record; each lump gets a buffer of exactly its size.
inline void RecordOf(WadRecord* wad, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        char name[9] = {};
        std::strncpy(name, entry.name, 8);
        PellamInsertEntry(wad, wad->numEntries, name);
        PellamReplaceEntry(wad, wad->numEntries - 1, name, entry.bytes.data(),
                           static_cast<int32_t>(entry.bytes.size()));
    }
}

// The fixture through its decoder: the lump from an exactly-sized copy, or the record.
inline LumpsResult RunFixture(const LumpFixture& fixture)
{
    const ExactCopy lump(fixture.bytes);
    LumpsImage image;
    switch (fixture.decoder) {
    case Decoder::picture:
        return LumpsDecodePicture(lump.data, lump.size, &image);
    case Decoder::flat:
        return LumpsDecodeFlat(lump.data, lump.size, &image);
    case Decoder::rawScreen:
        return LumpsDecodeRawScreen(lump.data, lump.size, &image);
    case Decoder::patchNames: {
        std::vector<LumpsName> names;
        return LumpsReadPatchNames(lump.data, lump.size, &names);
    }
    case Decoder::textures: {
        std::vector<LumpsTexture> textures;
        return LumpsReadTextures(lump.data, lump.size, FixturePatchNames(), &textures);
    }
    case Decoder::endoom: {
        LumpsEndoom screen;
        return LumpsReadEndoom(lump.data, lump.size, &screen);
    }
    case Decoder::dmxSound: {
        LumpsSound sound;
        return LumpsReadDmxSound(lump.data, lump.size, &sound);
    }
    case Decoder::paletteFile: {
        LumpsPalette palette;
        return LumpsReadPaletteFile(lump.data, lump.size, &palette);
    }
    case Decoder::map:
    case Decoder::composite:
        break;
    }
    WadRecord wad;
    PellamDeallocWad(&wad);
    RecordOf(&wad, fixture.entries);
    LumpsResult result;
    if (fixture.decoder == Decoder::map) {
        LumpsMapRange range;
        LumpsMap map;
        result = LumpsFindMap(wad, 0, &range) ? LumpsReadMap(wad, range, &map)
                                              : LumpsResult{LumpsStatus::refused, "no map"};
    } else {
        std::vector<LumpsName> pnames;
        std::vector<LumpsTexture> textures;
        LumpsReadTextureEntry(wad, PellamGetEntryIndex(&wad, "TEXTURE1"), nullptr, &pnames,
                              &textures);
        std::vector<LumpsPatchProblem> problems;
        result = textures.empty() ? LumpsResult{LumpsStatus::refused, "no texture"}
                                  : LumpsCompositeTexture(textures[0],
                                                          LumpsMakePatchSource(wad, nullptr),
                                                          &image, &problems);
    }
    PellamDeallocWad(&wad);
    return result;
}

}  // namespace lumptest

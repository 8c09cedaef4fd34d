// Benchmarks of the lump library: typing whole directories, decoding every picture of
// freedoom2.wad against a plain copy of the same bytes, compositing every texture of TEXTURE1,
// a PNG of TITLEPIC, and the shapes of lump that once cost far more than their size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fosker.h"
#include "freedoom_wad.h"
#include "lumps.h"
#include "lumps_test_support.h"
#include "pellam.h"
#include "ratio_reporter.h"

namespace {

constexpr int32_t kManyEntries = 65536;

void Append(WadRecord* wad, const char* name, const std::vector<uint8_t>& bytes)
{
    char padded[9] = {};
    std::strncpy(padded, name, 8);
    PellamInsertEntry(wad, wad->numEntries, padded);
    PellamReplaceEntry(wad, wad->numEntries - 1, padded, bytes.data(),
                       static_cast<int32_t>(bytes.size()));
}

// A 32x32 picture, each column one post of 32 pixels.
std::vector<uint8_t> Picture32()
{
    std::vector<uint8_t> bytes(8 + 4 * 32);
    bytes[0] = bytes[2] = 32;
    for (int column = 0; column < 32; ++column) {
        const size_t at = bytes.size();
        for (int i = 0; i < 4; ++i)
            bytes[8 + 4 * column + i] = static_cast<uint8_t>(at >> (8 * i));
        bytes.insert(bytes.end(), {0, 32, 0});
        bytes.insert(bytes.end(), 32, static_cast<uint8_t>(column));
        bytes.insert(bytes.end(), {0, 0xFF});
    }
    return bytes;
}

// 65,536 entries: in every 16 a marker, 6 pictures, 2 DMX sounds, 2 texts, a MIDI and a PNG
// header, 3 lumps of data; a flat namespace of 1,024 flats and a map every 4,096 entries.
const WadRecord& ManyEntries()
{
    static WadRecord wad = [] {
        WadRecord made;
        PellamAllocWad(&made);
        const std::vector<uint8_t> picture = Picture32();
        const std::vector<uint8_t> sound = [] {
            std::vector<uint8_t> bytes = {3, 0, 0x11, 0x2B, 0, 4, 0, 0};
            bytes.resize(8 + 1024, 128);
            return bytes;
        }();
        const std::string textLine = "Patch File for DeHackEd v3.0\r\nThing 1 (Player)\r\n";
        const std::vector<uint8_t> text(textLine.begin(), textLine.end());
        const std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96};
        const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
        const std::vector<uint8_t> data(256, 1), flat(4096, 7), mapLump(140, 0);
        Append(&made, "F_START", {});
        for (int i = 0; i < 1024; ++i)
            Append(&made, ("FLAT" + std::to_string(i)).c_str(), flat);
        Append(&made, "F_END", {});
        while (made.numEntries < kManyEntries) {
            const int32_t i = made.numEntries;
            const std::string name = "L" + std::to_string(i);
            if (i % 4096 == 0 && i + 11 <= kManyEntries) {
                Append(&made, ("MAP" + std::to_string(i / 4096)).c_str(), {});
                for (const char* lump : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                         "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"})
                    Append(&made, lump, mapLump);
                continue;
            }
            const int kind = i % 16;
            Append(&made, name.c_str(),
                   kind == 0    ? std::vector<uint8_t>()
                   : kind <= 6  ? picture
                   : kind <= 8  ? sound
                   : kind <= 10 ? text
                   : kind == 11 ? midi
                   : kind == 12 ? png
                                : data);
        }
        return made;
    }();
    return wad;
}

void TypeDirectory(benchmark::State& state, const WadRecord& wad)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LumpsTypeDirectory(wad).data());
    state.counters["entries"] = wad.numEntries;
}

std::vector<int32_t> PicturesOf(const WadRecord& wad)
{
    const std::vector<LumpsType> types = LumpsTypeDirectory(wad);
    std::vector<int32_t> pictures;
    for (int32_t i = 0; i < wad.numEntries; ++i)
        if (types[i] == LumpsType::picture)
            pictures.push_back(i);
    return pictures;
}

// Every picture into an indexed image of its own.
void DecodeEveryPicture(benchmark::State& state)
{
    const WadRecord& wad = Freedoom2();
    const std::vector<int32_t> pictures = PicturesOf(wad);
    std::vector<LumpsImage> images(pictures.size());
    for (auto _ : state)
        for (size_t i = 0; i < pictures.size(); ++i) {
            const LumpsBytes lump = LumpsEntryBytes(wad, pictures[i]);
            if (LumpsDecodePicture(lump.data, lump.size, &images[i]).status != LumpsStatus::ok)
                std::abort();
        }
    double lumpBytes = 0, imageBytes = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        lumpBytes += LumpsEntryBytes(wad, pictures[i]).size;
        imageBytes += 2.0 * images[i].pixels.size();  // the pixels and their mask
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
    state.counters["lump_MB"] = lumpBytes / 1e6;
    state.counters["image_MB"] = imageBytes / 1e6;
}

// The floor for the decode: the same lumps' bytes copied into a buffer each, as much memory
// traffic as reading them once.
void CopyEveryPicture(benchmark::State& state)
{
    const WadRecord& wad = Freedoom2();
    const std::vector<int32_t> pictures = PicturesOf(wad);
    std::vector<std::vector<uint8_t>> copies(pictures.size());
    for (auto _ : state)
        for (size_t i = 0; i < pictures.size(); ++i) {
            const LumpsBytes lump = LumpsEntryBytes(wad, pictures[i]);
            copies[i].assign(lump.data, lump.data + lump.size);
            benchmark::DoNotOptimize(copies[i].data());
        }
    state.counters["pictures"] = static_cast<double>(pictures.size());
}

void CompositeEveryTexture(benchmark::State& state)
{
    const WadRecord& wad = Freedoom2();
    std::vector<LumpsName> pnames;
    std::vector<LumpsTexture> textures;
    LumpsReadTextureEntry(wad, PellamGetEntryIndex(&wad, "TEXTURE1"), nullptr, &pnames, &textures);
    const LumpsPatchSource source = LumpsMakePatchSource(wad, nullptr);
    LumpsImage image;
    std::vector<LumpsPatchProblem> problems;
    for (auto _ : state)
        for (const LumpsTexture& texture : textures)
            if (LumpsCompositeTexture(texture, source, &image, &problems).status != LumpsStatus::ok)
                std::abort();
    state.counters["textures"] = static_cast<double>(textures.size());
}

// TITLEPIC as the texture window exports it: decoded, through palette 0, encoded.
void PngOfTitlepic(benchmark::State& state)
{
    const WadRecord& wad = Freedoom2();
    const LumpsBytes title = LumpsEntryBytes(wad, PellamGetEntryIndex(&wad, "TITLEPIC"));
    const LumpsBytes playpal = LumpsEntryBytes(wad, PellamGetEntryIndex(&wad, "PLAYPAL"));
    std::vector<uint8_t> png;
    for (auto _ : state) {
        LumpsImage image;
        LumpsDecodePicture(title.data, title.size, &image);
        if (!LumpsEncodePng(LumpsImageToRgba(image, playpal.data, kLumpsPaletteSize), image.width,
                            image.height, &png))
            std::abort();
    }
    state.counters["png_bytes"] = static_cast<double>(png.size());
}

// The shapes of lump that once cost far more than their size, each at 1, 4 and 16 times a base
// size (the benchmark's argument). The time per unit (an offset, a pixel, a patch, an entry)
// stays flat where the cost is linear.
// A record of the entries, released when the benchmark ends.
struct Record {
    WadRecord wad;
    explicit Record(const std::vector<lumptest::Entry>& entries)
    {
        PellamDeallocWad(&wad);
        lumptest::RecordOf(&wad, entries);
    }
    ~Record() { PellamDeallocWad(&wad); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
};

void TimePerUnit(benchmark::State& state, const char* unit, double units)
{
    state.counters[std::string("time_per_") + unit] = benchmark::Counter(
        units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ReadTextureLump(benchmark::State& state, const lumptest::Bytes& lump, const char* unit,
                     double units)
{
    const std::vector<LumpsName> pnames = {LumpsMakeName("PATCH0")};
    std::vector<LumpsTexture> textures;
    for (auto _ : state)
        benchmark::DoNotOptimize(LumpsReadTextures(lump.data(), lump.size(), pnames, &textures));
    state.counters["lump_KB"] = lump.size() / 1e3;
    TimePerUnit(state, unit, units);
}

// 8,000 offsets (x1, 62 KB) of one record of 3,000 patches.
void RepeatedTextureOffsets(benchmark::State& state)
{
    const int offsets = 8000 * static_cast<int>(state.range(0));
    ReadTextureLump(state, lumptest::RepeatedTextureRecord(offsets, 3000), "offset", offsets);
}

// 4,000 records (x1) that overlap, each of 257 patches.
void OverlappingTextureRecords(benchmark::State& state)
{
    const int records = 4000 * static_cast<int>(state.range(0));
    ReadTextureLump(state, lumptest::OverlappingTextureRecords(records), "record", records);
}

// One texture of 2,000 patches (x1), each with an index outside PNAMES.
void BadPatchIndices(benchmark::State& state)
{
    const int patches = 2000 * static_cast<int>(state.range(0));
    const std::vector<lumptest::PatchRef> refs(static_cast<size_t>(patches), {0, 0, 999});
    ReadTextureLump(state, lumptest::TextureLump({{"WALL", 64, 64, refs}}), "patch", patches);
}

int32_t SideOf(benchmark::State& state, int base)
{
    return static_cast<int32_t>(base * std::lround(std::sqrt(state.range(0))));
}

// A 1024x1024 picture (x1; 2048 and 4096 square) whose columns share one chain of 1,000,000
// empty posts (4 MB).
void SharedPostChain(benchmark::State& state)
{
    const int32_t side = SideOf(state, 1024);
    const lumptest::Bytes lump = lumptest::SharedPostChain(side, side, 1000000);
    LumpsImage image;
    for (auto _ : state)
        benchmark::DoNotOptimize(LumpsDecodePicture(lump.data(), lump.size(), &image));
    TimePerUnit(state, "pixel", static_cast<double>(side) * side);
}

// A texture of 64 patches (x1) of 4096x4096, all at its corner: refused from their headers.
void FullSizePatches(benchmark::State& state)
{
    const Record record({{"BIG", lumptest::SolidPicture(4096, 4096, 7)}});
    const LumpsPatchSource source = LumpsMakePatchSource(record.wad, nullptr);
    LumpsTexture texture;
    texture.width = texture.height = 4096;
    texture.patches.assign(64 * static_cast<size_t>(state.range(0)),
                           lumptest::PlacedPatch("BIG", 0, 0));
    LumpsImage image;
    std::vector<LumpsPatchProblem> problems;
    for (auto _ : state)
        if (LumpsCompositeTexture(texture, source, &image, &problems).status !=
            LumpsStatus::refused)
            std::abort();
    TimePerUnit(state, "patch", static_cast<double>(texture.patches.size()));
}

// A texture 4096 wide and 256 high (x1; 1,024 and 4,096 high) tiled with one 128x128 patch. The
// rows keep their length: a patch is drawn a column at a time, so the time per pixel grows with
// the length of a row (the cache), not with the texture's height.
void TiledTexture(benchmark::State& state)
{
    const Record record({{"TILE", lumptest::SolidPicture(128, 128, 7)}});
    const LumpsPatchSource source = LumpsMakePatchSource(record.wad, nullptr);
    LumpsTexture texture;
    texture.width = 4096;
    texture.height = static_cast<int16_t>(256 * state.range(0));
    for (int y = 0; y < texture.height; y += 128)
        for (int x = 0; x < texture.width; x += 128)
            texture.patches.push_back(lumptest::PlacedPatch("TILE", x, y));
    LumpsImage image;
    std::vector<LumpsPatchProblem> problems;
    for (auto _ : state)
        if (LumpsCompositeTexture(texture, source, &image, &problems).status != LumpsStatus::ok)
            std::abort();
    TimePerUnit(state, "pixel", static_cast<double>(texture.width) * texture.height);
}

// 10,000 pairs (x1) of MAP01 and TEXTMAP without ENDMAP, typed whole, its last entry typed
// alone and its last map found.
template <typename Run>
void TextMapsWithoutEnd(benchmark::State& state, Run run)
{
    const Record record(lumptest::TextMapsWithoutEnd(10000 * static_cast<int>(state.range(0))));
    for (auto _ : state)
        run(record.wad);
    TimePerUnit(state, "entry", record.wad.numEntries);
}

void RegisterShapes()
{
    struct Shape {
        const char* name;
        void (*run)(benchmark::State&);
    };
    const Shape shapes[] = {
        {"ReadTextures/RepeatedOffsets", RepeatedTextureOffsets},
        {"ReadTextures/OverlappingRecords", OverlappingTextureRecords},
        {"ReadTextures/BadPatchIndices", BadPatchIndices},
        {"DecodePicture/SharedPostChain", SharedPostChain},
        {"CompositeTexture/FullSizePatches", FullSizePatches},
        {"CompositeTexture/Tiles", TiledTexture},
        {"TypeDirectory/TextMapsWithoutEnd",
         [](benchmark::State& state) {
             TextMapsWithoutEnd(state, [](const WadRecord& wad) {
                 benchmark::DoNotOptimize(LumpsTypeDirectory(wad).data());
             });
         }},
        {"TypeEntry/TextMapsWithoutEnd",
         [](benchmark::State& state) {
             TextMapsWithoutEnd(state, [](const WadRecord& wad) {
                 benchmark::DoNotOptimize(LumpsTypeEntry(wad, wad.numEntries - 1));
             });
         }},
        {"FindMap/TextMapsWithoutEnd",
         [](benchmark::State& state) {
             TextMapsWithoutEnd(state, [](const WadRecord& wad) {
                 LumpsMapRange range;
                 benchmark::DoNotOptimize(LumpsFindMap(wad, wad.numEntries - 1, &range));
             });
         }},
    };
    for (const Shape& shape : shapes)
        benchmark::RegisterBenchmark(shape.name, shape.run)
            ->Arg(1)
            ->Arg(4)
            ->Arg(16)
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterShapes();
    benchmark::RegisterBenchmark("TypeDirectory/freedoom2",
                                 [](benchmark::State& state) { TypeDirectory(state, Freedoom2()); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TypeDirectory/65536_entries",
                                 [](benchmark::State& state) { TypeDirectory(state, ManyEntries()); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopyEveryPicture/freedoom2", CopyEveryPicture)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DecodeEveryPicture/freedoom2", DecodeEveryPicture)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CompositeEveryTexture/freedoom2_TEXTURE1", CompositeEveryTexture)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PngOfTitlepic/freedoom2", PngOfTitlepic)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("Decode of every picture", "DecodeEveryPicture/freedoom2",
                        "CopyEveryPicture/freedoom2");
    return 0;
}

// Export of every picture of freedoom2.wad as an indexed PNG file, against DeuTex's PNG
// extraction of the same pictures (its graphics, sprites and patches: the same 2,783) in the
// same run, and the import of those PNGs back into picture lumps. scripts/bench installs
// deutex; without it that benchmark is skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "freedoom_wad.h"
#include "lumps.h"
#include "pellam.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

const char kFreedoom2[] = "/usr/share/games/doom/freedoom2.wad";  // for deutex

struct Pictures {
    const WadRecord* wad = nullptr;
    LumpsPalette palette{};
    std::vector<int32_t> entries;
    std::vector<std::string> names;
};

const Pictures& Freedoom2Pictures()
{
    static const Pictures pictures = [] {
        Pictures found;
        found.wad = &Freedoom2();
        const LumpsBytes playpal =
            LumpsEntryBytes(*found.wad, PellamGetEntryIndex(found.wad, "PLAYPAL"));
        std::copy(playpal.data, playpal.data + kLumpsPaletteSize, found.palette.begin());
        const std::vector<LumpsType> types = LumpsTypeDirectory(*found.wad);
        for (int32_t i = 0; i < found.wad->numEntries; ++i)
            if (types[i] == LumpsType::picture) {
                found.entries.push_back(i);
                // The entry number keeps names that appear twice apart.
                found.names.push_back(std::to_string(i) + ".png");
            }
        return found;
    }();
    return pictures;
}

// A fresh folder of this run in the temporary folder.
fs::path Folder(const char* name)
{
    const fs::path path = fs::temp_directory_path() / name;
    std::error_code ignored;
    fs::remove_all(path, ignored);
    fs::create_directories(path);
    return path;
}

std::vector<uint8_t> PngOf(const Pictures& pictures, size_t i)
{
    const LumpsBytes lump = LumpsEntryBytes(*pictures.wad, pictures.entries[i]);
    LumpsImage image;
    std::vector<uint8_t> png;
    if (LumpsDecodePicture(lump.data, lump.size, &image).status != LumpsStatus::ok ||
        !LumpsEncodeIndexedPng(image, pictures.palette, true, &png))
        std::abort();
    return png;
}

// Decoded, encoded and written to a file each, as Export Picture does.
void ExportEveryPicture(benchmark::State& state)
{
    const Pictures& pictures = Freedoom2Pictures();
    const fs::path folder = Folder("tarvok_picture_bench_ours");
    double bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (size_t i = 0; i < pictures.entries.size(); ++i) {
            const std::vector<uint8_t> png = PngOf(pictures, i);
            std::FILE* file = std::fopen((folder / pictures.names[i]).string().c_str(), "wb");
            if (file == nullptr || std::fwrite(png.data(), 1, png.size(), file) != png.size() ||
                std::fclose(file) != 0)
                std::abort();
            bytes += static_cast<double>(png.size());
        }
    }
    state.counters["pictures"] = static_cast<double>(pictures.entries.size());
    state.counters["png_MB"] = bytes / 1e6;
}

// The same without the files: decode and encode alone.
void EncodeEveryPicture(benchmark::State& state)
{
    const Pictures& pictures = Freedoom2Pictures();
    for (auto _ : state)
        for (size_t i = 0; i < pictures.entries.size(); ++i)
            benchmark::DoNotOptimize(PngOf(pictures, i).data());
}

std::string DeutexPath()
{
    for (const char* path : {"/usr/games/deutex", "/usr/bin/deutex"})
        if (fs::exists(path))
            return path;
    return "";
}

// deutex -png extraction of the graphics, sprites and patches into a folder, overwriting the
// files of the iteration before as ours does. DeuTex wants a Doom II IWAD by its file name to
// take the palette from: freedoom2.wad through a link named doom2.wad.
void DeutexExtraction(benchmark::State& state)
{
    const std::string deutex = DeutexPath();
    if (deutex.empty()) {
        state.SkipWithError("deutex is not installed (scripts/bench installs it)");
        return;
    }
    const fs::path iwad = Folder("tarvok_picture_bench_iwad");
    fs::create_symlink(kFreedoom2, iwad / "doom2.wad");
    const fs::path folder = Folder("tarvok_picture_bench_deutex");
    const std::string command = deutex + " -v0 -overwrite -doom2 " + iwad.string() +
                                " -png -graphics -sprites -patches -dir " + folder.string() +
                                " -xtract " + kFreedoom2 + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("deutex failed");
            return;
        }
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files += entry.path().extension() == ".png";
    state.counters["pictures"] = static_cast<double>(files);
}

// The exported PNGs read, matched to the palette and written as picture lumps.
void ImportEveryPng(benchmark::State& state)
{
    const Pictures& pictures = Freedoom2Pictures();
    std::vector<std::vector<uint8_t>> pngs;
    for (size_t i = 0; i < pictures.entries.size(); ++i)
        pngs.push_back(PngOf(pictures, i));
    std::vector<uint8_t> lump;
    for (auto _ : state)
        for (const std::vector<uint8_t>& png : pngs)
            if (LumpsImportImage(png.data(), png.size(), LumpsPictureKind::picture,
                                 pictures.palette, {}, &lump)
                    .status != LumpsStatus::ok)
                std::abort();
    state.counters["pictures"] = static_cast<double>(pngs.size());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("ExportEveryPicture/freedoom2", ExportEveryPicture)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DeutexPngExtraction/freedoom2", DeutexExtraction)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("EncodeEveryPicture/freedoom2", EncodeEveryPicture)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ImportEveryPng/freedoom2", ImportEveryPng)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.seconds["ExportEveryPicture/freedoom2"];
    const double deutex = reporter.seconds["DeutexPngExtraction/freedoom2"];
    if (ours > 0 && deutex > 0)
        std::printf("\nExport of every picture as PNG %.1f ms / deutex -png %.1f ms = %.2fx\n",
                    ours * 1e3, deutex * 1e3, ours / deutex);
    const double import = reporter.seconds["ImportEveryPng/freedoom2"];
    if (ours > 0 && import > 0)
        std::printf("Import of the same PNGs %.1f ms = %.2fx the export\n", import * 1e3,
                    import / ours);
    return 0;
}

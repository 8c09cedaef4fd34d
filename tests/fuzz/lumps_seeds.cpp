// Writes the lump fuzzer's seeds into the folder given: every fixture of the library's tests,
// damaged and sound (sound and music files among them), single lumps as they are and records as
// lumps_fuzz_input.h reads them, and small image files.
#include <cstdio>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "lumps_fixtures.h"
#include "lumps_fuzz_input.h"
#include "sound_fixtures.h"

namespace {

using lumptest::Bytes;
using lumptest::Entry;

bool WriteSeed(const std::string& folder, int number, const Bytes& bytes)
{
    const std::string path = folder + "/fixture-" + std::to_string(number);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

Bytes Encoded(const std::vector<Entry>& entries)
{
    Bytes input;
    for (const Entry& entry : entries)
        lumpfuzz::AppendEntry(input, entry.name, entry.bytes);
    return input;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumps_seeds FOLDER\n");
        return 2;
    }
    using lumptest::PatchNamesLump;
    using lumptest::TextureLump;
    std::vector<Bytes> seeds = {
        lumptest::SmallPicture(),
        PatchNamesLump({"PATCH0", "PATCH1"}),
        TextureLump({{"WALL", 16, 8, {{0, 0, 0}, {4, -2, 1}}}, {"EMPTY", 8, 8, {}}}),
        lumptest::Repeat("1 2 3\r\n", 256, "JASC-PAL\r\n0100\r\n256\r\n"),
        lumptest::Writer().u16(3).u16(11025).u32(4).raw({1, 2, 3, 4}).bytes,
        Encoded(lumptest::SquareMap({{0, 1}, {1, 2}, {2, 3}, {3, 0}})),
    };
    // Image files: paletted with tRNS and grAb at two depths, RGBA, a GIF, a TGA header.
    const imagetest::Chunk offsets = imagetest::Offsets(-3, 70);
    const Bytes colours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    seeds.push_back(imagetest::PalettedPng(3, 2, colours, {0, 255}, {0, 1, 2, 3, 2, 1}, 8, &offsets));
    seeds.push_back(imagetest::PalettedPng(5, 3, colours, {}, Bytes(15, 3), 2));
    seeds.push_back(imagetest::RgbaPng(2, 2, Bytes(16, 200), &offsets));
    seeds.push_back(imagetest::SmallGif());
    Bytes tga = imagetest::TgaHeader(2, 1);
    tga.insert(tga.end(), 8, 90);
    seeds.push_back(tga);
    for (const lumptest::LumpFixture& fixture : lumptest::DamagedFixtures())
        seeds.push_back(fixture.entries.empty() ? fixture.bytes : Encoded(fixture.entries));
    for (const Bytes& sound : soundtest::SoundSeeds())
        seeds.push_back(sound);
    for (const soundtest::SoundFixture& fixture : soundtest::DamagedSoundFixtures())
        seeds.push_back(fixture.bytes);
    for (size_t i = 0; i < seeds.size(); ++i)
        if (!WriteSeed(argv[1], static_cast<int>(i), seeds[i]))
            return 1;
    return 0;
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fosker.h"
#include "pellam.h"
#include "wad_fixture.h"

using wadtest::Bytes;
using wadtest::DataOf;
using wadtest::ExpectValid;
using wadtest::FolderTest;
using wadtest::Names;
using wadtest::RawEntry;
using wadtest::ReadFile;
using wadtest::Wad;
using wadtest::WadImage;
using wadtest::WriteFile;

namespace fs = std::filesystem;

namespace {

void ExpectSameEntries(const WadRecord* a, const WadRecord* b)
{
    ASSERT_EQ(a->numEntries, b->numEntries);
    EXPECT_EQ(0, std::memcmp(a->type, b->type, 4));
    for (int32_t i = 0; i < a->numEntries; ++i) {
        ASSERT_EQ(0, std::memcmp(a->entries[i].name, b->entries[i].name, 8)) << "entry " << i;
        ASSERT_EQ(a->entries[i].size, b->entries[i].size) << "entry " << i;
        ASSERT_EQ(DataOf(a, i), DataOf(b, i)) << "entry " << i;
    }
}

Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Makes a read-only file the way each platform knows it (the read-only attribute on Windows).
void MakeReadOnly(const fs::path& path)
{
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

std::vector<std::string> FolderListing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    return names;
}

}  // namespace

class FreedoomRoundTrip : public FolderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FreedoomRoundTrip, SavesEveryEntryUnchangedInOrder)
{
    const std::string original = wadtest::FreedoomPath(GetParam());
    if (!fs::exists(original))
        GTEST_SKIP() << original << " is not installed";
    Wad loaded;
    ASSERT_TRUE(FoskerLoadWadFile(original.c_str(), loaded.get()));
    ExpectValid(loaded.get());
    EXPECT_EQ(std::string(loaded->type, 4), "IWAD");
    ASSERT_GT(loaded->numEntries, 1000);

    // Each entry holds the file's bytes where its directory entry points.
    const Bytes file = ReadFile(original);
    int64_t lumpBytes = 0;
    for (int32_t i = 0; i < loaded->numEntries; ++i) {
        const WadDirEntry& entry = loaded->entries[i];
        lumpBytes += entry.size;
        if (entry.size > 0) {
            ASSERT_EQ(0, std::memcmp(loaded->lumpData[i], &file[entry.filePos], entry.size))
                << "entry " << i;
        }
    }

    const std::string copy = PathOf("copy.wad");
    ASSERT_TRUE(FoskerSaveWadFile(copy.c_str(), loaded.get()));
    EXPECT_EQ(fs::file_size(copy), static_cast<uintmax_t>(12 + lumpBytes + 16 * loaded->numEntries));
    Wad reloaded;
    ASSERT_TRUE(FoskerLoadWadFile(copy.c_str(), reloaded.get()));
    ExpectSameEntries(loaded.get(), reloaded.get());
}

INSTANTIATE_TEST_SUITE_P(Freedoom, FreedoomRoundTrip,
                         ::testing::Values("freedoom1.wad", "freedoom2.wad"),
                         [](const auto& info) {
                             return std::string(info.param).substr(0, 9);
                         });

class FoskerLoad : public FolderTest {
protected:
    bool Load(const Bytes& image, WadRecord* wad)
    {
        const std::string path = PathOf("test.wad");
        WriteFile(path, image);
        return FoskerLoadWadFile(path.c_str(), wad);
    }
};

TEST_F(FoskerLoad, TakesMarkersSharedLumpsAndADirectoryBeforeTheLumps)
{
    WadImage image;
    image.tag = "IWAD";
    RawEntry things = image.Lump("THINGS", "0123456789");
    RawEntry palette = image.Lump("PLAYPAL", "palette bytes");
    image.entries = {
        {0xFFFFFFFF, 0, "F_START"},  // a marker may point anywhere
        things,
        {things.filePos, 4, "PREFIX"},  // shares the start of THINGS
        palette,
        {things.filePos, 10, "THINGS"},  // the same bytes twice
        {palette.filePos, 0, std::string("ab\0\x01z", 5)},  // name bytes behind the NUL are kept
        {0, 0, "lower"},
    };
    Wad wad;
    ASSERT_TRUE(Load(image.Build(), wad.get()));
    ExpectValid(wad.get());
    EXPECT_EQ(std::string(wad->type, 4), "IWAD");
    EXPECT_EQ(Names(wad.get()), (std::vector<std::string>{"F_START", "THINGS", "PREFIX", "PLAYPAL",
                                                           "THINGS", "ab", "lower"}));
    EXPECT_EQ(DataOf(wad.get(), 1), BytesOf("0123456789"));
    EXPECT_EQ(DataOf(wad.get(), 2), BytesOf("0123"));
    EXPECT_EQ(DataOf(wad.get(), 3), BytesOf("palette bytes"));
    EXPECT_EQ(DataOf(wad.get(), 4), BytesOf("0123456789"));
    EXPECT_EQ(0, std::memcmp(wad->entries[5].name, "ab\0\x01z\0\0\0", 8));
    EXPECT_EQ(wad->lumpData[0], nullptr);
    // Entries that share bytes in the file own separate copies.
    EXPECT_NE(wad->lumpData[1], wad->lumpData[4]);
    EXPECT_NE(wad->lumpData[1], wad->lumpData[2]);

    // The same WAD with its directory right behind the header and the lumps after it.
    WadImage before;
    before.body = Bytes(16 * 2, 0);
    RawEntry a = before.Lump("A", "first");
    RawEntry b = before.Lump("B", "second");
    before.entries = {b, a};
    before.dirOffset = 12;
    Bytes bytes = before.Build();
    ASSERT_TRUE(Load(bytes, wad.get()));
    EXPECT_EQ(Names(wad.get()), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(DataOf(wad.get(), 0), BytesOf("second"));
    EXPECT_EQ(DataOf(wad.get(), 1), BytesOf("first"));
}

TEST_F(FoskerLoad, TakesAnEmptyWadAndReplacesTheDocumentHeld)
{
    Wad wad;
    wadtest::Fill(wad.get(), {"OLD1", "OLD2"});
    ASSERT_TRUE(Load(WadImage().Build(), wad.get()));
    EXPECT_EQ(wad->numEntries, 0);
    EXPECT_EQ(std::string(wad->type, 4), "PWAD");
    ExpectValid(wad.get());
}

TEST_F(FoskerLoad, RefusesEveryMalformedFile)
{
    struct Case {
        const char* label;
        Bytes image;
    };
    auto with = [](auto change) {
        WadImage image;
        image.entries = {image.Lump("LUMP", "0123456789abcdef")};
        change(image);
        return image.Build();
    };
    auto cut = [](Bytes bytes, size_t drop) {
        bytes.resize(bytes.size() - drop);
        return bytes;
    };
    const Bytes good = with([](WadImage&) {});
    const Case cases[] = {
        {"empty file", {}},
        {"header cut short", Bytes(good.begin(), good.begin() + 11)},
        {"unknown tag", with([](WadImage& w) { w.tag = "WAD2"; })},
        {"lower-case tag", with([](WadImage& w) { w.tag = "pwad"; })},
        {"negative count", with([](WadImage& w) { w.count = 0xFFFFFFFF; })},
        {"absurd count", with([](WadImage& w) { w.count = 0x7FFFFFFF; })},
        {"count one too many", with([](WadImage& w) { w.count = 2; })},
        {"directory past the end", with([](WadImage& w) { w.headerOffset = 0x7FFFFFF0; })},
        {"directory offset wraps in 32 bits", with([](WadImage& w) { w.headerOffset = 0xFFFFFFF8; })},
        {"directory cut short", cut(good, 1)},
        {"lump past the end",
         with([](WadImage& w) { w.entries.push_back({12, 1000, "BIG"}); })},
        {"lump one byte past the end",
         with([](WadImage& w) {
             w.entries.push_back({12, static_cast<int32_t>(w.body.size() + 16 * 2 + 1), "EDGE"});
         })},
        {"lump end wraps in 32 bits",
         with([](WadImage& w) { w.entries.push_back({0xFFFFFFF0, 0x20, "WRAP"}); })},
        {"negative lump size",
         with([](WadImage& w) { w.entries.push_back({12, -16, "NEG"}); })},
        {"lump offset past the end",
         with([](WadImage& w) { w.entries.push_back({0x10000, 1, "FAR"}); })},
    };
    for (const Case& c : cases) {
        Wad wad;
        wadtest::Fill(wad.get(), {"OLD"});
        EXPECT_FALSE(Load(c.image, wad.get())) << c.label;
        EXPECT_EQ(wad->numEntries, 0) << c.label;
        ExpectValid(wad.get());
    }
    // A lump that ends exactly at the end of the file is fine.
    Wad wad;
    EXPECT_TRUE(Load(with([](WadImage& w) {
                    w.entries.push_back({12, static_cast<int32_t>(w.body.size() + 16 * 2), "EDGE"});
                }),
                     wad.get()));

    EXPECT_FALSE(FoskerLoadWadFile(PathOf("missing.wad").c_str(), wad.get()));
    EXPECT_FALSE(FoskerLoadWadFile(Folder().string().c_str(), wad.get()));
    EXPECT_EQ(wad->numEntries, 0);
}

class FoskerSave : public FolderTest {};

TEST_F(FoskerSave, WritesHeaderLumpsInDirectoryOrderAndTheDirectoryLast)
{
    Wad wad;
    wadtest::AddEntry(wad.get(), "B", "bb");
    wadtest::AddEntry(wad.get(), "MARKER");
    wadtest::AddEntry(wad.get(), "A", "a");
    std::memcpy(wad->type, "IWAD", 4);
    const std::string path = PathOf("out.wad");
    WriteFile(path, BytesOf("an older, longer file that the save replaces"));
    ASSERT_TRUE(FoskerSaveWadFile(path.c_str(), wad.get()));

    WadImage expected;
    expected.tag = "IWAD";
    RawEntry b = expected.Lump("B", "bb");
    RawEntry a = expected.Lump("A", "a");
    expected.entries = {b, {a.filePos, 0, "MARKER"}, a};
    EXPECT_EQ(ReadFile(path), expected.Build());
    EXPECT_EQ(FolderListing(Folder()), std::vector<std::string>{"out.wad"});
}

TEST_F(FoskerSave, LeavesTheOldFileByteIdenticalWhenItCannotSave)
{
    Wad wad;
    wadtest::Fill(wad.get(), {"NEW"});
    const Bytes old = BytesOf("PWAD old contents");

    const std::string readOnly = PathOf("readonly.wad");
    WriteFile(readOnly, old);
    MakeReadOnly(readOnly);
    EXPECT_FALSE(FoskerSaveWadFile(readOnly.c_str(), wad.get()));
    EXPECT_EQ(ReadFile(readOnly), old);
    EXPECT_FALSE(FoskerSaveLump(wad->lumpData[0], 3, readOnly.c_str()));
    EXPECT_EQ(ReadFile(readOnly), old);
    EXPECT_EQ(FolderListing(Folder()), std::vector<std::string>{"readonly.wad"});

    const std::string missingFolder = PathOf("no such folder/out.wad");
    EXPECT_FALSE(FoskerSaveWadFile(missingFolder.c_str(), wad.get()));
    EXPECT_FALSE(FoskerSaveLump(wad->lumpData[0], 3, missingFolder.c_str()));

    // A record that breaks its invariants is not written either.
    const std::string target = PathOf("target.wad");
    WriteFile(target, old);
    wad->entries[0].size = 4;
    uint8_t* data = wad->lumpData[0];
    wad->lumpData[0] = nullptr;
    EXPECT_FALSE(FoskerSaveWadFile(target.c_str(), wad.get()));
    wad->lumpData[0] = data;
    wad->entries[0].size = 3;
    EXPECT_EQ(ReadFile(target), old);
}

class FoskerLump : public FolderTest {};

TEST_F(FoskerLump, SavesAndLoadsTheRawBytes)
{
    const Bytes bytes = {0, 1, 2, 0xFF, 'x'};
    const std::string path = PathOf("raw.lmp");
    WriteFile(path, BytesOf("something longer that the save replaces"));
    ASSERT_TRUE(FoskerSaveLump(bytes.data(), static_cast<int32_t>(bytes.size()), path.c_str()));
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(FolderListing(Folder()), std::vector<std::string>{"raw.lmp"});

    uint8_t* data = nullptr;
    int32_t size = -1;
    ASSERT_TRUE(FoskerLoadLump(&data, &size, path.c_str()));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), bytes);
    std::free(data);

    const std::string empty = PathOf("empty.lmp");
    WriteFile(empty, {});
    data = nullptr;
    ASSERT_TRUE(FoskerLoadLump(&data, &size, empty.c_str()));
    EXPECT_EQ(size, 0);
    std::free(data);
}

TEST_F(FoskerLump, RefusesAMissingFileAndOneTooLargeForItsSize)
{
    uint8_t* data = nullptr;
    int32_t size = -1;
    EXPECT_FALSE(FoskerLoadLump(&data, &size, PathOf("missing.lmp").c_str()));
    EXPECT_EQ(data, nullptr);

    // 2 GB: one byte more than a signed 32-bit size holds (a sparse file, so it costs no disk).
    const std::string huge = PathOf("huge.lmp");
    WriteFile(huge, {});
    fs::resize_file(huge, uintmax_t{1} << 31);
    EXPECT_FALSE(FoskerLoadLump(&data, &size, huge.c_str()));
    EXPECT_EQ(data, nullptr);
}

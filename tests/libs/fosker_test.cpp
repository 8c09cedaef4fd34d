#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "failing_new.h"
#include "fosker.h"
#include "pellam.h"
#include "wad_fixture.h"

using wadtest::Bytes;
using wadtest::BytesOf;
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
    std::sort(names.begin(), names.end());
    return names;
}

// The most that the lumps of a WAD may add up to: 12 + this is 2^31 - 1, the last directory
// offset the game reads as a signed number.
constexpr int64_t kMaxLumpBytes = 2147483635;

// A record whose entries have those sizes, in buffers that are never written: the pages cost
// nothing until touched, so a record of gigabytes is cheap as long as nothing reads it.
void FillUntouched(WadRecord* wad, const std::vector<int32_t>& sizes)
{
    for (int32_t size : sizes) {
        PellamInsertEntry(wad, wad->numEntries, "HUGE");
        WadDirEntry& entry = wad->entries.back();
        wad->lumpData.back() = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        ASSERT_NE(wad->lumpData.back(), nullptr) << size;
        entry.size = size;
    }
}

// A WAD file of fileSize bytes that holds only its header and, at the end, the directory: the
// gap between is a hole in the file, which costs no disk.
void WriteSparseWad(const fs::path& path, int64_t fileSize, const std::vector<RawEntry>& entries)
{
    WadImage directory;
    directory.entries = entries;
    directory.headerOffset = static_cast<uint32_t>(fileSize - 16 * int64_t(entries.size()));
    directory.dirOffset = 12;
    const Bytes image = directory.Build();
    WriteFile(path, Bytes(image.begin(), image.begin() + 12));
    fs::resize_file(path, static_cast<uintmax_t>(*directory.headerOffset));
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(image.data() + 12),
              static_cast<std::streamsize>(image.size() - 12));
    ASSERT_TRUE(out.good()) << path.string();
}

}  // namespace

class FreedoomRoundTrip : public FolderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FreedoomRoundTrip, SavesEveryEntryUnchangedInOrder)
{
    const std::string original = wadtest::FreedoomPath(GetParam());
    ASSERT_TRUE(fs::exists(original))
        << original << " is missing: install the Debian package freedoom";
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
        {things.filePos + 3, 12, "ACROSS"},  // from inside THINGS into PLAYPAL
    };
    Wad wad;
    ASSERT_TRUE(Load(image.Build(), wad.get()));
    ExpectValid(wad.get());
    EXPECT_EQ(std::string(wad->type, 4), "IWAD");
    EXPECT_EQ(Names(wad.get()), (std::vector<std::string>{"F_START", "THINGS", "PREFIX", "PLAYPAL",
                                                           "THINGS", "ab", "lower", "ACROSS"}));
    EXPECT_EQ(DataOf(wad.get(), 1), BytesOf("0123456789"));
    EXPECT_EQ(DataOf(wad.get(), 2), BytesOf("0123"));
    EXPECT_EQ(DataOf(wad.get(), 3), BytesOf("palette bytes"));
    EXPECT_EQ(DataOf(wad.get(), 4), BytesOf("0123456789"));
    EXPECT_EQ(DataOf(wad.get(), 7), BytesOf("3456789palet"));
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

// Many small lumps are read a run at a time: each entry still holds exactly the file's bytes at
// its offset where runs end, at gaps between lumps, for lumps larger than a run, and for entries
// that share bytes with a lump of another run. The directory lists them out of file order.
TEST_F(FoskerLoad, ReadsEveryLumpExactlyAcrossRunsGapsAndSharedBytes)
{
    WadImage image;
    std::vector<RawEntry> lumps;
    for (int i = 0; i < 600; ++i) {
        std::string bytes(static_cast<size_t>((i * 7919) % 700 + 1), '\0');
        for (size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<char>(i * 31 + b);
        if (i == 7 || i == 407)
            bytes.append(100000, static_cast<char>(i));  // larger than a run's block
        if (i % 40 == 3)
            image.body.resize(image.body.size() + (i % 80 == 3 ? 100 : 6000), 0xEE);  // gaps
        lumps.push_back(image.Lump("L" + std::to_string(i), bytes));
    }
    image.entries.assign(lumps.rbegin(), lumps.rend());
    image.entries.push_back({lumps[10].filePos, lumps[10].size, "SAME"});
    image.entries.push_back({lumps[20].filePos + 5, 3000, "ACROSS"});  // over many lumps
    image.entries.push_back({lumps[599].filePos + 1, lumps[599].size - 1, "TAIL"});
    const Bytes file = image.Build();
    ASSERT_GT(file.size(), 200000u);
    Wad wad;
    ASSERT_TRUE(Load(file, wad.get()));
    ExpectValid(wad.get());
    ASSERT_EQ(wad->numEntries, static_cast<int32_t>(image.entries.size()));
    for (int32_t i = 0; i < wad->numEntries; ++i) {
        const RawEntry& entry = image.entries[static_cast<size_t>(i)];
        ASSERT_EQ(DataOf(wad.get(), i),
                  Bytes(file.begin() + entry.filePos, file.begin() + entry.filePos + entry.size))
            << entry.name;
    }
}

// A load that runs out of memory anywhere refuses the file and leaves an empty record.
TEST_F(FoskerLoad, RunningOutOfMemoryRefusesTheFileCleanly)
{
    WadImage image;
    for (int i = 0; i < 100; ++i)
        image.entries.push_back(image.Lump("L" + std::to_string(i), std::string(300, 'a' + i % 26)));
    const std::string path = PathOf("memory.wad");
    WriteFile(path, image.Build());
    Wad wad;
    const int failures = wadtest::ForEachAllocationFailure(
        [&](auto arm) {
            arm();
            return FoskerLoadWadFile(path.c_str(), wad.get());
        },
        [&](bool loaded) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(wad->numEntries, 0);
            EXPECT_TRUE(wad->lumpData.empty() && wad->entries.empty());
        });
    EXPECT_GT(failures, 0);
    EXPECT_EQ(wad->numEntries, 100);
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

TEST_F(FoskerLoad, GivesEveryEntryAnIdThatNoEarlierEntryOfTheRecordHad)
{
    WadImage image;
    image.entries = {image.Lump("A", "a"), image.Lump("B", "b")};
    const Bytes bytes = image.Build();
    Wad wad;
    wadtest::Fill(wad.get(), {"OLD1", "OLD2"});
    uint32_t highest = wad->entryIds[1];
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(Load(bytes, wad.get()));
        ExpectValid(wad.get());
        EXPECT_GT(wad->entryIds[0], highest) << "load " << load;
        highest = wad->entryIds[1];
    }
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

TEST_F(FoskerLoad, RefusesLumpsThatTogetherExceedWhatASavedWadHolds)
{
    // 2,048 entries over one 1 MB lump: a 1 MB file whose copies would take 2 GB.
    WadImage shared;
    RawEntry lump = shared.Lump("LUMP", std::string(1 << 20, 'x'));
    shared.entries.assign(2048, lump);
    Wad wad;
    EXPECT_FALSE(Load(shared.Build(), wad.get()));
    EXPECT_EQ(wad->numEntries, 0);

    // One byte past the bound: 2,047 full copies and one 12 bytes short of the lump.
    shared.entries.assign(2047, lump);
    shared.entries.push_back({lump.filePos, (1 << 20) - 12, "LAST"});
    EXPECT_FALSE(Load(shared.Build(), wad.get()));

    // A plain WAD of 3 GB, its two lumps side by side.
    const int32_t half = 1536 << 20;
    const std::string huge = PathOf("huge.wad");
    WriteSparseWad(huge, 12 + 2 * int64_t{half} + 32,
                   {{12, half, "FIRST"}, {12u + half, half, "SECOND"}});
    EXPECT_FALSE(FoskerLoadWadFile(huge.c_str(), wad.get()));
    EXPECT_EQ(wad->numEntries, 0);
    ExpectValid(wad.get());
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

// The save gathers small lumps and the directory into blocks and writes large lumps straight:
// the file holds the header, every lump in directory order and the directory, byte for byte.
TEST_F(FoskerSave, WritesManySmallAndSomeLargeLumpsByteForByte)
{
    WadImage image;
    for (int i = 0; i < 3000; ++i) {
        size_t size = i % 500 == 1 ? (1u << 20) + 17 : static_cast<size_t>(i * 13 % 1024);
        image.entries.push_back(
            image.Lump("L" + std::to_string(i), std::string(size, static_cast<char>(i * 7))));
    }
    const Bytes file = image.Build();
    const std::string original = PathOf("original.wad");
    WriteFile(original, file);
    Wad wad;
    ASSERT_TRUE(FoskerLoadWadFile(original.c_str(), wad.get()));
    const std::string copy = PathOf("copy.wad");
    ASSERT_TRUE(FoskerSaveWadFile(copy.c_str(), wad.get()));
    EXPECT_TRUE(ReadFile(copy) == file);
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

TEST_F(FoskerSave, RefusesLumpsTooLargeTogetherForTheDirectoryOffset)
{
    const Bytes old = BytesOf("PWAD old contents");
    const std::string target = PathOf("target.wad");
    WriteFile(target, old);
    Wad wad;
    FillUntouched(wad.get(), {1 << 30, (1 << 30) - 12});  // one byte more than kMaxLumpBytes
    EXPECT_FALSE(FoskerSaveWadFile(target.c_str(), wad.get()));
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(FolderListing(Folder()), std::vector<std::string>{"target.wad"});
}

TEST_F(FoskerSave, SavesUnderTheLongestNamesTheFolderTakes)
{
    // The longest file name is 255 characters; on Windows the whole path is at most 259.
#ifdef _WIN32
    const size_t longest = std::min<size_t>(255, 259 - Folder().string().size() - 1);
#else
    const size_t longest = 255;
#endif
    Wad wad;
    wadtest::Fill(wad.get(), {"LONG"});
    for (size_t length : {longest - 10, longest - 1, longest}) {
        const std::string name = std::string(length - 4, 'n') + ".wad";
        const std::string path = PathOf(name);
        ASSERT_EQ(path.size(), Folder().string().size() + 1 + length);
        EXPECT_TRUE(FoskerSaveWadFile(path.c_str(), wad.get())) << length;
        EXPECT_TRUE(FoskerSaveWadFile(path.c_str(), wad.get())) << length << ", over the first";
        EXPECT_TRUE(FoskerSaveLump(wad->lumpData[0], 4, path.c_str())) << length;
        EXPECT_EQ(ReadFile(path), BytesOf("LONG")) << length;
        EXPECT_EQ(FolderListing(Folder()), std::vector<std::string>{name}) << length;
        fs::remove(path);
    }
}

// Something planted where a save might put its temporary file: the save goes around it and never
// writes through it. What used to be the fixed name, and, for a name of two characters, every one
// of its 36 temporary names ('~' and a letter or digit).
class FoskerSavePlanted : public FolderTest {
protected:
    // A symbolic link to the victim, or a directory where links cannot be made (Wine).
    void Plant(const std::string& name)
    {
        std::error_code error;
        fs::create_symlink(victim_, Folder() / name, error);
        if (error)
            fs::create_directory(Folder() / name);
        planted_.push_back(name);
    }
    void SetUp() override
    {
        FolderTest::SetUp();
        victim_ = Folder() / "victim";
        WriteFile(victim_, BytesOf("the user's other file"));
        wadtest::Fill(wad_.get(), {"NEW"});
    }
    // The save went past every plant and wrote nothing through them.
    void ExpectUntouched(const std::vector<std::string>& alsoThere)
    {
        EXPECT_EQ(ReadFile(victim_), BytesOf("the user's other file"));
        std::vector<std::string> expected = planted_;
        expected.push_back("victim");
        expected.insert(expected.end(), alsoThere.begin(), alsoThere.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderListing(Folder()), expected);
    }
    fs::path victim_;
    std::vector<std::string> planted_;
    Wad wad_;
};

TEST_F(FoskerSavePlanted, GoesAroundALinkOrADirectoryAtTheOldTemporaryName)
{
    Plant("link.wad.tarvok-tmp");
    fs::create_directory(Folder() / "folder.wad.tarvok-tmp");
    planted_.push_back("folder.wad.tarvok-tmp");
    for (const char* name : {"link.wad", "folder.wad"}) {
        EXPECT_TRUE(FoskerSaveWadFile(PathOf(name).c_str(), wad_.get())) << name;
        Wad reloaded;
        EXPECT_TRUE(FoskerLoadWadFile(PathOf(name).c_str(), reloaded.get())) << name;
        EXPECT_EQ(Names(reloaded.get()), std::vector<std::string>{"NEW"}) << name;
        EXPECT_TRUE(FoskerSaveLump(wad_->lumpData[0], 3, PathOf(name).c_str())) << name;
        EXPECT_EQ(ReadFile(PathOf(name)), BytesOf("NEW")) << name;
    }
    ExpectUntouched({"folder.wad", "link.wad"});
}

TEST_F(FoskerSavePlanted, TriesEveryTemporaryNameAndFailsCleanlyWhenAllAreTaken)
{
    const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (char c : digits)
        if (c != 'q')
            Plant(std::string("~") + c);
    const std::string target = PathOf("ab");
    ASSERT_TRUE(FoskerSaveWadFile(target.c_str(), wad_.get()));
    ASSERT_TRUE(FoskerSaveLump(wad_->lumpData[0], 3, target.c_str()));
    ExpectUntouched({"ab"});

    Plant("~q");
    EXPECT_FALSE(FoskerSaveWadFile(target.c_str(), wad_.get()));
    EXPECT_FALSE(FoskerSaveLump(wad_->lumpData[0], 3, PathOf("cd").c_str()));
    EXPECT_EQ(ReadFile(target), BytesOf("NEW"));
    ExpectUntouched({"ab"});
}

// A name of two characters in six bytes of UTF-8 also gets temporary names of two characters, so
// that the temporary path is no longer than the target's where Windows counts characters.
TEST_F(FoskerSavePlanted, CountsTheCharactersOfAUtf8NameNotItsBytes)
{
    const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (char c : digits)
        Plant(std::string("~") + c);
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC";  // two CJK characters
    // Joined as bytes: under MinGW a path made from a narrow string reads it in the C library's
    // locale, byte by byte, not as UTF-8.
    std::string target = PathOf("x");
    target.replace(target.size() - 1, 1, name);
    EXPECT_FALSE(FoskerSaveWadFile(target.c_str(), wad_.get()));
    ExpectUntouched({});

    fs::remove(Folder() / "~q");
    planted_.erase(std::find(planted_.begin(), planted_.end(), "~q"));
    EXPECT_TRUE(FoskerSaveWadFile(target.c_str(), wad_.get()));
    ExpectUntouched({name});
}

TEST_F(FoskerSave, LeavesNoTemporaryFileWhenTheReplaceFails)
{
    Wad wad;
    wadtest::Fill(wad.get(), {"NEW"});
    fs::create_directory(Folder() / "folder.wad");
    EXPECT_FALSE(FoskerSaveWadFile(PathOf("folder.wad").c_str(), wad.get()));
    EXPECT_FALSE(FoskerSaveLump(wad->lumpData[0], 3, PathOf("folder.wad").c_str()));
    EXPECT_EQ(FolderListing(Folder()), std::vector<std::string>{"folder.wad"});
}

#ifndef _WIN32
TEST_F(FoskerSave, FailsOnAWriteThatDoesNotFitAndLeavesTheOldFile)
{
    // A file size limit makes every write past 4 KB fail (EFBIG), as a full disk would.
    const Bytes old = BytesOf("PWAD old contents");
    const std::string target = PathOf("target.wad");
    WriteFile(target, old);
    Wad wad;
    wadtest::AddEntry(wad.get(), "BIG", std::string(64 << 10, 'b'));
    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wadSaved = FoskerSaveWadFile(target.c_str(), wad.get());
    const bool lumpSaved = FoskerSaveLump(wad->lumpData[0], wad->entries[0].size, target.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);  // before anything is reported to a file
    EXPECT_FALSE(wadSaved);
    EXPECT_FALSE(lumpSaved);
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(FolderListing(Folder()), std::vector<std::string>{"target.wad"});
}

TEST_F(FoskerSave, TheSavedFileKeepsTheOldOnesPermissions)
{
    Wad wad;
    wadtest::Fill(wad.get(), {"NEW"});
    const mode_t mask = umask(022);
    for (mode_t mode : {0600, 0640, 0755}) {
        const std::string target = PathOf("target.wad");
        WriteFile(target, BytesOf("old"));
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        EXPECT_TRUE(FoskerSaveWadFile(target.c_str(), wad.get()));
        EXPECT_TRUE(FoskerSaveLump(wad->lumpData[0], 3, PathOf("target.lmp").c_str()));
        EXPECT_TRUE(FoskerSaveLump(wad->lumpData[0], 3, PathOf("target.lmp").c_str()));
        struct stat saved = {};
        ASSERT_EQ(stat(target.c_str(), &saved), 0);
        EXPECT_EQ(saved.st_mode & 07777, mode) << std::oct << mode;
        ASSERT_EQ(stat(PathOf("target.lmp").c_str(), &saved), 0);
        EXPECT_EQ(saved.st_mode & 07777, 0644u) << "a new file gets the usual mode";
        fs::remove(target);
        fs::remove(PathOf("target.lmp"));
    }
    umask(mask);
}
#endif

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

    // Sparse files, so they cost no disk: one byte more than a WAD can hold, the largest signed
    // 32-bit size, and one byte more than that.
    const std::string huge = PathOf("huge.lmp");
    for (int64_t length : {kMaxLumpBytes + 1, int64_t{2147483647}, int64_t{2147483648}}) {
        WriteFile(huge, {});
        fs::resize_file(huge, static_cast<uintmax_t>(length));
        EXPECT_FALSE(FoskerLoadLump(&data, &size, huge.c_str())) << length;
        EXPECT_EQ(data, nullptr) << length;
    }
}

TEST(FoskerLumpFits, CountsTheOtherEntriesAgainstTheBound)
{
    Wad empty;
    EXPECT_TRUE(FoskerLumpFits(empty.get(), 0, 2147483635));
    EXPECT_FALSE(FoskerLumpFits(empty.get(), 0, 2147483636));
    EXPECT_FALSE(FoskerLumpFits(empty.get(), 0, -1));
    EXPECT_TRUE(FoskerLumpFits(empty.get(), 0, 0));

    // 2^30 + (2^30 - 100) bytes leave room for 87 more.
    Wad wad;
    FillUntouched(wad.get(), {1 << 30, (1 << 30) - 100});
    struct Case {
        int32_t index;
        int64_t size;
        bool fits;
    };
    const Case cases[] = {
        {-1, 87, true},          {-1, 88, false},         {2, 87, true},
        {2, 88, false},          {0, 1073741911, true},   {0, 1073741912, false},
        {1, 1073741811, true},   {1, 1073741812, false},  {1, 0, true},
        {0, INT64_MAX, false},   {0, -5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoskerLumpFits(wad.get(), c.index, c.size), c.fits)
            << "index " << c.index << ", size " << c.size;
}

// Small helpers for the WAD library tests: records that clean up after themselves, WAD files built
// byte by byte, and a fresh folder per test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "pellam.h"

namespace wadtest {

using Bytes = std::vector<uint8_t>;

// A record in the empty state, emptied again when the test ends.
struct Wad {
    WadRecord record;
    Wad() { PellamDeallocWad(&record); }
    ~Wad() { PellamDeallocWad(&record); }
    Wad(const Wad&) = delete;
    Wad& operator=(const Wad&) = delete;
    WadRecord* operator->() { return &record; }
    WadRecord* get() { return &record; }
};

inline std::string NameOf(const WadDirEntry& entry)
{
    return std::string(entry.name, strnlen(entry.name, 8));
}

// The names of the record's entries in directory order.
inline std::vector<std::string> Names(const WadRecord* wad)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < wad->numEntries; ++i)
        names.push_back(NameOf(wad->entries[i]));
    return names;
}

inline Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes DataOf(const WadRecord* wad, int32_t index)
{
    const uint8_t* data = wad->lumpData[index];
    return data == nullptr ? Bytes() : Bytes(data, data + wad->entries[index].size);
}

// The record invariants that every library call keeps.
inline void ExpectValid(const WadRecord* wad)
{
    ASSERT_GE(wad->numEntries, 0);
    ASSERT_EQ(wad->entries.size(), static_cast<size_t>(wad->numEntries));
    ASSERT_EQ(wad->lumpData.size(), static_cast<size_t>(wad->numEntries));
    ASSERT_EQ(wad->entryIds.size(), static_cast<size_t>(wad->numEntries));
    for (int32_t i = 0; i < wad->numEntries; ++i) {
        ASSERT_GE(wad->entries[i].size, 0) << "entry " << i;
        if (wad->entries[i].size > 0) {
            ASSERT_NE(wad->lumpData[i], nullptr) << "entry " << i;
        }
        // Ids are given from the counter, which has not gone round in a test.
        ASSERT_NE(wad->entryIds[i], 0u) << "entry " << i;
        ASSERT_LT(wad->entryIds[i], wad->nextEntryId) << "entry " << i;
    }
    std::vector<uint32_t> ids = wad->entryIds;
    std::sort(ids.begin(), ids.end());
    ASSERT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end()) << "an id twice";
}

// What an edit, an undo or a redo may change in a record, as plain values.
struct RecordImage {
    std::string type;
    std::vector<std::string> names;  // all 8 bytes
    std::vector<int32_t> sizes;
    std::vector<Bytes> bytes;
    std::vector<uint32_t> ids;

    bool operator==(const RecordImage& other) const
    {
        return std::tie(type, names, sizes, bytes, ids) ==
               std::tie(other.type, other.names, other.sizes, other.bytes, other.ids);
    }
    bool operator!=(const RecordImage& other) const { return !(*this == other); }
};

inline void PrintTo(const RecordImage& image, std::ostream* out)
{
    *out << image.type << " {";
    for (size_t i = 0; i < image.names.size(); ++i)
        *out << (i > 0 ? ", " : "") << image.names[i].c_str() << "#" << image.ids[i] << ":"
             << image.sizes[i];
    *out << "}";
}

inline RecordImage ImageOf(const WadRecord* wad)
{
    RecordImage image;
    image.type.assign(wad->type, 4);
    for (int32_t i = 0; i < wad->numEntries; ++i) {
        image.names.emplace_back(wad->entries[i].name, 8);
        image.sizes.push_back(wad->entries[i].size);
        image.bytes.push_back(DataOf(wad, i));
        image.ids.push_back(wad->entryIds[i]);
    }
    return image;
}

// Appends an entry of that name whose bytes are the name's text (an empty text: no data).
inline void AddEntry(WadRecord* wad, const std::string& name, const std::string& text = "")
{
    char buffer[9] = {};
    std::memcpy(buffer, name.data(), std::min<size_t>(name.size(), 8));
    PellamInsertEntry(wad, wad->numEntries, buffer);
    PellamReplaceEntry(wad, wad->numEntries - 1, buffer,
                       reinterpret_cast<const uint8_t*>(text.data()),
                       static_cast<int32_t>(text.size()));
}

// A record holding entries of those names, each with its name as its bytes.
inline void Fill(WadRecord* wad, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        AddEntry(wad, name, name);
}

// A new entry outside any record whose bytes are text (none for an empty text), and their release.
inline PellamEntry NewEntry(const std::string& name, const std::string& text = "")
{
    PellamEntry entry = {};
    std::memcpy(entry.name, name.data(), std::min<size_t>(name.size(), 8));
    entry.size = static_cast<int32_t>(text.size());
    if (!text.empty()) {
        entry.data = static_cast<uint8_t*>(std::malloc(text.size()));
        std::memcpy(entry.data, text.data(), text.size());
    }
    return entry;
}

inline void FreeEntries(std::vector<PellamEntry>& entries)
{
    for (PellamEntry& entry : entries)
        std::free(entry.data);
    entries.clear();
}

inline void PutU32(Bytes& bytes, size_t at, uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

struct RawEntry {
    uint32_t filePos;
    int32_t size;
    std::string name;  // up to 8 bytes, NULs included as given
};

// A WAD file image: the 12-byte header, then body, then the directory unless dirOffset puts it
// elsewhere. The header's count and offset can be set apart from what was written.
struct WadImage {
    std::string tag = "PWAD";
    Bytes body;
    std::vector<RawEntry> entries;
    std::optional<uint32_t> dirOffset;     // where the directory is written; else behind the body
    std::optional<uint32_t> count;         // header count; else the number of entries
    std::optional<uint32_t> headerOffset;  // header directory offset; else where the directory is

    // Appends bytes to the body and returns an entry that points at them.
    RawEntry Lump(const std::string& name, const std::string& text)
    {
        RawEntry entry{static_cast<uint32_t>(12 + body.size()), static_cast<int32_t>(text.size()),
                       name};
        body.insert(body.end(), text.begin(), text.end());
        return entry;
    }

    Bytes Build() const
    {
        Bytes bytes(12 + body.size());
        std::memcpy(bytes.data(), tag.data(), std::min<size_t>(tag.size(), 4));
        std::copy(body.begin(), body.end(), bytes.begin() + 12);
        uint32_t at = dirOffset.value_or(static_cast<uint32_t>(bytes.size()));
        PutU32(bytes, 4, count.value_or(static_cast<uint32_t>(entries.size())));
        PutU32(bytes, 8, headerOffset.value_or(at));
        for (const RawEntry& entry : entries) {
            PutU32(bytes, at, entry.filePos);
            PutU32(bytes, at + 4, static_cast<uint32_t>(entry.size));
            if (bytes.size() < at + 16)
                bytes.resize(at + 16);
            std::memset(&bytes[at + 8], 0, 8);
            std::memcpy(&bytes[at + 8], entry.name.data(), std::min<size_t>(entry.name.size(), 8));
            at += 16;
        }
        return bytes;
    }
};

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path.string();
}

inline Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// A fresh, empty folder for the running test, removed when the test ends.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("tarvok_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (const auto& item : std::filesystem::directory_iterator(folder_, ignored))
            std::filesystem::permissions(item.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    // A path in the folder, as the ANSI text the libraries take.
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// Where the Debian package puts the Freedoom IWADs, as this build's file system sees it.
inline std::string FreedoomPath(const std::string& file)
{
#ifdef _WIN32
    return "Z:\\usr\\share\\games\\doom\\" + file;
#else
    return "/usr/share/games/doom/" + file;
#endif
}

}  // namespace wadtest

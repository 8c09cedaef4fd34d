#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pellam.h"
#include "wad_fixture.h"

using namespace wadtest;

using NameList = std::vector<std::string>;

TEST(PellamRecord, AllocGivesAnEmptyPwadAndDeallocFreesEveryBuffer)
{
    // A record as start-up makes it: arrays empty, header words unset.
    WadRecord* wad = new WadRecord;
    std::memset(wad->type, 0x5A, 4);
    wad->numEntries = 12345;
    PellamDeallocWad(wad);
    EXPECT_EQ(wad->numEntries, 0);
    ExpectValid(wad);

    ASSERT_TRUE(PellamAllocWad(wad));
    EXPECT_EQ(std::string(wad->type, 4), "PWAD");
    Fill(wad, {"A", "B"});
    // New replaces a document: the leak checker sees whether the old buffers went.
    ASSERT_TRUE(PellamAllocWad(wad));
    EXPECT_EQ(wad->numEntries, 0);
    ExpectValid(wad);

    Fill(wad, {"C"});
    PellamDeallocWad(wad);
    EXPECT_EQ(wad->numEntries, 0);
    EXPECT_EQ(wad->lumpData.capacity(), 0u);
    EXPECT_EQ(wad->entries.capacity(), 0u);
    delete wad;
}

struct NameCase {
    const char* label;
    const char* typed;
    const char* expected;  // the 8 name bytes as text
};

TEST(PellamValidateEntryName, RewritesTheTextIntoANulPaddedName)
{
    const NameCase cases[] = {
        {"unchanged", "E1M1", "E1M1"},
        {"lower case raised", "playpal", "PLAYPAL"},
        {"eight characters", "ABCDEFGH", "ABCDEFGH"},
        {"Doom punctuation kept", "VILE[1\\^", "VILE[1\\^"},
        {"more punctuation kept", "A-_~!{}", "A-_~!{}"},
        {"blanks dropped", " S_ STRT", "S_STRT"},
        {"control characters dropped", "\tA\x01" "B\x7F", "AB"},
        {"high bytes dropped", "\xC4" "DOOR\xFF", "DOOR"},
        {"empty", "", "UNNAMED"},
        {"nothing valid", " \t\x80", "UNNAMED"},
    };
    for (const NameCase& c : cases) {
        char buffer[9];
        std::memset(buffer, 'Z', sizeof buffer);  // leftovers from an earlier, longer text
        std::memcpy(buffer, c.typed, std::strlen(c.typed) + 1);
        PellamValidateEntryName(buffer);
        char expected[9] = {};
        std::strncpy(expected, c.expected, 8);
        EXPECT_EQ(0, std::memcmp(buffer, expected, 9)) << c.label;
    }
}

TEST(PellamValidateEntryName, StaysInsideTheNineBytesOfAnUnterminatedBuffer)
{
    char* buffer = static_cast<char*>(std::malloc(9));  // the sanitizer guards the tenth byte
    std::memcpy(buffer, " abcdefgh", 9);
    PellamValidateEntryName(buffer);
    EXPECT_EQ(std::string(buffer), "ABCDEFGH");
    std::free(buffer);
}

TEST(PellamGetEntryIndex, FindsTheLastEntryOfAName)
{
    Wad wad;
    Fill(wad.get(), {"PLAYPAL", "THINGS", "PLAYPAL", "ABCDEFGH", "E1M1"});
    // Bytes behind a stored name's NUL (kept from the file) do not stop it from matching.
    std::memcpy(wad->entries[4].name, "E1M1\0xyz", 8);
    EXPECT_EQ(PellamGetEntryIndex(wad.get(), "PLAYPAL"), 2);
    EXPECT_EQ(PellamGetEntryIndex(wad.get(), "THINGS"), 1);
    EXPECT_EQ(PellamGetEntryIndex(wad.get(), "ABCDEFGH"), 3);
    EXPECT_EQ(PellamGetEntryIndex(wad.get(), "E1M1"), 4);
    EXPECT_LT(PellamGetEntryIndex(wad.get(), "playpal"), 0);
    EXPECT_LT(PellamGetEntryIndex(wad.get(), "PLAYPA"), 0);
    EXPECT_LT(PellamGetEntryIndex(wad.get(), "ABCDEFGHI"), 0);  // no name is that long
    EXPECT_LT(PellamGetEntryIndex(wad.get(), ""), 0);
}

TEST(PellamInsertEntry, PutsAnEmptyEntryBeforeTheOneAtIndex)
{
    struct Case {
        int32_t index;
        NameList expected;
    };
    const Case cases[] = {
        {0, {"NEW", "A", "B", "C"}},
        {1, {"A", "NEW", "B", "C"}},
        {3, {"A", "B", "C", "NEW"}},
        {4, {"A", "B", "C", "NEW"}},
        {INT32_MAX, {"A", "B", "C", "NEW"}},
        {-1, {"NEW", "A", "B", "C"}},
        {INT32_MIN, {"NEW", "A", "B", "C"}},
    };
    for (const Case& c : cases) {
        Wad wad;
        Fill(wad.get(), {"A", "B", "C"});
        char name[9] = "NEW";
        PellamInsertEntry(wad.get(), c.index, name);
        ExpectValid(wad.get());
        EXPECT_EQ(Names(wad.get()), c.expected) << "index " << c.index;
        int32_t at = PellamGetEntryIndex(wad.get(), "NEW");
        ASSERT_GE(at, 0);
        EXPECT_EQ(wad->entries[at].size, 0);
        EXPECT_EQ(wad->lumpData[at], nullptr);
        EXPECT_EQ(DataOf(wad.get(), at == 0 ? 1 : 0), Bytes{'A'});
    }
    Wad empty;
    char name[9] = "FIRST";
    PellamInsertEntry(empty.get(), 5, name);
    EXPECT_EQ(Names(empty.get()), NameList{"FIRST"});
}

TEST(PellamDeleteEntry, RemovesOneEntryAndIgnoresAnIndexOutOfRange)
{
    struct Case {
        int32_t index;
        NameList expected;
    };
    const Case cases[] = {
        {0, {"B", "C"}}, {1, {"A", "C"}}, {2, {"A", "B"}},
        {3, {"A", "B", "C"}}, {-1, {"A", "B", "C"}}, {INT32_MIN, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        Wad wad;
        Fill(wad.get(), {"A", "B", "C"});
        PellamDeleteEntry(wad.get(), c.index);
        ExpectValid(wad.get());
        EXPECT_EQ(Names(wad.get()), c.expected) << "index " << c.index;
        for (int32_t i = 0; i < wad->numEntries; ++i)
            EXPECT_EQ(DataOf(wad.get(), i), Bytes(c.expected[i].begin(), c.expected[i].end()));
    }
}

TEST(PellamDeleteEntry, FromTheTopDownKeepsTheOthersInOrder)
{
    Wad wad;
    Fill(wad.get(), {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"});
    for (int32_t i : {9, 3, 2}) {
        PellamDeleteEntry(wad.get(), i);
        ExpectValid(wad.get());
    }
    EXPECT_EQ(Names(wad.get()), (NameList{"E0", "E1", "E4", "E5", "E6", "E7", "E8"}));
}

TEST(PellamDeleteEntries, RemovesTheListedEntriesAsDeletingThemFromTheTopDownWould)
{
    struct Case {
        const char* label;
        std::vector<int32_t> indices;  // without the closing -1
        NameList expected;
    };
    const Case cases[] = {
        {"none", {}, {"E0", "E1", "E2", "E3", "E4", "E5"}},
        {"the first", {0}, {"E1", "E2", "E3", "E4", "E5"}},
        {"the last", {5}, {"E0", "E1", "E2", "E3", "E4"}},
        {"every second", {1, 3, 5}, {"E0", "E2", "E4"}},
        {"a run in the middle", {2, 3, 4}, {"E0", "E1", "E5"}},
        {"all", {0, 1, 2, 3, 4, 5}, {}},
        {"out of range ignored", {-7, 2, 6, INT32_MAX}, {"E0", "E1", "E3", "E4", "E5"}},
        {"a repeat ignored", {1, 1, 4}, {"E0", "E2", "E3", "E5"}},
        {"one below the one before ignored", {3, 1, 4}, {"E0", "E1", "E2", "E5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int32_t> indices = c.indices;
        indices.push_back(-1);
        Wad wad;
        Fill(wad.get(), {"E0", "E1", "E2", "E3", "E4", "E5"});
        PellamDeleteEntries(wad.get(), indices.data());
        ExpectValid(wad.get());
        EXPECT_EQ(Names(wad.get()), c.expected);
        // Each entry keeps its own bytes; the deleted ones' buffers are freed (the leak checker
        // sees the rest).
        for (int32_t i = 0; i < wad->numEntries; ++i)
            EXPECT_EQ(DataOf(wad.get(), i), Bytes(c.expected[i].begin(), c.expected[i].end()));
    }
    Wad empty;
    const int32_t first[] = {0, -1};
    PellamDeleteEntries(empty.get(), first);
    PellamDeleteEntries(empty.get(), nullptr);
    EXPECT_EQ(empty->numEntries, 0);
}

TEST(PellamReplaceEntry, TakesACopyOfTheBytesAndTheName)
{
    Wad wad;
    Fill(wad.get(), {"A", "B"});
    Bytes data = {1, 2, 3, 0, 255};
    char name[9] = "B";
    PellamReplaceEntry(wad.get(), 1, name, data.data(), static_cast<int32_t>(data.size()));
    data[0] = 9;  // the caller frees or reuses its buffer
    EXPECT_EQ(DataOf(wad.get(), 1), (Bytes{1, 2, 3, 0, 255}));
    EXPECT_EQ(wad->entries[1].size, 5);
    EXPECT_EQ(Names(wad.get()), (NameList{"A", "B"}));

    char other[9] = "RENAMED";
    PellamReplaceEntry(wad.get(), 0, other, nullptr, 0);
    EXPECT_EQ(Names(wad.get()), (NameList{"RENAMED", "B"}));
    EXPECT_EQ(wad->lumpData[0], nullptr);
    EXPECT_EQ(wad->entries[0].size, 0);
    ExpectValid(wad.get());

    for (int32_t index : {-1, 2, INT32_MAX}) {
        PellamReplaceEntry(wad.get(), index, name, data.data(), 5);
        EXPECT_EQ(Names(wad.get()), (NameList{"RENAMED", "B"})) << "index " << index;
    }
    PellamReplaceEntry(wad.get(), 1, name, data.data(), -1);
    EXPECT_EQ(DataOf(wad.get(), 1), (Bytes{1, 2, 3, 0, 255}));
    ExpectValid(wad.get());

    // The 8 name bytes are kept as given, bytes behind a NUL included (an import keeps them).
    const char hidden[9] = {'V', 'I', 'L', 'E', '\0', 'X', 'Y', 'Z', '\0'};
    PellamReplaceEntry(wad.get(), 1, hidden, data.data(), 5);
    EXPECT_EQ(std::memcmp(wad->entries[1].name, hidden, 8), 0);
}

class PellamHexDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bytes bytes(40);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(0x30 + i);  // '0' onwards
        bytes[0] = 0x00;
        bytes[1] = '&';
        bytes[2] = 0x7F;
        bytes[3] = 0xFF;
        bytes[4] = ' ';
        wadtest::AddEntry(wad.get(), "LUMP",
                          std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    std::string Dump(int32_t maxLines, int32_t index = 0)
    {
        std::string text = "No Selection";
        PellamGetHexEntry(text, index, wad.get(), maxLines);
        return text;
    }
    Wad wad;
};

TEST_F(PellamHexDump, ShowsSixteenBytesALineWithOffsetHexAndCharacters)
{
    const std::string lines[] = {
        "00000000  00 26 7F FF 20 35 36 37  38 39 3A 3B 3C 3D 3E 3F  .... 56789:;<=>?",
        "00000010  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO",
        "00000020  50 51 52 53 54 55 56 57                           PQRSTUVW",
    };
    EXPECT_EQ(Dump(100), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2]);
    EXPECT_EQ(Dump(3), Dump(100));
    EXPECT_EQ(Dump(2), lines[0] + "\r\n" + lines[1]);
    EXPECT_EQ(Dump(1), lines[0]);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 78u);
}

TEST_F(PellamHexDump, GivesNoLinesForNoneAskedOrNoEntry)
{
    for (int32_t maxLines : {0, -1, INT32_MIN})
        EXPECT_EQ(Dump(maxLines), "") << maxLines;
    for (int32_t index : {-1, 1})
        EXPECT_EQ(Dump(10, index), "") << index;
}

TEST_F(PellamHexDump, ReadsOnlyTheBytesItShows)
{
    // An entry that claims 20 MB but whose buffer ends after the two lines asked for: any read
    // further is caught by the address sanitizer.
    uint8_t* shown = static_cast<uint8_t*>(std::malloc(32));
    std::memset(shown, 'A', 32);
    std::free(wad->lumpData[0]);
    wad->lumpData[0] = shown;
    wad->entries[0].size = 20 * 1024 * 1024;
    std::string text = Dump(2);
    EXPECT_EQ(text.size(), 76u + 2 + 76);
    EXPECT_EQ(text.substr(60, 16), std::string(16, 'A'));
    wad->entries[0].size = 32;
}

/*
 * Checks the operations that edit a WadRecord in memory: making and emptying it, looking entries
 * up, inserting, deleting, replacing, taking out and putting back entries, and dumping a lump as
 * hex. A record keeps an entry's header, data pointer and id at the same index of three arrays, so
 * a typical test fills a record, makes one edit, asks ExpectValid about the result and compares
 * the names left. Fill stores an entry's name as its bytes too, which lets a test see that data
 * moved along with its header. Refused calls are checked by comparing a RecordImage taken before
 * with one taken after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "failing_new.h"
#include "pellam.h"
#include "wad_fixture.h"

using namespace wadtest;

using NameList = std::vector<std::string>;

TEST(PellamRecord, AllocGivesAnEmptyPwadAndDeallocFreesEveryBuffer)
{
    // A record as start-up makes it: arrays empty, header words unset.
    WadRecord* wad = new WadRecord;
    // Garbage in the header words stands for memory nobody initialised. Dealloc has to go by the
    // arrays, which are empty: freeing by the count would index 12345 entries that do not exist.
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

    // The zero capacities expected below ask for more than an empty record: clearing a vector sets
    // its size to 0 but keeps its storage, so the arrays' own memory has to be given back too.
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
    // Shorter names are padded with zeros before the comparison, so only the visible characters
    // are written here.
    const char* expected;  // the 8 name bytes as text
};

TEST(PellamValidateEntryName, RewritesTheTextIntoANulPaddedName)
{
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\x01B" would be the single character 0x1B, and "\xC4DOOR" would swallow the D.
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
        // Zeroed first because strncpy writes at most 8 bytes and adds no terminator to a name of
        // eight characters; the ninth byte comes from this initialiser.
        char expected[9] = {};
        std::strncpy(expected, c.expected, 8);
        // All nine bytes are compared, not just the text. For "E1M1" the copy wrote bytes 0 to 4,
        // and the Z's left in bytes 5 to 8 must have become zeros.
        EXPECT_EQ(0, std::memcmp(buffer, expected, 9)) << c.label;
    }
}

TEST(PellamValidateEntryName, StaysInsideTheNineBytesOfAnUnterminatedBuffer)
{
    char* buffer = static_cast<char*>(std::malloc(9));  // the sanitizer guards the tenth byte
    // The literal has nine characters, so copying nine bytes leaves its NUL behind and the buffer
    // unterminated. Dropping the blank leaves eight letters, which makes room for a NUL in the
    // ninth byte.
    std::memcpy(buffer, " abcdefgh", 9);
    PellamValidateEntryName(buffer);
    EXPECT_EQ(std::string(buffer), "ABCDEFGH");
    std::free(buffer);
}

TEST(PellamGetEntryIndex, FindsTheLastEntryOfAName)
{
    Wad wad;
    // PLAYPAL stands at 0 and 2 so that a search stopping at the first match gives the wrong
    // answer. ABCDEFGH fills all 8 name bytes and so has no NUL to end it.
    Fill(wad.get(), {"PLAYPAL", "THINGS", "PLAYPAL", "ABCDEFGH", "E1M1"});
    // Bytes behind a stored name's NUL (kept from the file) do not stop it from matching.
    std::memcpy(wad->entries[4].name, "E1M1\0xyz", 8);
    EXPECT_EQ(PellamGetEntryIndex(wad.get(), "PLAYPAL"), 2);
    EXPECT_EQ(PellamGetEntryIndex(wad.get(), "THINGS"), 1);
    EXPECT_EQ(PellamGetEntryIndex(wad.get(), "ABCDEFGH"), 3);
    EXPECT_EQ(PellamGetEntryIndex(wad.get(), "E1M1"), 4);
    // The lookup raises no case and accepts no prefix: callers have to pass the name as it is
    // stored. The nine-letter name below agrees with entry 3 in its first 8 bytes, so comparing
    // only those would find it wrongly.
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
    // An index outside the record is clamped rather than refused: with three entries, 3, 4 and
    // INT32_MAX all append, and any negative index inserts at the front.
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
        // A is at index 1 when the new entry went in at 0, and at index 0 otherwise. Its data must
        // still be the letter A, so the data pointers have to shift together with the headers.
        EXPECT_EQ(DataOf(wad.get(), at == 0 ? 1 : 0), Bytes{'A'});
    }
    // With no entries the only place is 0, so index 5 is brought down to it.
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
    // Unlike an insert, a delete does not clamp: index 3 or -1 on three entries removes nothing,
    // where clamping would cost the caller C or A.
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
    // Going downwards keeps the remaining indices good, since a delete only shifts the entries
    // above it. Going upwards, removing 2 first would turn 3 into E4 and 9 into an index past the
    // end.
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
    // The list is expected in ascending order, and an index not above the last one accepted is
    // skipped. In {3, 1, 4}, 3 is taken, 1 is passed over and 4 is taken, which leaves E0, E1, E2
    // and E5. Only -1 ends the list: -7 is skipped and the 2 after it still counts.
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
    // An empty record makes index 0 out of range, and a null list counts as nothing to delete.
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
    // A size of 0 leaves a null data pointer, not a zero-length buffer, the same form a newly
    // inserted entry has.
    PellamReplaceEntry(wad.get(), 0, other, nullptr, 0);
    EXPECT_EQ(Names(wad.get()), (NameList{"RENAMED", "B"}));
    EXPECT_EQ(wad->lumpData[0], nullptr);
    EXPECT_EQ(wad->entries[0].size, 0);
    ExpectValid(wad.get());

    for (int32_t index : {-1, 2, INT32_MAX}) {
        PellamReplaceEntry(wad.get(), index, name, data.data(), 5);
        EXPECT_EQ(Names(wad.get()), (NameList{"RENAMED", "B"})) << "index " << index;
    }
    // A negative size is refused before the old bytes are touched. The caller's data begins with 9
    // by now, so finding 1 in front shows that nothing was copied.
    PellamReplaceEntry(wad.get(), 1, name, data.data(), -1);
    EXPECT_EQ(DataOf(wad.get(), 1), (Bytes{1, 2, 3, 0, 255}));
    ExpectValid(wad.get());

    // The 8 name bytes are kept as given, bytes behind a NUL included (an import keeps them).
    const char hidden[9] = {'V', 'I', 'L', 'E', '\0', 'X', 'Y', 'Z', '\0'};
    PellamReplaceEntry(wad.get(), 1, hidden, data.data(), 5);
    EXPECT_EQ(std::memcmp(wad->entries[1].name, hidden, 8), 0);
}

// Holds one entry of 40 bytes, which makes two full dump lines and one of 8 bytes. The first five
// bytes are picked for the character column; the rest count up from '5' so that a misplaced byte
// shows at once.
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
        // The string starts with text in it so that an expected empty result proves the call
        // replaced what was there, even when it had no line to show.
        std::string text = "No Selection";
        PellamGetHexEntry(text, index, wad.get(), maxLines);
        return text;
    }
    Wad wad;
};

TEST_F(PellamHexDump, ShowsSixteenBytesALineWithOffsetHexAndCharacters)
{
    // A full line is 76 characters: 8 of offset, 2 blanks, 23 for eight hex pairs, 2 blanks, 23
    // more, 2 blanks and 16 characters. The character column therefore starts at 60 on the short
    // line too, whose missing hex is filled with blanks. The ampersand comes out as a dot like 00,
    // 7F and FF, while the blank stays a blank.
    const std::string lines[] = {
        "00000000  00 26 7F FF 20 35 36 37  38 39 3A 3B 3C 3D 3E 3F  .... 56789:;<=>?",
        "00000010  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO",
        "00000020  50 51 52 53 54 55 56 57                           PQRSTUVW",
    };
    // Line breaks stand between lines only, so the last one has none, whether the dump ended with
    // the data or at the limit.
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
    // The record owns its buffer as malloc memory, so the old one is freed here and the
    // replacement comes from malloc too.
    std::free(wad->lumpData[0]);
    wad->lumpData[0] = shown;
    wad->entries[0].size = 20 * 1024 * 1024;
    std::string text = Dump(2);
    // Two lines of 76 characters and the 2 of the line break make 154.
    EXPECT_EQ(text.size(), 76u + 2 + 76);
    EXPECT_EQ(text.substr(60, 16), std::string(16, 'A'));
    // Back to what the buffer really holds, so that the record is consistent again when the
    // fixture is torn down.
    wad->entries[0].size = 32;
}

TEST(PellamEntryIds, FollowTheirEntriesAndAreNeverGivenTwice)
{
    Wad wad;
    Fill(wad.get(), {"A", "B", "C", "D"});
    ExpectValid(wad.get());
    const std::vector<uint32_t> first = wad->entryIds;

    // Edits around and on the entries keep each one's id.
    PellamInsertEntry(wad.get(), 1, "NEW");
    // The insert made the order A, NEW, B, C, D, so 0 and 3 are A and C. That leaves NEW, B, D,
    // and the single delete of index 2 then takes D.
    const int32_t deleted[] = {0, 3, -1};  // A and C
    PellamDeleteEntries(wad.get(), deleted);
    PellamDeleteEntry(wad.get(), 2);  // D
    ASSERT_TRUE(PellamRenameEntry(wad.get(), 1, "RENAMED\0"));
    const Bytes bytes = {1, 2, 3};
    ASSERT_TRUE(PellamReplaceEntryBytes(wad.get(), 1, bytes.data(), 3));
    ExpectValid(wad.get());
    EXPECT_EQ(Names(wad.get()), (NameList{"NEW", "RENAMED"}));
    // B kept its id through an insert, three deletes, a rename and new bytes. NEW has one above
    // D's, the highest given before it.
    EXPECT_EQ(wad->entryIds[1], first[1]);
    EXPECT_GT(wad->entryIds[0], first.back());

    // A new document in the same record, by New or by a load, gives new ids only.
    const uint32_t before = wad->nextEntryId;
    ASSERT_TRUE(PellamAllocWad(wad.get()));
    Fill(wad.get(), {"A", "B"});
    PellamDeallocWad(wad.get());
    Fill(wad.get(), {"C"});
    ExpectValid(wad.get());
    // A and B used up two ids from the counter before they were dropped, so C gets before + 2 at
    // the earliest. Neither Alloc nor Dealloc may reset the counter, or an id remembered from the
    // old document could match an entry of the new one.
    EXPECT_GE(wad->entryIds[0], before + 2);
}

TEST(PellamFindEntryById, TriesTheHintThenLooksOutwards)
{
    Wad wad;
    Fill(wad.get(), {"A", "B", "C", "D", "E"});
    const std::vector<uint32_t> ids = wad->entryIds;
    // The hint only says where to look first. A stale or impossible one must still lead to the
    // entry, and -1 comes back only when no entry has the id.
    const struct {
        const char* label;
        uint32_t id;
        int32_t hint;
        int32_t found;
    } cases[] = {
        {"at the hint", ids[2], 2, 2},
        {"behind the hint", ids[0], 3, 0},
        {"past the hint", ids[4], 1, 4},
        {"a hint out of range", ids[3], 99, 3},
        {"a negative hint", ids[1], -5, 1},
        {"an id no entry has", ids[4] + 1, 2, -1},
        {"id 0", 0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PellamFindEntryById(wad.get(), c.id, c.hint), c.found) << c.label;
    Wad empty;
    EXPECT_EQ(PellamFindEntryById(empty.get(), ids[0], 0), -1);
}

TEST(PellamTakeAndPutEntries, TakeThenPutGivesTheRecordBackWithTheSameBuffers)
{
    const struct {
        const char* label;
        std::vector<int32_t> indices;
        NameList left;
    } cases[] = {
        {"none", {}, {"E0", "E1", "E2", "E3", "E4", "E5"}},
        {"the first", {0}, {"E1", "E2", "E3", "E4", "E5"}},
        {"the last", {5}, {"E0", "E1", "E2", "E3", "E4"}},
        {"every second", {1, 3, 5}, {"E0", "E2", "E4"}},
        {"a run", {2, 3, 4}, {"E0", "E1", "E5"}},
        {"all", {0, 1, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Wad wad;
        Fill(wad.get(), {"E0", "E1", "E2", "E3", "E4", "E5"});
        const RecordImage before = ImageOf(wad.get());
        // The pointers themselves are kept, because the image alone could not tell a moved buffer
        // from a copy with equal bytes.
        const std::vector<uint8_t*> buffers = wad->lumpData;
        std::vector<PellamEntry> taken;
        ASSERT_TRUE(PellamTakeEntries(wad.get(), c.indices, taken));
        ExpectValid(wad.get());
        EXPECT_EQ(Names(wad.get()), c.left);
        ASSERT_EQ(taken.size(), c.indices.size());
        for (size_t k = 0; k < taken.size(); ++k) {
            EXPECT_EQ(taken[k].data, buffers[c.indices[k]]);
            EXPECT_EQ(taken[k].id, before.ids[c.indices[k]]);
        }
        // The indices are positions in the complete record, not in the shortened one, so the same
        // list undoes the take: putting at 1, 3 and 5 into E0, E2, E4 restores the order E0 to E5.
        ASSERT_TRUE(PellamPutEntries(wad.get(), c.indices, taken));
        EXPECT_EQ(ImageOf(wad.get()), before);
        EXPECT_EQ(wad->lumpData, buffers);
        for (const PellamEntry& entry : taken)
            EXPECT_EQ(entry.data, nullptr);  // the record's now
    }
}

TEST(PellamTakeAndPutEntries, RefuseIndicesThatDoNotFitAndChangeNothing)
{
    const struct {
        const char* label;
        std::vector<int32_t> take, put;
    } cases[] = {
        {"descending", {2, 1}, {2, 1}},
        {"repeated", {1, 1}, {1, 1}},
        {"negative", {-1}, {-1}},
        {"past the end", {3}, {5}},  // three entries; a put of one may reach index 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Wad wad;
        Fill(wad.get(), {"A", "B", "C"});
        const RecordImage before = ImageOf(wad.get());
        std::vector<PellamEntry> taken;
        EXPECT_FALSE(PellamTakeEntries(wad.get(), c.take, taken));
        // Copies of one entry can stand side by side here because it has no data; with bytes, they
        // would share a buffer.
        std::vector<PellamEntry> entries(c.put.size(), NewEntry("X"));
        EXPECT_FALSE(PellamPutEntries(wad.get(), c.put, entries));
        EXPECT_EQ(ImageOf(wad.get()), before);
    }
    Wad wad;
    Fill(wad.get(), {"A"});
    std::vector<PellamEntry> one(1, NewEntry("X"));
    EXPECT_FALSE(PellamPutEntries(wad.get(), {0, 1}, one)) << "fewer entries than indices";
    // Index 1 is one past the only entry, and is allowed since the record will have two entries
    // once the put is done.
    ASSERT_TRUE(PellamPutEntries(wad.get(), {1}, one)) << "appended";
    EXPECT_EQ(Names(wad.get()), (NameList{"A", "X"}));
}

TEST(PellamInsertEntries, PutsTheRunBeforeTheIndexWithNewIds)
{
    const struct {
        int32_t index;
        NameList expected;
    } cases[] = {
        {0, {"X", "Y", "A", "B"}}, {1, {"A", "X", "Y", "B"}},       {2, {"A", "B", "X", "Y"}},
        {-3, {"X", "Y", "A", "B"}}, {INT32_MAX, {"A", "B", "X", "Y"}},
    };
    for (const auto& c : cases) {
        Wad wad;
        Fill(wad.get(), {"A", "B"});
        const uint32_t next = wad->nextEntryId;
        std::vector<PellamEntry> run = {NewEntry("X", "xx"), NewEntry("Y")};
        uint8_t* const xBytes = run[0].data;
        ASSERT_TRUE(PellamInsertEntries(wad.get(), c.index, run));
        ExpectValid(wad.get());
        EXPECT_EQ(Names(wad.get()), c.expected) << "index " << c.index;
        const int32_t x = PellamGetEntryIndex(wad.get(), "X");
        EXPECT_EQ(wad->lumpData[x], xBytes) << "taken, not copied";
        EXPECT_EQ(wad->entryIds[x], next);
        // The ids given are written back into the caller's entries, so the caller can find them
        // again later, while the data pointers are cleared because the record now owns the
        // buffers.
        EXPECT_EQ(run[0].id, next);
        EXPECT_EQ(run[1].id, next + 1);
        EXPECT_EQ(run[0].data, nullptr);
    }
}

TEST(PellamInsertEntries, RefusesEntriesThatBreakTheRecordsRules)
{
    Wad wad;
    Fill(wad.get(), {"A"});
    const RecordImage before = ImageOf(wad.get());
    // The bad entry comes second, so the whole run has to be checked before the first entry is
    // moved; otherwise OK would already be in the record when NEG is refused.
    std::vector<PellamEntry> negative = {NewEntry("OK", "ok"), NewEntry("NEG")};
    negative[1].size = -1;
    std::vector<PellamEntry> noData = {NewEntry("NODATA")};
    noData[0].size = 4;
    EXPECT_FALSE(PellamInsertEntries(wad.get(), 0, negative));
    EXPECT_FALSE(PellamInsertEntries(wad.get(), 0, noData));
    EXPECT_EQ(ImageOf(wad.get()), before);
    EXPECT_NE(negative[0].data, nullptr) << "still the caller's";
    // A refused insert takes no ownership, so freeing the buffers remains the caller's job.
    FreeEntries(negative);
    std::vector<PellamEntry> none;
    EXPECT_TRUE(PellamInsertEntries(wad.get(), 0, none));
    EXPECT_EQ(ImageOf(wad.get()), before);
}

TEST(PellamEntryChanges, RenameReplaceAndSwapReportWhatTheyRefuse)
{
    Wad wad;
    Fill(wad.get(), {"A", "B"});
    // Exactly 8 bytes with no terminator behind them: a rename must read the name by length, since
    // treating it as a C string would lose XYZ.
    const char hidden[8] = {'V', 'I', 'L', 'E', '\0', 'X', 'Y', 'Z'};
    EXPECT_TRUE(PellamRenameEntry(wad.get(), 1, hidden));
    EXPECT_EQ(std::memcmp(wad->entries[1].name, hidden, 8), 0) << "all 8 bytes as given";

    const Bytes bytes = {7, 8};
    EXPECT_TRUE(PellamReplaceEntryBytes(wad.get(), 0, bytes.data(), 2));
    EXPECT_EQ(DataOf(wad.get(), 0), bytes);
    EXPECT_EQ(Names(wad.get())[0], "A");
    EXPECT_TRUE(PellamReplaceEntryBytes(wad.get(), 0, nullptr, 0));
    EXPECT_EQ(wad->lumpData[0], nullptr);

    // The swap hands over ownership both ways without copying: the record takes this malloc
    // buffer, and the caller gets the old one, B's single byte, which it then has to free.
    uint8_t* mine = static_cast<uint8_t*>(std::malloc(3));
    std::memcpy(mine, "abc", 3);
    uint8_t* swapped = mine;
    int32_t size = 3;
    uint8_t* const old = wad->lumpData[1];
    EXPECT_TRUE(PellamSwapEntryData(wad.get(), 1, &swapped, &size));
    EXPECT_EQ(wad->lumpData[1], mine);
    EXPECT_EQ(wad->entries[1].size, 3);
    EXPECT_EQ(swapped, old);
    EXPECT_EQ(size, 1);
    std::free(swapped);

    const RecordImage before = ImageOf(wad.get());
    uint8_t* none = nullptr;
    int32_t claimed = 5;
    int32_t negative = -1;
    // The calls run while this table is being initialised, after the image was taken, so the one
    // comparison at the end covers them all.
    const struct {
        const char* label;
        bool result;
    } refused[] = {
        {"rename out of range", PellamRenameEntry(wad.get(), 2, "X")},
        {"rename of no name", PellamRenameEntry(wad.get(), 0, nullptr)},
        {"replace out of range", PellamReplaceEntryBytes(wad.get(), -1, bytes.data(), 2)},
        {"replace of a negative size", PellamReplaceEntryBytes(wad.get(), 0, bytes.data(), -2)},
        {"replace without data", PellamReplaceEntryBytes(wad.get(), 0, nullptr, 2)},
        {"replace with a name out of range", PellamReplaceEntry(wad.get(), 9, "X", nullptr, 0)},
        {"swap in no buffer for a size", PellamSwapEntryData(wad.get(), 0, &none, &claimed)},
        {"swap in a negative size", PellamSwapEntryData(wad.get(), 0, &none, &negative)},
        {"swap out of range", PellamSwapEntryData(wad.get(), 2, &none, &negative)},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(c.result) << c.label;
    EXPECT_EQ(ImageOf(wad.get()), before);
}

TEST(PellamOutOfMemory, EveryCallThatGrowsTheRecordLeavesItAsItWas)
{
    // Each call from a record of 20 entries whose arrays are full, so that growing them needs
    // memory; every allocation inside it fails in turn.
    using Arm = std::function<void()>;
    const struct {
        const char* label;
        // A plain function pointer, so the lambdas below capture nothing and get the record and
        // the arm function passed in. Each calls arm only after building its own vectors, which
        // keeps those allocations out of the ones made to fail.
        bool (*call)(WadRecord* wad, const Arm& arm);
    } calls[] = {
        {"insert one",
         [](WadRecord* wad, const Arm& arm) {
             arm();
             return PellamInsertEntry(wad, 3, "NEW");
         }},
        {"insert a run",
         [](WadRecord* wad, const Arm& arm) {
             std::vector<PellamEntry> run(3, PellamEntry{{'R'}, nullptr, 0, 0});
             arm();
             return PellamInsertEntries(wad, 5, run);
         }},
        {"put",
         [](WadRecord* wad, const Arm& arm) {
             std::vector<PellamEntry> run(2, PellamEntry{{'P'}, nullptr, 0, 0});
             // Twenty entries and two more make 22, so 21 is the last position: this put inserts
             // at both ends.
             const std::vector<int32_t> indices = {0, 21};
             arm();
             return PellamPutEntries(wad, indices, run);
         }},
        {"take",
         [](WadRecord* wad, const Arm& arm) {
             const std::vector<int32_t> indices = {1, 2, 19};
             std::vector<PellamEntry> taken;
             arm();
             const bool took = PellamTakeEntries(wad, indices, taken);
             // Taken entries belong to the caller, so the run that succeeds has to free their
             // buffers here.
             for (PellamEntry& entry : taken)
                 std::free(entry.data);
             return took;
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.label);
        Wad wad;
        for (int i = 0; i < 20; ++i)
            AddEntry(wad.get(), "E" + std::to_string(i), "bytes");
        // With spare capacity left from filling, an insert could finish without allocating, and
        // there would be no failure to test.
        wad->entries.shrink_to_fit();
        wad->lumpData.shrink_to_fit();
        wad->entryIds.shrink_to_fit();
        const RecordImage before = ImageOf(wad.get());
        // The same record serves every attempt, so each failed one has to leave it whole for the
        // next. The attempts end with one that succeeds.
        const int failures = ForEachAllocationFailure(
            [&](const Arm& arm) { return c.call(wad.get(), arm); },
            [&](bool succeeded) {
                EXPECT_FALSE(succeeded);
                EXPECT_EQ(ImageOf(wad.get()), before);
            });
        // Guards against an empty test: with no allocation made to fail, the checks in the
        // callback would never have run.
        EXPECT_GT(failures, 0);
        ExpectValid(wad.get());
        EXPECT_NE(ImageOf(wad.get()), before) << "the run without a failure did its work";
    }
}

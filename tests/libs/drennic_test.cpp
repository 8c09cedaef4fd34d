/*
 * Drives the clipboard calls (cut, copy, paste, get entries) on small records and compares the
 * names, bytes, ids and buffers that result. The fixture sets the clipboard up before a test and
 * releases it afterwards, so a test sees only what its own Cut or Copy put there. The index lists
 * end with -1. The last test repeats the calls while operator new fails at successive points,
 * using ForEachAllocationFailure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drennic.h"
#include "failing_new.h"
#include "pellam.h"
#include "wad_fixture.h"

using namespace wadtest;

using NameList = std::vector<std::string>;

namespace {

// The clipboard lives for the run; each test starts with an empty one and leaves none behind.
class Drennic : public ::testing::Test {
protected:
    void SetUp() override { DrennicInitClipboard(); }
    void TearDown() override { DrennicDeinitClipboard(); }

    // Every entry's bytes are still its own name, so data follows the entry it belongs to.
    static void ExpectDataFollowsNames(const WadRecord* wad)
    {
        for (int32_t i = 0; i < wad->numEntries; ++i) {
            std::string name = wadtest::NameOf(wad->entries[i]);
            EXPECT_EQ(DataOf(wad, i), Bytes(name.begin(), name.end())) << "entry " << i;
        }
    }
};

}  // namespace

TEST_F(Drennic, CopyKeepsTheRecordAndPastesCopiesAgainAndAgain)
{
    Wad wad;
    Fill(wad.get(), {"A", "B", "C", "D"});
    EXPECT_TRUE(DrennicIsEmpty());
    const int32_t indices[] = {1, 3, -1};
    DrennicCopyEntries(wad.get(), indices);
    EXPECT_FALSE(DrennicIsEmpty());
    EXPECT_EQ(Names(wad.get()), (NameList{"A", "B", "C", "D"}));

    DrennicPasteEntries(wad.get(), 0);
    // The second paste also goes before entry 0, so it lies in front of the first: indices 0 and 1
    // are the second paste, 2 and 3 the first, and 4 to 7 the original entries.
    DrennicPasteEntries(wad.get(), 0);
    ExpectValid(wad.get());
    EXPECT_EQ(Names(wad.get()), (NameList{"B", "D", "B", "D", "A", "B", "C", "D"}));
    ExpectDataFollowsNames(wad.get());
    // Each paste made buffers of its own.
    EXPECT_NE(wad->lumpData[0], wad->lumpData[2]);
    EXPECT_NE(wad->lumpData[0], wad->lumpData[5]);
    EXPECT_FALSE(DrennicIsEmpty());
}

TEST_F(Drennic, CutMovesTheEntriesToTheClipboard)
{
    Wad wad;
    Fill(wad.get(), {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7"});
    // The indices mean positions before the cut: 5 is E5 and 7 is E7, though removing entry 0
    // moves both down.
    const int32_t indices[] = {0, 5, 7, -1};
    DrennicCutEntries(wad.get(), indices);
    ExpectValid(wad.get());
    EXPECT_EQ(Names(wad.get()), (NameList{"E1", "E2", "E3", "E4", "E6"}));
    ExpectDataFollowsNames(wad.get());

    DrennicPasteEntries(wad.get(), 2);
    EXPECT_EQ(Names(wad.get()), (NameList{"E1", "E2", "E0", "E5", "E7", "E3", "E4", "E6"}));
    ExpectDataFollowsNames(wad.get());

    // A second Cut or Copy replaces the content.
    const int32_t first[] = {0, -1};
    DrennicCopyEntries(wad.get(), first);
    // Position numEntries appends. The eight entries become nine, ending in E1, the entry at index
    // 0; the three cut earlier do not come back.
    DrennicPasteEntries(wad.get(), wad->numEntries);
    EXPECT_EQ(Names(wad.get()).back(), "E1");
    EXPECT_EQ(wad->numEntries, 9);
}

TEST_F(Drennic, IgnoresIndicesOutOfRangeAndRepeated)
{
    Wad wad;
    Fill(wad.get(), {"A", "B", "C"});
    // Only -1 ends the list; -5 is skipped. Index 3 is one past the last entry, and the repeated 0
    // and 2 count once, so A and C are cut and B stays.
    const int32_t indices[] = {-5, 0, 0, 2, 2, 3, 1000, -1};
    DrennicCutEntries(wad.get(), indices);
    ExpectValid(wad.get());
    EXPECT_EQ(Names(wad.get()), NameList{"B"});
    DrennicPasteEntries(wad.get(), 1);
    EXPECT_EQ(Names(wad.get()), (NameList{"B", "A", "C"}));
    ExpectDataFollowsNames(wad.get());

    // A list of nothing that exists empties the clipboard.
    const int32_t none[] = {7, -1};
    DrennicCopyEntries(wad.get(), none);
    EXPECT_TRUE(DrennicIsEmpty());
    DrennicPasteEntries(wad.get(), 0);
    EXPECT_EQ(wad->numEntries, 3);
}

TEST_F(Drennic, PastesBeforeTheEntryAtThePosition)
{
    struct Case {
        int32_t position;
        NameList expected;
    };
    // In a record of two entries position 2 appends, positions beyond it act like 2, and -1 acts
    // like 0.
    const Case cases[] = {
        {0, {"X", "Y", "A", "B"}},         {1, {"A", "X", "Y", "B"}},
        {2, {"A", "B", "X", "Y"}},         {3, {"A", "B", "X", "Y"}},
        {INT32_MAX, {"A", "B", "X", "Y"}}, {-1, {"X", "Y", "A", "B"}},
    };
    Wad source;
    Fill(source.get(), {"X", "Y"});
    const int32_t both[] = {0, 1, -1};
    DrennicCopyEntries(source.get(), both);
    for (const Case& c : cases) {
        Wad wad;
        Fill(wad.get(), {"A", "B"});
        DrennicPasteEntries(wad.get(), c.position);
        ExpectValid(wad.get());
        EXPECT_EQ(Names(wad.get()), c.expected) << "position " << c.position;
        ExpectDataFollowsNames(wad.get());
    }
}

TEST_F(Drennic, KeepsEmptyEntriesEmptyAndDeinitFreesTheContent)
{
    Wad wad;
    // AddEntry without data makes an entry of size 0, and Fill adds behind it, so the paste at 2
    // puts the copies at indices 2 and 3.
    wadtest::AddEntry(wad.get(), "F_START");
    Fill(wad.get(), {"FLAT"});
    const int32_t both[] = {0, 1, -1};
    DrennicCopyEntries(wad.get(), both);
    DrennicPasteEntries(wad.get(), 2);
    ExpectValid(wad.get());
    EXPECT_EQ(wad->entries[2].size, 0);
    EXPECT_EQ(wad->lumpData[2], nullptr);
    EXPECT_EQ(DataOf(wad.get(), 3), (Bytes{'F', 'L', 'A', 'T'}));

    // The leak checker sees whether Deinit released the clipboard's copies.
    DrennicDeinitClipboard();
    EXPECT_TRUE(DrennicIsEmpty());
    // TearDown calls Deinit once more, so the clipboard is set up again first.
    DrennicInitClipboard();
    EXPECT_TRUE(DrennicIsEmpty());
}

TEST_F(Drennic, PastedEntriesAreNewAndGetEntriesGivesCopiesOfTheirOwn)
{
    Wad wad;
    Fill(wad.get(), {"A", "B"});
    const std::vector<uint32_t> ids = wad->entryIds;
    const int32_t both[] = {0, 1, -1};
    ASSERT_TRUE(DrennicCutEntries(wad.get(), both));
    ASSERT_TRUE(DrennicPasteEntries(wad.get(), 0));
    ExpectValid(wad.get());
    // ids[1] is the last id given out before the cut, so a larger one is new rather than carried
    // over through the clipboard.
    EXPECT_GT(wad->entryIds[0], ids[1]) << "a paste makes new entries, even of a cut";

    std::vector<PellamEntry> copies;
    ASSERT_TRUE(DrennicGetEntries(copies));
    ASSERT_EQ(copies.size(), 2u);
    for (size_t k = 0; k < copies.size(); ++k) {
        EXPECT_EQ(copies[k].id, 0u);
        EXPECT_EQ(std::string(copies[k].name, 1), NameOf(wad->entries[k]));
        ASSERT_EQ(copies[k].size, 1);
        EXPECT_NE(copies[k].data, wad->lumpData[k]);
        EXPECT_EQ(copies[k].data[0], wad->lumpData[k][0]);
        // The caller owns the buffers it gets from DrennicGetEntries and releases them with
        // std::free.
        std::free(copies[k].data);
    }
}

TEST_F(Drennic, RunningOutOfMemoryLeavesTheRecordAndTheClipboardAsTheyWere)
{
    // What the clipboard holds, seen through a paste into a record of its own.
    auto clipboardImage = [] {
        // Pasting allocates, so this works only with failures switched off, as
        // ForEachAllocationFailure does before it runs check.
        Wad pasted;
        EXPECT_TRUE(DrennicPasteEntries(pasted.get(), 0));
        return Names(pasted.get());
    };
    // These indices differ from the one copied beforehand: the clipboard holds B, so an A or C in
    // its image would show a failed call that still changed it.
    const int32_t listed[] = {0, 2, -1};
    const struct {
        const char* label;
        bool (*call)(WadRecord* wad, const int32_t* indices);
    } calls[] = {
        {"cut", DrennicCutEntries},
        {"copy", DrennicCopyEntries},
        {"paste", [](WadRecord* wad, const int32_t*) { return DrennicPasteEntries(wad, 1); }},
        {"get entries",
         [](WadRecord*, const int32_t*) {
             std::vector<PellamEntry> copies;
             const bool got = DrennicGetEntries(copies);
             for (PellamEntry& copy : copies)
                 std::free(copy.data);
             return got;
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.label);
        // The final round meets no failure and really carries out the call, so the next call needs
        // its record and clipboard set up afresh.
        Wad wad;
        Fill(wad.get(), {"A", "B", "C"});
        const int32_t first[] = {1, -1};
        ASSERT_TRUE(DrennicCopyEntries(wad.get(), first));
        const RecordImage before = ImageOf(wad.get());
        const NameList clipboard = clipboardImage();
        const int failures = ForEachAllocationFailure(
            [&](const std::function<void()>& arm) {
                arm();
                return c.call(wad.get(), listed);
            },
            [&](bool succeeded) {
                EXPECT_FALSE(succeeded);
                EXPECT_EQ(ImageOf(wad.get()), before);
                EXPECT_EQ(clipboardImage(), clipboard);
            });
        // Zero would mean that the call never allocated through operator new and that the check
        // never ran.
        EXPECT_GT(failures, 0);
    }
}

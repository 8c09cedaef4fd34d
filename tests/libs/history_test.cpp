/*
 * Checks an undo and redo history that works on a WAD record held in memory. The fixture fills a
 * record with six small entries and creates a history on it; tests then make changes between
 * HistoryBeginStep and HistoryEndStep and compare images of the record taken before and after.
 * Changes must go through the history to be undoable, so the few direct Pellam calls come where
 * the history holds no steps. Beside the record's contents, the tests follow the number of held
 * bytes, the step counts, the saved point and who owns a buffer after a call succeeds or fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "failing_new.h"
#include "fosker.h"
#include "history.h"
#include "pellam.h"
#include "wad_fixture.h"

using namespace wadtest;

namespace {

// Allocates with malloc because the buffer is given away: the history takes it when
// HistorySetEntryData succeeds, and the test calls std::free when it fails. The copy has no
// terminating zero, so the caller passes the size separately.
uint8_t* BufferOf(const std::string& text)
{
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(text.size()));
    std::memcpy(buffer, text.data(), text.size());
    return buffer;
}

// Gives an entry its name plus " bytes" as data, so "A" holds the 7 bytes "A bytes"; tests count
// on these sizes. On success the buffers belong to the record. On failure they are still the
// caller's, so they are freed here.
bool Insert(History* history, int32_t index, std::vector<std::string> names)
{
    std::vector<PellamEntry> entries;
    for (const std::string& name : names)
        entries.push_back(NewEntry(name, name + " bytes"));
    if (HistoryInsertEntries(history, index, entries))
        return true;
    FreeEntries(entries);
    return false;
}

// Passes the size of the string and no terminator, so an empty text is a replacement with zero
// bytes. The history is given const bytes here, unlike HistorySetEntryData, which takes over a
// buffer.
bool Replace(History* history, int32_t index, const std::string& text)
{
    return HistoryReplaceEntryBytes(history, index, reinterpret_cast<const uint8_t*>(text.data()),
                                    static_cast<int32_t>(text.size()));
}

// Takes the indices by value so that it can append the -1 that ends the list HistoryDeleteEntries
// reads. An index of -1 in the argument would cut the list short.
bool Delete(History* history, std::vector<int32_t> indices)
{
    indices.push_back(-1);
    return HistoryDeleteEntries(history, indices.data());
}

// A command: the changes it makes through the history, false when one failed.
using Command = std::function<bool(History*)>;

// Gives a test a fresh record of E0 to E5, two bytes each, and a history bound to it. The history
// works on the record that wad owns, so TearDown destroys it first; gtest calls TearDown before
// the members are destroyed.
class HistoryTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Fill(wad.get(), {"E0", "E1", "E2", "E3", "E4", "E5"});
        history = HistoryCreate(wad.get());
        ASSERT_NE(history, nullptr);
    }
    void TearDown() override { HistoryDestroy(history); }

    // Runs the command as one step; the result is HistoryEndStep's.
    bool Run(const char* label, const Command& command, uint64_t mergeKey = 0)
    {
        HistoryBeginStep(history, label, mergeKey);
        // The command's result can be dropped because a failed change marks the step as failed,
        // and HistoryEndStep then returns false.
        command(history);
        return HistoryEndStep(history);
    }

    // Callers pad short names with zeros to eight characters. When a step is already open, the
    // begin and end in Run nest inside it, and the rename becomes part of the outer step.
    bool Rename(int32_t index, const char* name)
    {
        return Run("Rename Entry", [=](History* h) { return HistoryRenameEntry(h, index, name); });
    }

    Wad wad;
    History* history = nullptr;
};

}  // namespace

TEST_F(HistoryTest, UndoPutsTheRecordBackExactlyAndRedoGivesWhatTheStepGave)
{
    // The label serves both as the trace text and as the step's label, which the undo and redo
    // labels are compared with.
    const struct {
        const char* label;
        Command command;
    } commands[] = {
        {"Delete Entry", [](History* h) { return Delete(h, {1, 3, 5}); }},
        {"Cut", [](History* h) { return Delete(h, {0, 1, 2, 3, 4, 5}); }},
        {"Paste", [](History* h) { return Insert(h, 2, {"NEW1", "NEW2"}); }},
        {"New Entry",
         [](History* h) {
             // Index 99 lies far past the six entries, yet the step has to succeed and leave a
             // valid record. HistoryPutEntries is stricter: a later test expects 99 to fail there.
             std::vector<PellamEntry> entry = {NewEntry("NEWENTRY", "")};
             return HistoryInsertEntries(h, 99, entry);
         }},
        {"Put",
         [](History* h) {
             // Six entries and two more make eight, so 7 is the last place in the result, although
             // the record has no such index before the step.
             std::vector<PellamEntry> entries = {NewEntry("P0", "p0"), NewEntry("P7", "p7")};
             return HistoryPutEntries(h, {0, 7}, entries);
         }},
        {"Rename Entry", [](History* h) { return HistoryRenameEntry(h, 2, "VILE\0XYZ"); }},
        {"Import Raw Lump", [](History* h) { return Replace(h, 0, "a longer lump"); }},
        {"Empty Lump", [](History* h) { return Replace(h, 1, ""); }},
        {"Change IWAD/PWAD", [](History* h) { return HistorySetWadType(h, WadTypeValue("IWAD")); }},
        {"Paste over map",
         [](History* h) {
             // The insert gives E0 E1 E2 E3 MAP02 THINGS E4 E5. The rename turns MAP02 into a
             // second E1, and deleting 1, 2 and 3 leaves E0 E1 THINGS E4 E5. Undo has to reverse
             // the three changes in the opposite order, as the indices of each depend on the ones
             // before it.
             return Insert(h, 4, {"MAP02", "THINGS"}) &&
                    HistoryRenameEntry(h, 4, "E1\0\0\0\0\0\0") && Delete(h, {1, 2, 3});
         }},
        {"New bytes twice, a delete, new bytes at the same index for another entry",
         [](History* h) {
             // Index 3 is first E3. Deleting index 0 moves the entries down, so "third" goes to E4
             // at index 3, while the rename and "fourth" go to E3, now at index 2. Old bytes
             // remembered by index alone would mix up the two entries.
             return Replace(h, 3, "first") && Replace(h, 3, "second") && Delete(h, {0}) &&
                    Replace(h, 3, "third") && HistoryRenameEntry(h, 2, "EDITED\0\0") &&
                    Replace(h, 2, "fourth");
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.label);
        // The steps describe the record that is about to be emptied and filled again, so they have
        // to go before it changes.
        HistoryClear(history);
        PellamDeallocWad(wad.get());
        Fill(wad.get(), {"E0", "E1", "E2", "E3", "E4", "E5"});
        const RecordImage before = ImageOf(wad.get());
        ASSERT_TRUE(Run(c.label, c.command));
        ExpectValid(wad.get());
        const RecordImage after = ImageOf(wad.get());
        // A command that changed nothing would pass the undo checks below without testing them.
        ASSERT_NE(after, before);
        EXPECT_STREQ(HistoryUndoLabel(history), c.label);
        // The second round shows that the first undo and redo left the history and the record fit
        // to be used again.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(HistoryUndo(history));
            EXPECT_EQ(ImageOf(wad.get()), before);
            EXPECT_STREQ(HistoryRedoLabel(history), c.label);
            EXPECT_FALSE(HistoryCanUndo(history));
            ASSERT_TRUE(HistoryRedo(history));
            EXPECT_EQ(ImageOf(wad.get()), after);
            EXPECT_FALSE(HistoryCanRedo(history));
        }
        ExpectValid(wad.get());
    }
}

TEST_F(HistoryTest, BuffersMoveBetweenTheRecordAndTheHistoryAndAreNeverCopied)
{
    // Copies the pointers, not the bytes. Comparing them after the undo shows that the same
    // buffers came back, which a comparison of contents could not.
    const std::vector<uint8_t*> buffers = wad->lumpData;
    ASSERT_TRUE(Run("Delete Entry", [](History* h) { return Delete(h, {0, 2, 4}); }));
    EXPECT_EQ(HistoryHeldBytes(history), 6) << "E0, E2 and E4: two bytes each";
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_EQ(wad->lumpData, buffers);
    EXPECT_EQ(HistoryHeldBytes(history), 0);
    ASSERT_TRUE(HistoryRedo(history));
    EXPECT_EQ(HistoryHeldBytes(history), 6);
    ASSERT_TRUE(HistoryUndo(history));

    // A replaced entry's old buffer is kept; its new one goes into the history on undo.
    uint8_t* const given = BufferOf("twelve bytes");
    ASSERT_TRUE(Run("Import Raw Lump",
                    [given](History* h) { return HistorySetEntryData(h, 1, given, 12); }));
    EXPECT_EQ(wad->lumpData[1], given);
    // The 2 held bytes are E1's old data. Undo swaps the buffers, so the history then holds the 12
    // new bytes and the record has the old ones again.
    EXPECT_EQ(HistoryHeldBytes(history), 2);
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_EQ(wad->lumpData[1], buffers[1]);
    EXPECT_EQ(HistoryHeldBytes(history), 12);
    ASSERT_TRUE(HistoryRedo(history));
    EXPECT_EQ(wad->lumpData[1], given);

    // A rename holds no bytes.
    ASSERT_TRUE(Rename(0, "RENAMED\0"));
    // The 2 bytes are still those kept by the import before it; the rename adds none.
    EXPECT_EQ(HistoryHeldBytes(history), 2);
}

TEST_F(HistoryTest, ANewStepAfterAnUndoDropsTheStepsThatCouldHaveBeenRedone)
{
    const RecordImage start = ImageOf(wad.get());
    ASSERT_TRUE(Run("Delete Entry", [](History* h) { return Delete(h, {0}); }));
    ASSERT_TRUE(Run("Paste", [](History* h) { return Insert(h, 0, {"A", "B"}); }));
    ASSERT_TRUE(HistoryUndo(history));
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_EQ(HistoryRedoCount(history), 2);
    // "A bytes" and "B bytes" are 7 bytes each. The undone delete adds nothing, because E0's
    // buffer is back in the record.
    EXPECT_EQ(HistoryHeldBytes(history), 2 * 7) << "the pasted entries, held for a redo";
    ASSERT_TRUE(Rename(3, "OTHER\0\0\0"));
    EXPECT_FALSE(HistoryCanRedo(history));
    EXPECT_EQ(HistoryRedoCount(history), 0);
    EXPECT_EQ(HistoryUndoCount(history), 1);
    EXPECT_EQ(HistoryHeldBytes(history), 0);
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_EQ(ImageOf(wad.get()), start);
    EXPECT_FALSE(HistoryUndo(history));
}

TEST_F(HistoryTest, StepsOfOneKeyMergeWhileNothingElseHappensBetween)
{
    const uint64_t typing = 7;
    // Three typing steps are run: between happens after the first, and secondKey is used for the
    // second and the third. With "another key" the steps carry 7, 8 and 8, so the last two merge
    // and 2 remain. With key 0 nothing merges and 3 remain. Another command in between leaves
    // typing, rename and one merged typing step, also 3.
    const struct {
        const char* label;
        std::function<void(HistoryTest&)> between;
        uint64_t secondKey;
        int32_t steps;
    } cases[] = {
        {"typing on", [](HistoryTest&) {}, typing, 1},
        {"a step that changed nothing",
         [](HistoryTest& t) { t.Run("Nothing", [](History*) { return true; }); }, typing, 1},
        {"the caret moved", [](HistoryTest& t) { HistoryCloseMerging(t.history); }, typing, 2},
        {"another key", [](HistoryTest&) {}, typing + 1, 2},
        {"no key", [](HistoryTest&) {}, 0, 3},
        {"undo and redo",
         [](HistoryTest& t) {
             // The record is back where it was, but moving through the history ends the merging
             // all the same.
             HistoryUndo(t.history);
             HistoryRedo(t.history);
         },
         typing, 2},
        {"a save", [](HistoryTest& t) { HistoryMarkSaved(t.history); }, typing, 2},
        {"another command", [](HistoryTest& t) { t.Rename(0, "OTHER\0\0\0"); }, typing, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HistoryClear(history);
        const RecordImage before = ImageOf(wad.get());
        ASSERT_TRUE(Run("Typing", [](History* h) { return Replace(h, 2, "typed a"); }, typing));
        c.between(*this);
        ASSERT_TRUE(
            Run("Typing", [](History* h) { return Replace(h, 2, "typed ab"); }, c.secondKey));
        ASSERT_TRUE(
            Run("Typing", [](History* h) { return Replace(h, 2, "typed abc"); }, c.secondKey));
        EXPECT_EQ(HistoryUndoCount(history), c.steps);
        if (c.steps == 1) {
            EXPECT_EQ(HistoryHeldBytes(history), 2) << "only the oldest bytes are kept";
        }
        // Undo returns false when no step is left, which ends the loop. However the steps were
        // merged, undoing them all has to reach the starting image, and redoing them all the last
        // text.
        while (HistoryUndo(history)) {
        }
        EXPECT_EQ(ImageOf(wad.get()), before);
        while (HistoryRedo(history)) {
        }
        EXPECT_EQ(DataOf(wad.get(), 2), BytesOf("typed abc"));
        // The next line puts E2's bytes back without the history knowing, so its steps are dropped
        // first.
        HistoryClear(history);
        ASSERT_TRUE(PellamReplaceEntryBytes(wad.get(), 2, BytesOf("E2").data(), 2));
    }
}

TEST_F(HistoryTest, KnowsWhenTheRecordIsAtTheSavedPoint)
{
    EXPECT_FALSE(HistoryIsAtSavedPoint(history)) << "a new document was never saved";
    HistoryMarkSaved(history);
    EXPECT_TRUE(HistoryIsAtSavedPoint(history));
    ASSERT_TRUE(Rename(0, "A\0\0\0\0\0\0\0"));
    EXPECT_FALSE(HistoryIsAtSavedPoint(history));
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_TRUE(HistoryIsAtSavedPoint(history));
    ASSERT_TRUE(HistoryRedo(history));
    EXPECT_FALSE(HistoryIsAtSavedPoint(history));

    // Saved after the rename: a new step after undoing it drops the saved state for good.
    HistoryMarkSaved(history);
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_FALSE(HistoryIsAtSavedPoint(history));
    // The save was made one step deep. After the undo and this rename the history is one step deep
    // again but with another change in it, so the depth alone cannot tell whether the record is as
    // saved.
    ASSERT_TRUE(Rename(1, "B\0\0\0\0\0\0\0"));
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_FALSE(HistoryIsAtSavedPoint(history));
    ASSERT_TRUE(HistoryRedo(history));
    EXPECT_FALSE(HistoryIsAtSavedPoint(history));

    // Saved before the oldest step: the saved point goes with it.
    HistoryClear(history);
    // With room for two steps, the third rename drops the first. Undoing both that are left stops
    // after the "C" rename, and the save was made before it.
    HistorySetBounds(history, 2, kHistoryDefaultMaxBytes);
    HistoryMarkSaved(history);
    for (const char* name : {"C\0\0\0\0\0\0\0", "D\0\0\0\0\0\0\0", "E\0\0\0\0\0\0\0"})
        ASSERT_TRUE(Rename(2, name));
    while (HistoryUndo(history))
        EXPECT_FALSE(HistoryIsAtSavedPoint(history));
}

TEST_F(HistoryTest, TheOldestStepsGoFirstAndAStepTooBigCannotBeUndone)
{
    HistorySetBounds(history, 3, 1000);
    // The names alternate so that each rename changes the entry; a step that changes nothing would
    // not be recorded and would not count towards the bound.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Rename(0, i % 2 == 0 ? "ODD\0\0\0\0\0" : "EVEN\0\0\0\0"));
    EXPECT_EQ(HistoryUndoCount(history), 3);

    // Each import keeps 100 old bytes; 250 bytes hold two of them.
    HistoryClear(history);
    HistorySetBounds(history, 100, 250);
    const std::string hundred(100, 'x');
    // Sets up the old bytes directly in the record, so this adds no steps and no held bytes to the
    // history.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(PellamReplaceEntryBytes(wad.get(), i,
                                            reinterpret_cast<const uint8_t*>(hundred.data()), 100));
    // The image is taken after the first import because that step is the one to be dropped: three
    // imports would hold 300 bytes, over the 250 allowed, so 200 stay and undo reaches back only
    // to here. The lambda returns a value, so it uses EXPECT_TRUE; ASSERT_TRUE would need a plain
    // return.
    const RecordImage afterFirst = [&] {
        EXPECT_TRUE(Run("Import Raw Lump", [](History* h) { return Replace(h, 0, "new"); }));
        return ImageOf(wad.get());
    }();
    ASSERT_TRUE(Run("Import Raw Lump", [](History* h) { return Replace(h, 1, "new"); }));
    ASSERT_TRUE(Run("Import Raw Lump", [](History* h) { return Replace(h, 2, "new"); }));
    EXPECT_EQ(HistoryUndoCount(history), 2);
    EXPECT_EQ(HistoryHeldBytes(history), 200);
    while (HistoryUndo(history)) {
    }
    EXPECT_EQ(ImageOf(wad.get()), afterFirst);

    // A delete of 203 bytes is done, but the history cannot hold it.
    HistorySetBounds(history, 100, 150);
    HistoryMarkSaved(history);
    ASSERT_TRUE(Run("Delete Entry", [](History* h) { return Delete(h, {0, 1, 2}); }));
    EXPECT_EQ(wad->numEntries, 3);
    EXPECT_TRUE(HistoryCannotUndoLastStep(history));
    EXPECT_FALSE(HistoryCanUndo(history));
    EXPECT_FALSE(HistoryCanRedo(history));
    EXPECT_STREQ(HistoryUndoLabel(history), "");
    EXPECT_EQ(HistoryHeldBytes(history), 0);
    EXPECT_FALSE(HistoryIsAtSavedPoint(history));
    // The next step that fits is recorded as usual and clears the mark left by the one that did
    // not.
    ASSERT_TRUE(Rename(0, "NEXT\0\0\0\0"));
    EXPECT_FALSE(HistoryCannotUndoLastStep(history));
    EXPECT_TRUE(HistoryCanUndo(history));

    // No steps at all: every step is done and cannot be undone.
    HistorySetBounds(history, 0, 1000);
    ASSERT_TRUE(Rename(0, "LAST\0\0\0\0"));
    EXPECT_TRUE(HistoryCannotUndoLastStep(history));
    EXPECT_EQ(HistoryUndoCount(history), 0);
}

TEST_F(HistoryTest, AFailedChangeTakesTheWholeStepBackAndRecordsNothing)
{
    // Leaves one recorded step with key 5, for the failing steps below to merge into. Their
    // failure must not touch it.
    ASSERT_TRUE(Run("Typing", [](History* h) { return Replace(h, 1, "typed"); }, 5));
    const RecordImage before = ImageOf(wad.get());
    const int64_t heldBefore = HistoryHeldBytes(history);
    const struct {
        const char* label;
        // By the time this runs, two entries have been deleted and one inserted, so five are left
        // and 6 is out of range.
        Command failing;
    } cases[] = {
        {"a rename out of range", [](History* h) { return HistoryRenameEntry(h, 6, "X"); }},
        {"new bytes for no entry", [](History* h) { return Replace(h, -1, "bytes"); }},
        {"a negative size", [](History* h) { return HistorySetEntryData(h, 0, nullptr, -1); }},
        {"a put past the end",
         [](History* h) {
             // The entry has no buffer, so nothing has to be freed after the failed put.
             std::vector<PellamEntry> entries = {PellamEntry{{'X'}, nullptr, 0, 0}};
             return HistoryPutEntries(h, {99}, entries);
         }},
        {"a cancel",
         [](History* h) {
             HistoryCancelStep(h);
             return false;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Merging into the typing step, so that only this command's changes go back.
        EXPECT_TRUE(HistoryBeginStep(history, "Typing", 5));
        EXPECT_TRUE(Delete(history, {0, 2}));
        EXPECT_TRUE(Insert(history, 1, {"NEW"}));
        EXPECT_TRUE(Replace(history, 1, "replaced"));
        EXPECT_FALSE(c.failing(history));
        // The changes are taken back by the failing call itself, before HistoryEndStep. Until the
        // outer step ends, the history refuses further changes, as the next two checks show.
        EXPECT_EQ(ImageOf(wad.get()), before);
        EXPECT_FALSE(Rename(0, "LATER\0\0\0")) << "a nested step inside the failed one";
        EXPECT_FALSE(HistorySetWadType(history, WadTypeValue("IWAD")));
        EXPECT_FALSE(HistoryEndStep(history));
        EXPECT_EQ(ImageOf(wad.get()), before);
        EXPECT_EQ(HistoryUndoCount(history), 1);
        EXPECT_EQ(HistoryHeldBytes(history), heldBefore);
    }
    EXPECT_FALSE(HistoryRenameEntry(history, 0, "NOSTEP\0\0")) << "no step open";
    EXPECT_FALSE(HistoryEndStep(history));

    // The caller keeps what it gave to the call that failed.
    uint8_t* const mine = BufferOf("mine");
    HistoryBeginStep(history, "Import Raw Lump");
    EXPECT_FALSE(HistorySetEntryData(history, 6, mine, 4));
    // Closes the failed step; left open, it would swallow the steps that follow.
    HistoryEndStep(history);
    std::free(mine);

    // A nested step is part of the one around it.
    HistoryBeginStep(history, "Outer");
    // The inner end reports success but records nothing, so the count stays at 1 until the outer
    // step ends. One undo then takes back both the rename and the new bytes.
    EXPECT_TRUE(Rename(0, "INNER\0\0\0"));
    EXPECT_TRUE(Replace(history, 0, "outer"));
    EXPECT_EQ(HistoryUndoCount(history), 1);
    EXPECT_FALSE(HistoryCanUndo(history)) << "not while a step is open";
    EXPECT_TRUE(HistoryEndStep(history));
    EXPECT_EQ(HistoryUndoCount(history), 2);
    EXPECT_STREQ(HistoryUndoLabel(history), "Outer");
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_EQ(ImageOf(wad.get()), before);
}

TEST_F(HistoryTest, RunningOutOfMemoryTakesTheStepBack)
{
    // Each command makes its inputs, arms the failure, and runs as one step.
    using Arm = std::function<void()>;
    // These lists are ready-made with their -1, because the Delete helper builds a vector and its
    // allocation could be the one that fails, instead of one inside the history.
    static const int32_t oneAndThree[] = {1, 3, -1};
    static const int32_t oneAndTwo[] = {1, 2, -1};
    const std::vector<int32_t> last = {6};
    const struct {
        const char* label;
        uint64_t mergeKey;
        std::function<bool(History* h, std::vector<PellamEntry>& entries)> changes;
        std::vector<std::string> entries;  // the new entries it inserts
    } commands[] = {
        {"Delete Entry", 0,
         [](History* h, std::vector<PellamEntry>&) { return HistoryDeleteEntries(h, oneAndThree); },
         {}},
        {"Paste", 0,
         [](History* h, std::vector<PellamEntry>& entries) {
             return HistoryInsertEntries(h, 2, entries);
         },
         {"A", "B", "C"}},
        {"Put", 0,
         [&last](History* h, std::vector<PellamEntry>& entries) {
             return HistoryPutEntries(h, last, entries);
         },
         {"P"}},
        {"Paste over map", 0,
         [](History* h, std::vector<PellamEntry>& entries) {
             return HistoryInsertEntries(h, 3, entries) &&
                    HistoryRenameEntry(h, 3, "E1\0\0\0\0\0\0") &&
                    HistoryDeleteEntries(h, oneAndTwo) &&
                    HistorySetWadType(h, WadTypeValue("IWAD"));
         },
         {"MAP01", "THINGS"}},
        {"Typing, merged", 9,
         [](History* h, std::vector<PellamEntry>&) { return Replace(h, 4, "more typing"); }, {}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.label);
        HistoryClear(history);
        const RecordImage start = ImageOf(wad.get());
        ASSERT_TRUE(Run("Typing", [](History* h) { return Replace(h, 4, "typing"); }, 9));
        // Spare capacity would let the record grow without allocating, and then a failure at that
        // point would never be tried.
        wad->entries.shrink_to_fit();
        wad->lumpData.shrink_to_fit();
        wad->entryIds.shrink_to_fit();
        const RecordImage before = ImageOf(wad.get());
        const int64_t held = HistoryHeldBytes(history);
        // The first callback makes one attempt with an allocation failure armed, and the second
        // checks what a failed attempt left: the same record, the one typing step and the same
        // held bytes.
        const int failures = ForEachAllocationFailure(
            [&](const Arm& arm) {
                std::vector<PellamEntry> entries;
                for (const std::string& name : c.entries)
                    entries.push_back(NewEntry(name, name + " bytes"));
                arm();
                HistoryBeginStep(history, c.label, c.mergeKey);
                // As in Run, the result is left to HistoryEndStep. The && in the longer command
                // stops at the first change that fails.
                c.changes(history, entries);
                const bool recorded = HistoryEndStep(history);
                for (PellamEntry& entry : entries)
                    std::free(entry.data);  // those that the record did not take
                return recorded;
            },
            [&](bool succeeded) {
                EXPECT_FALSE(succeeded);
                EXPECT_EQ(ImageOf(wad.get()), before);
                EXPECT_EQ(HistoryUndoCount(history), 1);
                EXPECT_EQ(HistoryHeldBytes(history), held);
            });
        // Without a single failure, the checks in the second callback would not have run at all.
        // The next line needs the last attempt to have gone through.
        EXPECT_GT(failures, 0);
        EXPECT_NE(ImageOf(wad.get()), before);
        ASSERT_TRUE(HistoryUndo(history));
        // The command with key 9 merges into the typing step, so one undo takes both back to
        // start. The others are steps of their own and go back only to before.
        EXPECT_EQ(ImageOf(wad.get()), c.mergeKey != 0 ? start : before);
    }
}

TEST_F(HistoryTest, ClearForgetsEveryStepAndKeepsTheRecord)
{
    ASSERT_TRUE(Run("Delete Entry", [](History* h) { return Delete(h, {0}); }));
    ASSERT_TRUE(Run("Delete Entry", [](History* h) { return Delete(h, {0}); }));
    // Leaves one step to undo and one to redo, so that together with the saved point and the open
    // step, clearing has something of each kind to forget.
    HistoryUndo(history);
    HistoryMarkSaved(history);
    HistoryBeginStep(history, "Open");
    const RecordImage kept = ImageOf(wad.get());
    HistoryClear(history);
    EXPECT_EQ(ImageOf(wad.get()), kept);
    EXPECT_EQ(HistoryUndoCount(history), 0);
    EXPECT_EQ(HistoryRedoCount(history), 0);
    EXPECT_EQ(HistoryHeldBytes(history), 0);
    EXPECT_FALSE(HistoryIsAtSavedPoint(history));
    EXPECT_FALSE(HistoryEndStep(history)) << "the open step went too";
}

TEST(HistoryFreedoom, UndoOfDeletingEveryEntryGivesBackTheSameWad)
{
    const std::string path = FreedoomPath("freedoom2.wad");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed";
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string before = (folder / "tarvok_history_before.wad").string();
    const std::string after = (folder / "tarvok_history_after.wad").string();
    Wad wad;
    ASSERT_TRUE(FoskerLoadWadFile(path.c_str(), wad.get()));
    // The reference is a save made by the same code as the later one, so the comparison does not
    // depend on how the installed file is laid out.
    ASSERT_TRUE(FoskerSaveWadFile(before.c_str(), wad.get()));
    int64_t lumpBytes = 0;
    std::vector<int32_t> all;
    for (int32_t i = 0; i < wad->numEntries; ++i) {
        all.push_back(i);
        lumpBytes += wad->entries[i].size;
    }
    all.push_back(-1);
    const RecordImage loaded = ImageOf(wad.get());

    History* history = HistoryCreate(wad.get());
    HistoryBeginStep(history, "Delete Entry");
    ASSERT_TRUE(HistoryDeleteEntries(history, all.data()));
    ASSERT_TRUE(HistoryEndStep(history));
    EXPECT_EQ(wad->numEntries, 0);
    EXPECT_EQ(HistoryHeldBytes(history), lumpBytes) << "the bytes moved into the history";
    ASSERT_TRUE(HistoryUndo(history));
    EXPECT_EQ(ImageOf(wad.get()), loaded);
    ASSERT_TRUE(FoskerSaveWadFile(after.c_str(), wad.get()));
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print the contents of both files on a
    // mismatch.
    EXPECT_TRUE(ReadFile(before) == ReadFile(after)) << "the WAD saved after the undo differs";
    // The redo moves the buffers into the history again, so it is destroyed while it holds them
    // and the record is empty.
    ASSERT_TRUE(HistoryRedo(history));
    EXPECT_EQ(wad->numEntries, 0);
    HistoryDestroy(history);
    std::filesystem::remove(before);
    std::filesystem::remove(after);
}

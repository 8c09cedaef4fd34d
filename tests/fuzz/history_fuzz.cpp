// libFuzzer target: the undo history, driven by random steps (deletes, inserts, puts, renames,
// new bytes, type switches, some of them refused, some steps cancelled or nested), undos, redos,
// saves, merges, clears and bounds, and checked after every action against a model that keeps a
// whole copy of the record (type, names, sizes, bytes, ids) for every state the history can reach,
// and the saved point among them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz_checks.h"
#include "history.h"
#include "pellam.h"

using fuzzcheck::Check;

namespace {

// One directory entry as a value, with its own copy of the bytes, so later changes to the record
// cannot reach it. The id is compared too: an undo that brings back the right name and bytes under
// another id counts as a mismatch.
struct EntryCopy {
    std::string name;  // all 8 bytes
    std::vector<uint8_t> bytes;
    int32_t size;
    uint32_t id;
    bool operator==(const EntryCopy& other) const
    {
        return std::tie(name, bytes, size, id) ==
               std::tie(other.name, other.bytes, other.size, other.id);
    }
};

// Equality covers the order of the entries as well as their content, since the vectors are
// compared position by position.
struct RecordCopy {
    uint32_t type;
    std::vector<EntryCopy> entries;
    bool operator==(const RecordCopy& other) const
    {
        return type == other.type && entries == other.entries;
    }
};

// Takes a deep copy of the record. An entry without a buffer gets empty bytes, so null data and a
// zero-length buffer compare equal, while size is still compared on its own.
RecordCopy CopyOf(const WadRecord& wad)
{
    RecordCopy copy{WadTypeValue(wad.type), {}};
    for (int32_t i = 0; i < wad.numEntries; ++i) {
        const uint8_t* data = wad.lumpData[i];
        const int32_t size = wad.entries[i].size;
        // The explicit length of 8 keeps zero bytes inside or after the name, which a C string
        // conversion would cut off.
        copy.entries.push_back({std::string(wad.entries[i].name, 8),
                                data != nullptr ? std::vector<uint8_t>(data, data + size)
                                                : std::vector<uint8_t>(),
                                size, wad.entryIds[i]});
    }
    return copy;
}

// The states the history can reach: states[at] is the record now, states[0] the one before the
// oldest step kept.
struct Model {
    std::vector<RecordCopy> states;
    size_t at = 0;
    // Index into states of the state last marked as saved, or -1 when no reachable state is the
    // saved one. It has to move or be dropped whenever states are erased.
    int64_t saved = -1;
    // True while the next step may still join the last one. A completed step that logged something
    // opens it; undo, redo, save, clear and an explicit close end it.
    bool mergeOpen = false;
    uint64_t lastKey = 0;

    // Starts over from the record as it stands: one state, nothing to undo or redo, no saved
    // point. lastKey can keep its old value because it is read only while mergeOpen is true.
    void Reset(const WadRecord& wad)
    {
        states.assign(1, CopyOf(wad));
        at = 0;
        saved = -1;
        mergeOpen = false;
    }
};

// Returns a malloc buffer that the caller must free or hand over, or null for size 0 and below.
// One input byte fills it and a second one sets the first byte, so two buffers of equal size can
// differ at the start alone.
uint8_t* NewBuffer(FuzzedDataProvider& input, int32_t size)
{
    if (size <= 0)
        return nullptr;
    uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    std::memset(data, input.ConsumeIntegral<uint8_t>(), static_cast<size_t>(size));
    data[0] = input.ConsumeIntegral<uint8_t>();
    return data;
}

PellamEntry NewEntry(FuzzedDataProvider& input)
{
    PellamEntry entry = {};
    const std::string name = input.ConsumeBytesAsString(8);
    // The string can be shorter than 8 bytes when the input runs out; the zeroed entry supplies
    // the padding.
    std::memcpy(entry.name, name.data(), name.size());
    entry.size = input.ConsumeIntegralInRange<int32_t>(0, 12);
    entry.data = NewBuffer(input, entry.size);
    return entry;
}

// Frees each pointer still in the vector, so a call that takes over a buffer must have cleared
// that pointer or removed the entry first.
void FreeEntries(std::vector<PellamEntry>& entries)
{
    for (PellamEntry& entry : entries)
        std::free(entry.data);
    entries.clear();
}

enum Change { kDelete, kInsert, kPut, kRename, kReplace, kSetData, kType, kCancel, kNest };

// One change of an open step. valid: whether the history must take it; logged: whether it is
// one that the step keeps (an empty delete or insert is neither refused nor kept).
bool MakeChange(FuzzedDataProvider& input, History* history, const WadRecord& wad, bool& valid,
                bool& logged, bool nested = false)
{
    const int32_t count = wad.numEntries;
    valid = true;
    logged = true;
    // A nested call stops at kCancel, which leaves out kNest and limits the recursion to one
    // level.
    switch (input.ConsumeIntegralInRange<int>(kDelete, nested ? kCancel : kNest)) {
    case kDelete: {
        std::vector<int32_t> list;
        int32_t last = -1;
        logged = false;
        for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n) {
            const int32_t index = input.ConsumeIntegralInRange<int32_t>(-2, count + 1);
            // -1 ends the list, so a drawn -1 becomes -2, which is out of range as well but does
            // not cut the list short.
            list.push_back(index == -1 ? -2 : index);
            if (list.back() >= 0 && list.back() < count && list.back() > last) {
                last = list.back();
                // One index in range is enough for the step to be kept. Repeated, unordered or
                // out-of-range indices leave valid true: the call must accept them.
                logged = true;
            }
        }
        list.push_back(-1);
        return HistoryDeleteEntries(history, list.data());
    }
    case kInsert:
    case kPut: {
        std::vector<PellamEntry> entries;
        for (int n = input.ConsumeIntegralInRange(0, 3); n > 0; --n)
            entries.push_back(NewEntry(input));
        logged = !entries.empty();
        bool result;
        const int32_t total = count + static_cast<int32_t>(entries.size());
        // Both case labels share this code; the drawn bool, not the label, selects insert or put.
        // An insert must be accepted at any position from -2 to count + 2.
        if (input.ConsumeBool()) {
            result = HistoryInsertEntries(history, input.ConsumeIntegralInRange(-2, count + 2),
                                          entries);
        } else {
            std::vector<int32_t> indices;
            for (size_t k = 0; k < entries.size(); ++k)
                indices.push_back(input.ConsumeIntegralInRange<int32_t>(0, total));
            std::sort(indices.begin(), indices.end());
            // Put positions refer to the list after insertion and must be distinct and below
            // total. With 2 entries and 2 new ones total is 4: {1, 3} is valid, {1, 1} and {1, 4}
            // must be refused.
            valid = std::adjacent_find(indices.begin(), indices.end()) == indices.end() &&
                    (indices.empty() || indices.back() < total);
            result = HistoryPutEntries(history, indices, entries);
        }
        FreeEntries(entries);  // what the record did not take
        return result;
    }
    case kRename: {
        const int32_t index = input.ConsumeIntegralInRange<int32_t>(-1, count);
        char name[8] = {};
        const std::string bytes = input.ConsumeBytesAsString(8);
        std::memcpy(name, bytes.data(), bytes.size());
        // A rename to the name the entry already has still counts as logged, so it must make a
        // step.
        valid = index >= 0 && index < count;
        return HistoryRenameEntry(history, index, name);
    }
    case kReplace:
    case kSetData: {
        const int32_t index = input.ConsumeIntegralInRange<int32_t>(-1, count);
        const int32_t size = input.ConsumeIntegralInRange<int32_t>(-1, 24);
        valid = index >= 0 && index < count && size >= 0;
        uint8_t* data = NewBuffer(input, size);
        if (input.ConsumeBool()) {
            // This call leaves the buffer with the caller, who frees it whatever the result;
            // HistorySetEntryData below takes it over when it succeeds, so there it is freed only
            // after a refusal.
            const bool result = HistoryReplaceEntryBytes(history, index, data, size);
            std::free(data);
            return result;
        }
        const bool result = HistorySetEntryData(history, index, data, size);
        if (!result)
            std::free(data);
        return result;
    }
    case kType: {
        static const uint32_t types[] = {WadTypeValue("IWAD"), WadTypeValue("PWAD"), 0};
        return HistorySetWadType(history, types[input.ConsumeIntegralInRange(0, 2)]);
    }
    case kCancel:
        HistoryCancelStep(history);
        // A cancel is modelled as a refused change: RunStep then expects the record rolled back
        // and the end of the step to return false.
        valid = false;
        return false;
    case kNest: {
        // A helper's step of its own inside the command.
        HistoryBeginStep(history, "Inner", 99);
        const bool result = MakeChange(input, history, wad, valid, logged, true);
        // Ending the inner step must report whether its change was taken. Its key, 99, never
        // reaches the model, which merges by the outer step's key alone.
        Check(HistoryEndStep(history) == result, "a nested step's end");
        return result;
    }
    }
    return false;
}

// A command as one step, and what the model expects of it.
void RunStep(FuzzedDataProvider& input, History* history, WadRecord& wad, Model& model,
             int32_t maxSteps, int64_t maxBytes)
{
    static const char* const labels[] = {"Delete Entry", "Paste", "Typing"};
    // The key also picks the label. Key 0 never merges; 1 and 2 merge with a directly preceding
    // step of the same key.
    const uint64_t key = input.ConsumeIntegralInRange<uint64_t>(0, 2);
    Check(HistoryBeginStep(history, labels[key], key), "begin");
    bool failed = false, logged = false;
    for (int n = input.ConsumeIntegralInRange(1, 4); n > 0 && !failed; --n) {
        bool valid, kept;
        const bool result = MakeChange(input, history, wad, valid, kept);
        Check(result == valid, "a change taken or refused as its arguments say");
        // The first refusal ends the step. The record must already equal the state before the
        // whole step at that point, with the earlier changes of the step taken back too, before
        // HistoryEndStep is called.
        failed = !result;
        logged = logged || (result && kept);
        if (failed)
            Check(CopyOf(wad) == model.states[model.at], "the record after a refused change");
    }
    const bool ended = HistoryEndStep(history);
    Check(ended == !failed, "the step's end");
    // Such a step leaves the model untouched: redo states survive and an open merge stays open.
    if (failed || !logged) {
        Check(CopyOf(wad) == model.states[model.at], "the record after a step without changes");
        return;
    }
    // Merging needs the newest state, with nothing to redo. The last state is then overwritten
    // instead of a new one added, so one undo takes back both steps.
    if (key != 0 && model.mergeOpen && model.lastKey == key && model.at > 0 &&
        model.at + 1 == model.states.size()) {
        model.states[model.at] = CopyOf(wad);
        if (model.saved == static_cast<int64_t>(model.at))
            model.saved = -1;
    } else {
        // A new step discards the redo states. With five states, at 2 and saved 4, three states
        // remain, the saved point is lost, and the new state becomes number 3.
        model.states.resize(model.at + 1);
        if (model.saved > static_cast<int64_t>(model.at))
            model.saved = -1;
        model.states.push_back(CopyOf(wad));
        ++model.at;
    }
    model.mergeOpen = true;
    model.lastKey = key;
    // The step alone was too big for the bounds. The change stays in the record, but the history
    // must be empty, so the model restarts from the present state.
    if (HistoryCannotUndoLastStep(history)) {
        Check(HistoryUndoCount(history) == 0 && HistoryHeldBytes(history) == 0, "a step lost");
        model.Reset(wad);
        return;
    }
    // The bounds dropped the oldest steps.
    const size_t kept = static_cast<size_t>(HistoryUndoCount(history));
    Check(kept >= 1 && kept <= model.at, "steps kept");
    Check(kept <= static_cast<size_t>(maxSteps) && HistoryHeldBytes(history) <= maxBytes,
          "the bounds after a step");
    // The model learns from the history how many steps were dropped and shifts its indices. With
    // at 5 and 3 steps kept, states 0 and 1 go, at becomes 3, a saved point of 4 becomes 2 and one
    // of 1 becomes -1.
    const size_t dropped = model.at - kept;
    model.states.erase(model.states.begin(), model.states.begin() + dropped);
    model.at = kept;
    if (model.saved >= 0)
        model.saved = model.saved >= static_cast<int64_t>(dropped)
                          ? model.saved - static_cast<int64_t>(dropped)
                          : -1;
}

// Runs after every action, so a failure points at the action just made. The counts follow from the
// model: five states with at 2 mean two undos and two redos.
void CheckAgainstModel(const WadRecord& wad, const History* history, const Model& model)
{
    fuzzcheck::CheckRecord(wad);
    Check(wad.entryIds.size() == static_cast<size_t>(wad.numEntries), "ids size");
    std::vector<uint32_t> ids = wad.entryIds;
    // Sorting a copy puts equal ids side by side and a zero id in front, so both checks need only
    // one pass.
    std::sort(ids.begin(), ids.end());
    Check(std::adjacent_find(ids.begin(), ids.end()) == ids.end(), "an id twice");
    Check(ids.empty() || ids.front() != 0, "id 0");
    Check(CopyOf(wad) == model.states[model.at], "the record against the model");
    Check(HistoryUndoCount(history) == static_cast<int32_t>(model.at), "undo count");
    Check(HistoryRedoCount(history) == static_cast<int32_t>(model.states.size() - 1 - model.at),
          "redo count");
    Check(HistoryCanUndo(history) == (model.at > 0), "can undo");
    Check(HistoryCanRedo(history) == (model.at + 1 < model.states.size()), "can redo");
    Check(HistoryIsAtSavedPoint(history) == (model.saved == static_cast<int64_t>(model.at)),
          "the saved point");
    Check(HistoryHeldBytes(history) >= 0, "held bytes");
}

// Mostly the program's own bounds, which keep every step, sometimes small ones that drop the
// oldest steps or lose a step too big.
void ChooseBounds(FuzzedDataProvider& input, int32_t& maxSteps, int64_t& maxBytes)
{
    // 0 selects the default; other draws are shifted down by one, giving 0 to 6 steps and 0 to 200
    // bytes, so bounds of zero are tried too.
    const int32_t steps = input.ConsumeIntegralInRange(0, 7);
    const int64_t bytes = input.ConsumeIntegralInRange(0, 201);
    maxSteps = steps == 0 ? kHistoryDefaultMaxSteps : steps - 1;
    maxBytes = bytes == 0 ? kHistoryDefaultMaxBytes : bytes - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    WadRecord wad;
    PellamAllocWad(&wad);
    for (int n = input.ConsumeIntegralInRange(0, 8); n > 0; --n) {
        std::vector<PellamEntry> entry = {NewEntry(input)};
        // These entries go in before the history exists, so they belong to states[0] and no undo
        // can remove them.
        Check(PellamInsertEntries(&wad, wad.numEntries, entry), "a first entry");
    }
    int32_t maxSteps;
    int64_t maxBytes;
    ChooseBounds(input, maxSteps, maxBytes);
    History* history = HistoryCreate(&wad, maxSteps, maxBytes);
    Check(history != nullptr, "create");
    Model model;
    model.Reset(wad);
    // Steps and undos come more often than the rest.
    enum Action { kStep, kUndo = 4, kRedo = 6, kSave, kCloseMerging, kClear, kBounds };
    for (int actions = 0; actions < 200 && input.remaining_bytes() > 0; ++actions) {
        const int action = input.ConsumeIntegralInRange<int>(kStep, kBounds);
        // Draws 0 to 3 become kStep and 4 to 5 become kUndo; each later action has a single value.
        // Of 11 draws, four are steps and two are undos.
        switch (action < kUndo ? kStep : action < kRedo ? kUndo : action) {
        case kStep:
        default:
            RunStep(input, history, wad, model, maxSteps, maxBytes);
            break;
        case kUndo:
            Check(HistoryUndo(history) == (model.at > 0), "undo");
            if (model.at > 0) {
                --model.at;
                model.mergeOpen = false;
            }
            break;
        case kRedo: {
            const bool can = model.at + 1 < model.states.size();
            Check(HistoryRedo(history) == can, "redo");
            if (can) {
                ++model.at;
                model.mergeOpen = false;
            }
            break;
        }
        case kSave:
            HistoryMarkSaved(history);
            model.saved = static_cast<int64_t>(model.at);
            // A step after a save must not merge into the saved state, or that state could no
            // longer be reached by undo.
            model.mergeOpen = false;
            break;
        case kCloseMerging:
            HistoryCloseMerging(history);
            model.mergeOpen = false;
            break;
        case kClear:
            HistoryClear(history);
            Check(HistoryHeldBytes(history) == 0, "held bytes after a clear");
            model.Reset(wad);
            break;
        case kBounds:
            ChooseBounds(input, maxSteps, maxBytes);
            // The model stays unchanged here, so the check below requires that new bounds drop
            // nothing yet; they are applied when the next kept step ends.
            HistorySetBounds(history, maxSteps, maxBytes);
            break;
        }
        CheckAgainstModel(wad, history, model);
    }
    // The history works on this record, so it is destroyed before the record is released.
    HistoryDestroy(history);
    PellamDeallocWad(&wad);
    return 0;
}

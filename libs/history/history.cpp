#include "history.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <utility>

namespace {

// How far back a replacement looks for an earlier one of the same entry to fold into.
constexpr size_t kFoldReach = 64;

// folded: a replacement folded into an earlier one, about to go.
enum class ChangeKind : uint8_t { entries, name, data, type, folded };

// One change to the record, kept as the other side of what it changed: applying it again
// (Toggle) turns the record from the state after the change into the state before it and back.
// Entries out of the record (deleted, or inserted and undone) and a buffer the record gave up
// belong to the change and go with it.
struct Change {
    ChangeKind kind = ChangeKind::type;
    bool held = false;       // entries: out of the record, and owned here
    int32_t index = 0;       // name, data: the entry's index
    int32_t size = 0;        // data: the other buffer's size
    uint8_t* data = nullptr; // data: the other buffer, owned here
    char name[8] = {};       // name: the other name
    uint32_t type = 0;       // type: the other type
    int64_t bytes = 0;       // entries: their bytes together
    std::vector<int32_t> indices;      // entries: where they stand in the record
    std::vector<PellamEntry> entries;  // entries: with their bytes while held

    Change() = default;
    explicit Change(ChangeKind changeKind) : kind(changeKind) {}
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    Change(Change&& other) noexcept { *this = std::move(other); }
    Change& operator=(Change&& other) noexcept
    {
        if (this != &other) {
            Release();
            kind = other.kind;
            held = other.held;
            index = other.index;
            size = other.size;
            data = std::exchange(other.data, nullptr);
            std::memcpy(name, other.name, 8);
            type = other.type;
            bytes = other.bytes;
            indices = std::move(other.indices);
            entries = std::move(other.entries);
            other.held = false;
        }
        return *this;
    }
    ~Change() { Release(); }

    // The lump bytes that this change holds now, and only it.
    int64_t Held() const
    {
        if (kind == ChangeKind::entries)
            return held ? bytes : 0;
        return kind == ChangeKind::data && data != nullptr ? size : 0;
    }

    void Release()
    {
        std::free(data);
        data = nullptr;
        if (held)
            for (PellamEntry& entry : entries)
                std::free(entry.data);
        held = false;
    }
};

struct Step {
    std::string label;
    uint64_t mergeKey = 0;
    std::vector<Change> changes;
};

// The bytes of entries that have a buffer.
int64_t BytesOf(const std::vector<PellamEntry>& entries)
{
    int64_t bytes = 0;
    for (const PellamEntry& entry : entries)
        if (entry.data != nullptr)
            bytes += entry.size;
    return bytes;
}

bool IsValidIndex(const WadRecord* wad, int32_t index)
{
    return index >= 0 && index < wad->numEntries;
}

// New entries from outside keep the record's rules.
bool AreNewEntries(const std::vector<PellamEntry>& entries)
{
    return std::all_of(entries.begin(), entries.end(), [](const PellamEntry& entry) {
        return entry.size >= 0 && (entry.size == 0 || entry.data != nullptr);
    });
}

}  // namespace

struct History {
    WadRecord* wad = nullptr;
    size_t maxSteps = 0;
    int64_t maxBytes = 0;
    std::deque<Step> steps;  // oldest first; [0, done) are done, the rest can be redone
    size_t done = 0;
    int64_t heldBytes = 0;   // the bytes held by the steps and the open one
    int64_t savedAt = -1;    // the saved point: the record after steps [0, savedAt); -1 none
    bool mergeOpen = false;  // the last step takes a step of its key
    bool lastStepLost = false;
    // The open step: its depth of nested begins, whether it failed, and its changes so far.
    int depth = 0;
    bool failed = false;
    Step open;
};

namespace {

// Turns the record from one side of the change to the other. Only a put of entries can fail
// (memory), and it cannot when the record has held that many entries since the history began:
// the record's arrays keep their room. (Any change fails on a record that was changed
// structurally without the history, against its contract.)
bool Toggle(History* history, Change& change)
{
    WadRecord* wad = history->wad;
    const int64_t heldBefore = change.Held();
    // A record changed behind the history's back may have lost the entry: refused, not written.
    if ((change.kind == ChangeKind::name || change.kind == ChangeKind::data) &&
        !IsValidIndex(wad, change.index))
        return false;
    switch (change.kind) {
    case ChangeKind::entries:
        if (change.held) {
            if (!PellamPutEntries(wad, change.indices, change.entries))
                return false;
            change.held = false;
        } else {
            if (!PellamTakeEntries(wad, change.indices, change.entries))
                return false;
            change.held = true;
        }
        break;
    case ChangeKind::name: {
        char name[8];
        std::memcpy(name, wad->entries[change.index].name, 8);
        PellamRenameEntry(wad, change.index, change.name);
        std::memcpy(change.name, name, 8);
        break;
    }
    case ChangeKind::data:
        // Straight in the arrays, not through PellamSwapEntryData: the side that comes back is
        // whatever the record held, even an entry that claims bytes without a buffer.
        std::swap(wad->lumpData[change.index], change.data);
        std::swap(wad->entries[change.index].size, change.size);
        break;
    case ChangeKind::type: {
        const uint32_t type = WadTypeValue(wad->type);
        SetWadType(wad, change.type);
        change.type = type;
        break;
    }
    case ChangeKind::folded:
        break;
    }
    history->heldBytes += change.Held() - heldBefore;
    return true;
}

// Takes the changes back from the last down (undo: true) or does them again from the first on;
// when one cannot be toggled, the ones already toggled are turned back and the result is false.
bool ToggleAll(History* history, std::vector<Change>& changes, bool backwards)
{
    const size_t count = changes.size();
    auto at = [&](size_t n) -> Change& { return changes[backwards ? count - 1 - n : n]; };
    for (size_t n = 0; n < count; ++n) {
        if (!Toggle(history, at(n))) {
            while (n-- > 0)
                Toggle(history, at(n));
            return false;
        }
    }
    return true;
}

int64_t HeldBy(const Step& step)
{
    int64_t held = 0;
    for (const Change& change : step.changes)
        held += change.Held();
    return held;
}

void ResetOpenStep(History* history)
{
    history->heldBytes -= HeldBy(history->open);
    history->open = Step{};
}

// A change failed: the open step's changes are taken back and the step is refused to its end.
bool FailOpenStep(History* history)
{
    ToggleAll(history, history->open.changes, true);
    ResetOpenStep(history);
    history->failed = true;
    return false;
}

bool CanChange(const History* history)
{
    return history != nullptr && history->depth > 0 && !history->failed;
}

// Room in the open step for one more change, made before the record changes so that logging the
// change cannot fail once it is made.
void MakeRoomForChange(History* history)
{
    std::vector<Change>& changes = history->open.changes;
    if (changes.size() == changes.capacity())
        changes.reserve(std::max<size_t>(4, changes.capacity() * 2));
}

// Whether a change that needs no memory of its own can be made: a step open and not failed,
// arguments that hold (valid() is asked only then), and room to log it. Else the open step is
// taken back and the answer is false.
template <typename Valid>
bool ReadyForChange(History* history, Valid valid)
{
    if (!CanChange(history))
        return false;
    if (!valid())
        return FailOpenStep(history);
    try {
        MakeRoomForChange(history);
    } catch (const std::bad_alloc&) {
        return FailOpenStep(history);
    }
    return true;
}

void Log(History* history, Change&& change)
{
    history->heldBytes += change.Held();
    history->open.changes.push_back(std::move(change));
}

// The listed indices that PellamDeleteEntries would delete: in range, each above the one before.
std::vector<int32_t> ListedIndices(const WadRecord* wad, const int32_t* indices)
{
    std::vector<int32_t> listed;
    size_t count = 0;
    for (const int32_t* index = indices; *index != -1; ++index)
        ++count;
    listed.reserve(std::min<size_t>(count, static_cast<size_t>(wad->numEntries)));
    for (const int32_t* index = indices; *index != -1; ++index)
        if (*index >= 0 && *index < wad->numEntries && (listed.empty() || *index > listed.back()))
            listed.push_back(*index);
    return listed;
}

// Logs the entries that a put just gave the record: the change keeps their places and ids.
void LogPut(History* history, Change&& change, std::vector<PellamEntry>& entries)
{
    change.entries.swap(entries);
    entries.clear();
    Log(history, std::move(change));
}

// Within one step, a later replacement of an entry's bytes folds into an earlier one of the same
// entry, unless entries came or went between them: the step keeps the oldest bytes, and the
// bytes between, which no undo or redo reaches, are freed.
void FoldReplacements(History* history, std::vector<Change>& changes, size_t from)
{
    bool any = false;
    for (size_t later = std::max<size_t>(from, 1); later < changes.size(); ++later) {
        if (changes[later].kind != ChangeKind::data)
            continue;
        for (size_t back = 1; back <= std::min(later, kFoldReach); ++back) {
            const Change& earlier = changes[later - back];
            if (earlier.kind == ChangeKind::entries)
                break;
            if (earlier.kind == ChangeKind::data && earlier.index == changes[later].index) {
                history->heldBytes -= changes[later].Held();
                changes[later].Release();
                changes[later].kind = ChangeKind::folded;
                any = true;
                break;
            }
        }
    }
    // Nothing here may need memory: the step is recorded already.
    if (any)
        changes.erase(std::remove_if(changes.begin(), changes.end(),
                                     [](const Change& change) {
                                         return change.kind == ChangeKind::folded;
                                     }),
                      changes.end());
}

void DropOldestStep(History* history)
{
    history->heldBytes -= HeldBy(history->steps.front());
    history->steps.pop_front();
    --history->done;
    if (history->savedAt >= 0)
        --history->savedAt;  // at -1 the saved point went with the step
}

void ForgetSteps(History* history)
{
    history->steps.clear();
    history->done = 0;
    history->heldBytes = HeldBy(history->open);
    history->savedAt = -1;
    history->mergeOpen = false;
}

bool OverBounds(const History* history)
{
    return history->steps.size() > history->maxSteps || history->heldBytes > history->maxBytes;
}

// After a step is recorded: the oldest steps go until the bounds hold; when the newest alone is
// too big, it stays done but nothing can be undone.
void ApplyBounds(History* history)
{
    while (history->steps.size() > 1 && OverBounds(history))
        DropOldestStep(history);
    if (OverBounds(history)) {
        ForgetSteps(history);
        history->lastStepLost = true;
    }
}

// The open step's changes join the last step, which has its key.
bool MergeOpenStep(History* history)
{
    std::vector<Change>& target = history->steps.back().changes;
    const size_t from = target.size();
    const size_t needed = from + history->open.changes.size();
    try {
        // Grown geometrically: a long run of typing merges again and again.
        if (needed > target.capacity())
            target.reserve(std::max(needed, 2 * target.capacity()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (Change& change : history->open.changes)
        target.push_back(std::move(change));
    history->open.changes.clear();
    FoldReplacements(history, target, from);
    if (history->savedAt == static_cast<int64_t>(history->done))
        history->savedAt = -1;  // the state saved after the last step is gone
    return true;
}

// The open step becomes the newest step; the steps that could have been redone go.
bool PushOpenStep(History* history)
{
    try {
        history->steps.push_back(std::move(history->open));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::deque<Step>& steps = history->steps;
    for (size_t n = history->done; n + 1 < steps.size(); ++n)
        history->heldBytes -= HeldBy(steps[n]);
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(history->done), steps.end() - 1);
    if (history->savedAt > static_cast<int64_t>(history->done))
        history->savedAt = -1;
    ++history->done;
    FoldReplacements(history, steps.back().changes, 0);
    return true;
}

bool MergesIntoLast(const History* history)
{
    return history->open.mergeKey != 0 && history->mergeOpen && history->done > 0 &&
           history->done == history->steps.size() &&
           history->steps.back().mergeKey == history->open.mergeKey;
}

}  // namespace

History* HistoryCreate(WadRecord* wad, int32_t maxSteps, int64_t maxBytes)
{
    if (wad == nullptr)
        return nullptr;
    try {
        History* history = new History;
        history->wad = wad;
        HistorySetBounds(history, maxSteps, maxBytes);
        return history;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void HistoryDestroy(History* history)
{
    delete history;
}

void HistorySetBounds(History* history, int32_t maxSteps, int64_t maxBytes)
{
    if (history == nullptr)
        return;
    history->maxSteps = static_cast<size_t>(std::max(maxSteps, 0));
    history->maxBytes = std::max<int64_t>(maxBytes, 0);
}

void HistoryClear(History* history)
{
    if (history == nullptr)
        return;
    history->open = Step{};
    history->depth = 0;
    history->failed = false;
    ForgetSteps(history);
    history->heldBytes = 0;
    history->lastStepLost = false;
}

bool HistoryBeginStep(History* history, const char* label, uint64_t mergeKey)
{
    if (history == nullptr)
        return false;
    if (history->depth++ > 0)
        return !history->failed;
    history->failed = false;
    history->open.mergeKey = mergeKey;
    try {
        history->open.label = label != nullptr ? label : "";
        history->open.changes.reserve(1);
    } catch (const std::bad_alloc&) {
        history->failed = true;
        return false;
    }
    return true;
}

bool HistoryEndStep(History* history)
{
    if (history == nullptr || history->depth == 0)
        return false;
    if (--history->depth > 0)
        return !history->failed;
    if (history->failed) {
        history->failed = false;
        ResetOpenStep(history);
        return false;
    }
    if (history->open.changes.empty()) {
        ResetOpenStep(history);
        return true;
    }
    const bool recorded = MergesIntoLast(history) ? MergeOpenStep(history) : PushOpenStep(history);
    if (!recorded) {
        FailOpenStep(history);
        history->failed = false;
        return false;
    }
    ResetOpenStep(history);
    history->mergeOpen = true;
    history->lastStepLost = false;
    ApplyBounds(history);
    return true;
}

void HistoryCancelStep(History* history)
{
    if (CanChange(history))
        FailOpenStep(history);
}

void HistoryCloseMerging(History* history)
{
    if (history != nullptr)
        history->mergeOpen = false;
}

bool HistoryDeleteEntries(History* history, const int32_t* indices)
{
    if (!CanChange(history))
        return false;
    if (indices == nullptr)
        return FailOpenStep(history);
    try {
        Change change(ChangeKind::entries);
        change.indices = ListedIndices(history->wad, indices);
        if (change.indices.empty())
            return true;
        change.entries.reserve(change.indices.size());
        MakeRoomForChange(history);
        if (!PellamTakeEntries(history->wad, change.indices, change.entries))
            return FailOpenStep(history);
        change.held = true;
        change.bytes = BytesOf(change.entries);
        Log(history, std::move(change));
        return true;
    } catch (const std::bad_alloc&) {
        return FailOpenStep(history);
    }
}

bool HistoryPutEntries(History* history, const std::vector<int32_t>& indices,
                       std::vector<PellamEntry>& entries)
{
    if (!CanChange(history))
        return false;
    if (!AreNewEntries(entries))
        return FailOpenStep(history);
    if (entries.empty() && indices.empty())
        return true;
    try {
        Change change(ChangeKind::entries);
        change.indices = indices;
        change.bytes = BytesOf(entries);
        MakeRoomForChange(history);
        if (!PellamPutEntries(history->wad, change.indices, entries))
            return FailOpenStep(history);
        LogPut(history, std::move(change), entries);
        return true;
    } catch (const std::bad_alloc&) {
        return FailOpenStep(history);
    }
}

bool HistoryInsertEntries(History* history, int32_t index, std::vector<PellamEntry>& entries)
{
    if (!CanChange(history))
        return false;
    if (entries.empty())
        return true;
    if (entries.size() > static_cast<size_t>(INT32_MAX - history->wad->numEntries))
        return FailOpenStep(history);
    try {
        Change change(ChangeKind::entries);
        const int32_t first = std::clamp(index, 0, history->wad->numEntries);
        change.indices.resize(entries.size());
        for (size_t k = 0; k < entries.size(); ++k)
            change.indices[k] = first + static_cast<int32_t>(k);
        change.bytes = BytesOf(entries);
        MakeRoomForChange(history);
        if (!PellamInsertEntries(history->wad, first, entries))
            return FailOpenStep(history);
        LogPut(history, std::move(change), entries);
        return true;
    } catch (const std::bad_alloc&) {
        return FailOpenStep(history);
    }
}

bool HistoryRenameEntry(History* history, int32_t index, const char* name)
{
    if (!ReadyForChange(history,
                        [&] { return name != nullptr && IsValidIndex(history->wad, index); }))
        return false;
    Change change(ChangeKind::name);
    change.index = index;
    std::memcpy(change.name, history->wad->entries[index].name, 8);
    PellamRenameEntry(history->wad, index, name);
    Log(history, std::move(change));
    return true;
}

bool HistorySetEntryData(History* history, int32_t index, uint8_t* data, int32_t size)
{
    if (!ReadyForChange(history, [&] {
            return IsValidIndex(history->wad, index) && size >= 0 && (size == 0 || data != nullptr);
        }))
        return false;
    Change change(ChangeKind::data);
    change.index = index;
    change.data = data;
    change.size = size;
    PellamSwapEntryData(history->wad, index, &change.data, &change.size);
    Log(history, std::move(change));
    return true;
}

bool HistoryReplaceEntryBytes(History* history, int32_t index, const uint8_t* data,
                              int32_t size)
{
    if (!CanChange(history))
        return false;
    if (size < 0 || (size > 0 && data == nullptr))
        return FailOpenStep(history);
    uint8_t* copy = nullptr;
    if (size > 0) {
        copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        if (copy == nullptr)
            return FailOpenStep(history);
        std::memcpy(copy, data, static_cast<size_t>(size));
    }
    if (HistorySetEntryData(history, index, copy, size))
        return true;
    std::free(copy);
    return false;
}

bool HistorySetWadType(History* history, uint32_t type)
{
    if (!ReadyForChange(history, [] { return true; }))
        return false;
    Change change(ChangeKind::type);
    change.type = WadTypeValue(history->wad->type);
    SetWadType(history->wad, type);
    Log(history, std::move(change));
    return true;
}

bool HistoryUndo(History* history)
{
    if (!HistoryCanUndo(history) ||
        !ToggleAll(history, history->steps[history->done - 1].changes, true))
        return false;
    --history->done;
    history->mergeOpen = false;
    return true;
}

bool HistoryRedo(History* history)
{
    if (!HistoryCanRedo(history) ||
        !ToggleAll(history, history->steps[history->done].changes, false))
        return false;
    ++history->done;
    history->mergeOpen = false;
    return true;
}

bool HistoryCanUndo(const History* history)
{
    return history != nullptr && history->depth == 0 && history->done > 0;
}

bool HistoryCanRedo(const History* history)
{
    return history != nullptr && history->depth == 0 && history->done < history->steps.size();
}

const char* HistoryUndoLabel(const History* history)
{
    return history != nullptr && history->done > 0
               ? history->steps[history->done - 1].label.c_str()
               : "";
}

const char* HistoryRedoLabel(const History* history)
{
    return history != nullptr && history->done < history->steps.size()
               ? history->steps[history->done].label.c_str()
               : "";
}

bool HistoryCannotUndoLastStep(const History* history)
{
    return history != nullptr && history->lastStepLost;
}

int32_t HistoryUndoCount(const History* history)
{
    return history != nullptr ? static_cast<int32_t>(history->done) : 0;
}

int32_t HistoryRedoCount(const History* history)
{
    return history != nullptr ? static_cast<int32_t>(history->steps.size() - history->done) : 0;
}

int64_t HistoryHeldBytes(const History* history)
{
    return history != nullptr ? history->heldBytes : 0;
}

void HistoryMarkSaved(History* history)
{
    if (history == nullptr || history->depth > 0)
        return;
    history->savedAt = static_cast<int64_t>(history->done);
    history->mergeOpen = false;
}

bool HistoryIsAtSavedPoint(const History* history)
{
    return history != nullptr && history->depth == 0 &&
           history->savedAt == static_cast<int64_t>(history->done);
}

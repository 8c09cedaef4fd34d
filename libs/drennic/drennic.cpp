#include "drennic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pellam.h"

namespace {

struct ClipEntry {
    WadDirEntry entry;
    uint8_t* data;  // malloc'd, null for an empty entry; owned by the clipboard
};

std::vector<ClipEntry> clipboard;

void FreeData(std::vector<ClipEntry>& entries)
{
    for (ClipEntry& clip : entries)
        std::free(clip.data);
    entries.clear();
}

void ReplaceClipboard(std::vector<ClipEntry>& fresh)
{
    FreeData(clipboard);
    clipboard.swap(fresh);
}

// A malloc'd copy of an entry's bytes; false when memory ran out.
bool CopyData(const uint8_t* data, int32_t size, uint8_t** copy)
{
    *copy = nullptr;
    if (size <= 0 || data == nullptr)
        return true;
    *copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (*copy == nullptr)
        return false;
    std::memcpy(*copy, data, static_cast<size_t>(size));
    return true;
}

void FreeCopies(std::vector<PellamEntry>& copies)
{
    for (PellamEntry& copy : copies)
        std::free(copy.data);
    copies.clear();
}

// The entries of the list that exist, ascending, each once.
std::vector<int32_t> ListedIndices(const WadRecord* wad, const int32_t* indices)
{
    std::vector<int32_t> listed;
    for (const int32_t* index = indices; *index != -1; ++index)
        if (*index >= 0 && *index < wad->numEntries)
            listed.push_back(*index);
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    return listed;
}

// The clipboard takes the listed entries' buffers with them, and the record closes up in one pass.
void CutEntries(WadRecord* wad, const int32_t* indices)
{
    std::vector<int32_t> listed = ListedIndices(wad, indices);
    listed.push_back(-1);
    std::vector<ClipEntry> fresh;
    fresh.reserve(listed.size() - 1);
    for (size_t n = 0; n + 1 < listed.size(); ++n) {
        const int32_t i = listed[n];
        fresh.push_back({wad->entries[i], wad->lumpData[i]});
        wad->lumpData[i] = nullptr;  // the clipboard's now, so the delete keeps it
    }
    PellamDeleteEntries(wad, listed.data());
    ReplaceClipboard(fresh);
}

void CopyEntries(WadRecord* wad, const int32_t* indices)
{
    std::vector<int32_t> listed = ListedIndices(wad, indices);
    std::vector<ClipEntry> fresh;
    fresh.reserve(listed.size());
    for (int32_t i : listed) {
        ClipEntry clip = {wad->entries[i], nullptr};
        if (!CopyData(wad->lumpData[i], clip.entry.size, &clip.data)) {
            FreeData(fresh);
            throw std::bad_alloc();  // the clipboard keeps what it held, and the caller hears
        }
        fresh.push_back(clip);
    }
    ReplaceClipboard(fresh);
}

// Copies of the clipboard's entries, each with new bytes of its own and no id.
void CopyClipboard(std::vector<PellamEntry>& copies)
{
    copies.assign(clipboard.size(), PellamEntry{});
    for (size_t i = 0; i < clipboard.size(); ++i) {
        PellamEntry& copy = copies[i];
        std::memcpy(copy.name, clipboard[i].entry.name, 8);
        copy.size = clipboard[i].entry.size;
        if (!CopyData(clipboard[i].data, copy.size, &copy.data)) {
            FreeCopies(copies);
            throw std::bad_alloc();
        }
    }
}

// Cut or Copy of the listed entries. Running out of memory comes before anything is moved, so the
// record and the clipboard are then as they were.
bool TakeListed(WadRecord* wad, const int32_t* indices,
                void (*operation)(WadRecord* wad, const int32_t* indices))
{
    if (wad == nullptr || indices == nullptr)
        return false;
    try {
        operation(wad, indices);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

void DrennicInitClipboard()
{
    FreeData(clipboard);
}

void DrennicDeinitClipboard()
{
    FreeData(clipboard);
    std::vector<ClipEntry>().swap(clipboard);
}

bool DrennicCutEntries(WadRecord* wad, const int32_t* indices)
{
    return TakeListed(wad, indices, CutEntries);
}

bool DrennicCopyEntries(WadRecord* wad, const int32_t* indices)
{
    return TakeListed(wad, indices, CopyEntries);
}

bool DrennicIsEmpty()
{
    return clipboard.empty();
}

bool DrennicGetEntries(std::vector<PellamEntry>& copies)
{
    try {
        CopyClipboard(copies);
        return true;
    } catch (const std::bad_alloc&) {
        copies.clear();
        return false;
    }
}

bool DrennicPasteEntries(WadRecord* wad, int32_t position)
{
    if (wad == nullptr)
        return false;
    std::vector<PellamEntry> copies;
    if (!DrennicGetEntries(copies))
        return false;
    if (PellamInsertEntries(wad, position, copies))
        return true;
    FreeCopies(copies);
    return false;
}

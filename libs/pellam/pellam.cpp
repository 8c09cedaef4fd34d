#include "pellam.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Given to a name that validation leaves empty: an entry always has a visible, findable name.
const char kEmptyNameStandIn[] = "UNNAMED";

// The 8 name bytes of a text: its characters up to the first NUL (at most 8), NUL-padded.
void PadName(char (&out)[8], const char* text)
{
    size_t length = 0;
    while (length < 8 && text[length] != '\0')
        ++length;
    std::memset(out, 0, 8);
    std::memcpy(out, text, length);
}

// Room in every array of the record for count more entries, grown geometrically as insert
// would, before anything is changed. Throws std::bad_alloc; needs no memory when the record has
// held that many entries since it was last emptied, since the arrays never give back room.
template <typename T>
void MakeRoom(std::vector<T>& array, size_t count)
{
    const size_t needed = array.size() + count;
    if (needed > array.capacity())
        array.reserve(std::max({size_t{16}, array.capacity() * 2, needed}));
}

void MakeRoomInRecord(WadRecord* wad, size_t count)
{
    MakeRoom(wad->entries, count);
    MakeRoom(wad->lumpData, count);
    MakeRoom(wad->entryIds, count);
}

// The record's arrays at count entries, shrunk or grown within the room made for them.
void ResizeRecord(WadRecord* wad, int32_t count)
{
    wad->entries.resize(static_cast<size_t>(count));
    wad->lumpData.resize(static_cast<size_t>(count));
    wad->entryIds.resize(static_cast<size_t>(count));
    wad->numEntries = count;
}

// Entry to takes the place of entry from; the buffer goes with it.
void MoveEntry(WadRecord* wad, int32_t from, int32_t to)
{
    wad->entries[to] = wad->entries[from];
    wad->lumpData[to] = wad->lumpData[from];
    wad->entryIds[to] = wad->entryIds[from];
}

// Puts entries[k] at finalIndex(k), strictly ascending, in one pass from the back: each entry
// behind the first put index moves once. The arrays have room for them all already.
template <typename FinalIndex>
void PutInPlace(WadRecord* wad, std::vector<PellamEntry>& entries, FinalIndex finalIndex)
{
    const int32_t count = static_cast<int32_t>(entries.size());
    for (PellamEntry& entry : entries)
        if (entry.id == 0)
            entry.id = NewEntryId(wad);  // in directory order
    int32_t from = wad->numEntries - 1;
    ResizeRecord(wad, wad->numEntries + count);
    for (int32_t k = count - 1, to = wad->numEntries - 1; k >= 0; --to) {
        if (finalIndex(k) != to) {
            MoveEntry(wad, from--, to);
            continue;
        }
        PellamEntry& entry = entries[static_cast<size_t>(k--)];
        WadDirEntry& dir = wad->entries[to];
        dir.filePos = 0;
        dir.size = entry.size;
        std::memcpy(dir.name, entry.name, 8);
        wad->lumpData[to] = entry.data;
        wad->entryIds[to] = entry.id;
        entry.data = nullptr;  // the record's now
    }
}

// Whether count more entries keep the count an int32_t.
bool RoomForCount(const WadRecord* wad, size_t count)
{
    return count <= static_cast<size_t>(INT32_MAX - wad->numEntries);
}

bool IsValidIndex(const WadRecord* wad, int32_t index)
{
    return wad != nullptr && index >= 0 && index < wad->numEntries;
}

char HexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 15];
}

// Bytes shown as themselves in the character column. '&' is left out: the dump area is a static
// control, which would take it as a mnemonic prefix and shift the rest of the line.
char ShownChar(uint8_t byte)
{
    return byte >= 0x20 && byte < 0x7F && byte != '&' ? static_cast<char>(byte) : '.';
}

// One dump line: "OOOOOOOO  HH HH HH HH HH HH HH HH  HH HH HH HH HH HH HH HH  cccccccccccccccc",
// 76 columns for a full line; a short last line keeps the character column in place.
constexpr size_t kHexColumn = 10;
constexpr size_t kCharColumn = 60;
constexpr size_t kLineWidth = kCharColumn + 16;

void AppendDumpLine(std::string& text, uint32_t offset, const uint8_t* bytes, size_t count)
{
    char line[kLineWidth];
    std::memset(line, ' ', sizeof line);
    for (int shift = 28, column = 0; shift >= 0; shift -= 4, ++column)
        line[column] = HexDigit(offset >> shift);
    for (size_t i = 0; i < count; ++i) {
        size_t column = kHexColumn + i * 3 + (i >= 8 ? 1 : 0);
        line[column] = HexDigit(bytes[i] >> 4);
        line[column + 1] = HexDigit(bytes[i]);
        line[kCharColumn + i] = ShownChar(bytes[i]);
    }
    text.append(line, kCharColumn + count);
}

}  // namespace

bool PellamAllocWad(WadRecord* wad)
{
    if (wad == nullptr)
        return false;
    PellamDeallocWad(wad);
    wad->headerWord = 12;  // an empty WAD's directory stands right behind the header
    return true;
}

void PellamDeallocWad(WadRecord* wad)
{
    if (wad == nullptr)
        return;
    for (uint8_t* data : wad->lumpData)
        std::free(data);
    std::vector<uint8_t*>().swap(wad->lumpData);
    std::vector<WadDirEntry>().swap(wad->entries);
    std::vector<uint32_t>().swap(wad->entryIds);
    std::memcpy(wad->type, "PWAD", 4);
    wad->numEntries = 0;
    wad->headerWord = 0;
}

void PellamValidateEntryName(char* name)
{
    if (name == nullptr)
        return;
    // The buffer holds 9 bytes: a text without a terminator among them is cut there.
    char valid[8] = {};
    size_t length = 0;
    for (size_t i = 0; i < 9 && name[i] != '\0' && length < 8; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c > ' ' && c < 0x7F)
            valid[length++] = static_cast<char>(c);
    }
    if (length == 0)
        std::memcpy(valid, kEmptyNameStandIn, sizeof kEmptyNameStandIn - 1);
    std::memcpy(name, valid, 8);
    name[8] = '\0';
}

int32_t PellamGetEntryIndex(const WadRecord* wad, const char* name)
{
    if (wad == nullptr || name == nullptr)
        return -1;
    if (std::find(name, name + 9, '\0') == name + 9)
        return -1;  // longer than any entry name
    char wanted[8];
    PadName(wanted, name);
    // The last entry of a name wins, as in the game; bytes behind an entry name's NUL don't count.
    for (int32_t i = wad->numEntries - 1; i >= 0; --i) {
        char stored[8];
        PadName(stored, wad->entries[i].name);
        if (std::memcmp(stored, wanted, 8) == 0)
            return i;
    }
    return -1;
}

int32_t PellamFindEntryById(const WadRecord* wad, uint32_t id, int32_t hint)
{
    if (wad == nullptr || id == 0)
        return -1;
    const uint32_t* ids = wad->entryIds.data();
    const int32_t count =
        std::min(wad->numEntries, static_cast<int32_t>(wad->entryIds.size()));
    if (count <= 0)
        return -1;
    hint = std::clamp(hint, 0, count - 1);
    // Outwards from the hint, since inserts and deletes move an entry by a few places at a time.
    for (int32_t below = hint, above = hint + 1; below >= 0 || above < count; --below, ++above) {
        if (below >= 0 && ids[below] == id)
            return below;
        if (above < count && ids[above] == id)
            return above;
    }
    return -1;
}

bool PellamInsertEntry(WadRecord* wad, int32_t index, const char* name)
{
    if (name == nullptr)
        return false;
    PellamEntry empty = {};
    PadName(empty.name, name);
    try {
        std::vector<PellamEntry> entry(1, empty);
        return PellamInsertEntries(wad, index, entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void PellamDeleteEntry(WadRecord* wad, int32_t index)
{
    if (!IsValidIndex(wad, index))
        return;
    std::free(wad->lumpData[index]);
    wad->lumpData.erase(wad->lumpData.begin() + index);
    wad->entries.erase(wad->entries.begin() + index);
    wad->entryIds.erase(wad->entryIds.begin() + index);
    --wad->numEntries;
}

void PellamDeleteEntries(WadRecord* wad, const int32_t* indices)
{
    if (wad == nullptr || indices == nullptr)
        return;
    const int32_t* next = indices;
    int32_t kept = 0;
    for (int32_t i = 0; i < wad->numEntries; ++i) {
        // Negative, repeated and out-of-order indices are behind i by now and pass by unused.
        while (*next != -1 && *next < i)
            ++next;
        if (*next == i) {
            std::free(wad->lumpData[i]);
            ++next;
            continue;
        }
        MoveEntry(wad, i, kept++);
    }
    ResizeRecord(wad, kept);
}

bool PellamReplaceEntry(WadRecord* wad, int32_t index, const char* name, const uint8_t* data,
                        int32_t size)
{
    if (name == nullptr || !PellamReplaceEntryBytes(wad, index, data, size))
        return false;
    // All 8 bytes as given, so that an import keeps the name exactly as the file stored it.
    return PellamRenameEntry(wad, index, name);
}

bool PellamReplaceEntryBytes(WadRecord* wad, int32_t index, const uint8_t* data, int32_t size)
{
    if (!IsValidIndex(wad, index) || size < 0 || (size > 0 && data == nullptr))
        return false;
    uint8_t* copy = nullptr;
    if (size > 0) {
        copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        if (copy == nullptr)
            return false;
        std::memcpy(copy, data, static_cast<size_t>(size));
    }
    PellamSwapEntryData(wad, index, &copy, &size);
    std::free(copy);  // the old bytes
    return true;
}

bool PellamRenameEntry(WadRecord* wad, int32_t index, const char* name)
{
    if (!IsValidIndex(wad, index) || name == nullptr)
        return false;
    std::memcpy(wad->entries[index].name, name, 8);
    return true;
}

bool PellamSwapEntryData(WadRecord* wad, int32_t index, uint8_t** data, int32_t* size)
{
    if (!IsValidIndex(wad, index) || data == nullptr || size == nullptr || *size < 0 ||
        (*size > 0 && *data == nullptr))
        return false;
    std::swap(wad->lumpData[index], *data);
    std::swap(wad->entries[index].size, *size);
    return true;
}

bool PellamTakeEntries(WadRecord* wad, const std::vector<int32_t>& indices,
                       std::vector<PellamEntry>& taken)
{
    if (wad == nullptr)
        return false;
    for (size_t k = 0; k < indices.size(); ++k)
        if (indices[k] < (k == 0 ? 0 : indices[k - 1] + 1) || indices[k] >= wad->numEntries)
            return false;
    try {
        taken.resize(indices.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (indices.empty())
        return true;
    // The entries before the first one taken stay where they are.
    int32_t kept = indices[0];
    size_t k = 0;
    for (int32_t i = indices[0]; i < wad->numEntries; ++i) {
        if (k < indices.size() && indices[k] == i) {
            PellamEntry& entry = taken[k++];
            std::memcpy(entry.name, wad->entries[i].name, 8);
            entry.size = wad->entries[i].size;
            entry.data = wad->lumpData[i];
            entry.id = wad->entryIds[i];
            continue;
        }
        MoveEntry(wad, i, kept++);
    }
    ResizeRecord(wad, kept);
    return true;
}

bool PellamPutEntries(WadRecord* wad, const std::vector<int32_t>& indices,
                      std::vector<PellamEntry>& entries)
{
    if (wad == nullptr || indices.size() != entries.size() || !RoomForCount(wad, entries.size()))
        return false;
    const int32_t count = wad->numEntries + static_cast<int32_t>(entries.size());
    for (size_t k = 0; k < indices.size(); ++k)
        if (indices[k] < (k == 0 ? 0 : indices[k - 1] + 1) || indices[k] >= count)
            return false;
    try {
        MakeRoomInRecord(wad, entries.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    PutInPlace(wad, entries, [&indices](int32_t k) { return indices[static_cast<size_t>(k)]; });
    return true;
}

bool PellamInsertEntries(WadRecord* wad, int32_t index, std::vector<PellamEntry>& entries)
{
    if (wad == nullptr || !RoomForCount(wad, entries.size()))
        return false;
    for (const PellamEntry& entry : entries)
        if (entry.size < 0 || (entry.size > 0 && entry.data == nullptr))
            return false;
    try {
        MakeRoomInRecord(wad, entries.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t first = std::clamp(index, 0, wad->numEntries);
    PutInPlace(wad, entries, [first](int32_t k) { return first + k; });
    return true;
}

void PellamGetHexEntry(std::string& text, int32_t index, const WadRecord* wad, int32_t maxLines)
{
    text.clear();
    if (!IsValidIndex(wad, index) || maxLines <= 0)
        return;
    const int32_t size = wad->entries[index].size;
    const uint8_t* data = wad->lumpData[index];
    if (size <= 0 || data == nullptr)
        return;
    // Only the lines asked for are made, so a huge entry costs no more than a small one.
    const uint32_t lineCount =
        std::min(static_cast<uint32_t>(maxLines), (static_cast<uint32_t>(size) + 15) / 16);
    try {
        text.reserve(lineCount * (kLineWidth + 2));
        for (uint32_t line = 0; line < lineCount; ++line) {
            if (line > 0)
                text.append("\r\n", 2);
            uint32_t offset = line * 16;
            AppendDumpLine(text, offset, data + offset,
                           std::min<size_t>(16, static_cast<uint32_t>(size) - offset));
        }
    } catch (const std::bad_alloc&) {
        text.clear();
    }
}

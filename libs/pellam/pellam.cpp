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

// Grows an array geometrically, as insert would, but before anything is changed.
template <typename T>
void MakeRoomForOne(std::vector<T>& array)
{
    if (array.size() == array.capacity())
        array.reserve(std::max<size_t>(16, array.capacity() * 2));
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

void PellamInsertEntry(WadRecord* wad, int32_t index, const char* name)
{
    if (wad == nullptr || name == nullptr || wad->numEntries == INT32_MAX)
        return;
    WadDirEntry entry = {};
    PadName(entry.name, name);
    index = std::clamp(index, 0, wad->numEntries);
    try {
        // Room in both arrays first, so that running out of memory leaves the record as it was.
        MakeRoomForOne(wad->entries);
        MakeRoomForOne(wad->lumpData);
    } catch (const std::bad_alloc&) {
        return;
    }
    wad->entries.insert(wad->entries.begin() + index, entry);
    wad->lumpData.insert(wad->lumpData.begin() + index, nullptr);
    ++wad->numEntries;
}

void PellamDeleteEntry(WadRecord* wad, int32_t index)
{
    if (!IsValidIndex(wad, index))
        return;
    std::free(wad->lumpData[index]);
    wad->lumpData.erase(wad->lumpData.begin() + index);
    wad->entries.erase(wad->entries.begin() + index);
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
        wad->entries[kept] = wad->entries[i];
        wad->lumpData[kept] = wad->lumpData[i];
        ++kept;
    }
    wad->entries.resize(static_cast<size_t>(kept));
    wad->lumpData.resize(static_cast<size_t>(kept));
    wad->numEntries = kept;
}

void PellamReplaceEntry(WadRecord* wad, int32_t index, const char* name, const uint8_t* data,
                        int32_t size)
{
    if (!IsValidIndex(wad, index) || name == nullptr || size < 0 || (size > 0 && data == nullptr))
        return;
    uint8_t* copy = nullptr;
    if (size > 0) {
        copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        if (copy == nullptr)
            return;
        std::memcpy(copy, data, static_cast<size_t>(size));
    }
    std::free(wad->lumpData[index]);
    wad->lumpData[index] = copy;
    WadDirEntry& entry = wad->entries[index];
    // All 8 bytes as given, so that an import keeps the name exactly as the file stored it.
    std::memcpy(entry.name, name, 8);
    entry.size = size;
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

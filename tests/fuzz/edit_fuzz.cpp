// libFuzzer target: a WAD file followed by a script of directory operations. The WAD is loaded
// (an empty PWAD stands in when it does not load), the operations go through pellam and drennic
// with the record checked after each, and the result must save and come back unchanged from a
// reload.
//
// Input layout: the WAD's bytes, then count records of 16 bytes, then one byte with count (at
// most kMaxOperations; fewer when the input is too short). A record:
//   byte 0      operation: insert, delete, replace, cut, copy, paste (value % 6)
//   bytes 1-2   index, as raw % (entries + 4) - 2: from -2 to one past the end
//   bytes 3-4   replace: size, as raw % 1025 - 1 (-1, which is refused, to 1023)
//   bytes 5-6   cut/copy: bit k lists entry index + k (k < 14); bit 14 repeats the last listed,
//               bit 15 lists -2 first
//   byte 7      replace: the byte its data is filled with
//   bytes 8-15  insert/replace: the name's 8 bytes
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "drennic.h"
#include "fosker.h"
#include "fuzz_checks.h"
#include "pellam.h"

using fuzzcheck::Check;

namespace {

constexpr size_t kOperationSize = 16;
constexpr size_t kMaxOperations = 32;
enum Operation { kInsert, kDelete, kReplace, kCut, kCopy, kPaste, kOperationCount };

uint16_t U16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

int32_t IndexFrom(const uint8_t* bytes, int32_t entries)
{
    return static_cast<int32_t>(U16(bytes) % (uint32_t(entries) + 4)) - 2;
}

// The index list of a cut or copy, ended by -1: ascending, with the repeats and the entries out
// of range the record bits ask for.
std::vector<int32_t> IndexList(const uint8_t* record, int32_t entries)
{
    const int32_t first = IndexFrom(record + 1, entries);
    const uint16_t bits = U16(record + 5);
    std::vector<int32_t> list;
    if (bits & 0x8000)
        list.push_back(-2);
    for (int32_t k = 0; k < 14; ++k)
        if ((bits >> k & 1) != 0 && first + k != -1)
            list.push_back(first + k);
    if ((bits & 0x4000) != 0 && !list.empty())
        list.push_back(list.back());
    list.push_back(-1);
    return list;
}

// How many different entries of the record a list names.
int32_t ValidCount(const std::vector<int32_t>& list, int32_t entries)
{
    std::vector<int32_t> valid;
    for (int32_t index : list)
        if (index >= 0 && index < entries)
            valid.push_back(index);
    return static_cast<int32_t>(std::unique(valid.begin(), valid.end()) - valid.begin());
}

// Applies one operation record and checks its effect on the count and on the entry it touched.
void Apply(WadRecord& wad, const uint8_t* record, int32_t& clipboardCount)
{
    const int32_t before = wad.numEntries;
    const int32_t index = IndexFrom(record + 1, before);
    const bool inRange = index >= 0 && index < before;
    char name[9] = {};
    std::memcpy(name, record + 8, 8);
    switch (record[0] % kOperationCount) {
    case kInsert: {
        PellamInsertEntry(&wad, index, name);
        Check(wad.numEntries == before + 1, "count after an insert");
        const WadDirEntry& entry = wad.entries[std::clamp(index, 0, before)];
        Check(entry.size == 0 && std::strncmp(entry.name, name, 8) == 0, "inserted entry");
        break;
    }
    case kDelete:
        PellamDeleteEntry(&wad, index);
        Check(wad.numEntries == before - (inRange ? 1 : 0), "count after a delete");
        break;
    case kReplace: {
        const int32_t size = U16(record + 3) % 1025 - 1;
        const std::vector<uint8_t> data(static_cast<size_t>(std::max(size, 0)), record[7]);
        PellamReplaceEntry(&wad, index, name, data.data(), size);
        Check(wad.numEntries == before, "count after a replace");
        if (inRange && size >= 0) {
            const WadDirEntry& entry = wad.entries[index];
            Check(entry.size == size && std::memcmp(entry.name, name, 8) == 0, "replaced entry");
            Check(size == 0 || std::memcmp(wad.lumpData[index], data.data(), data.size()) == 0,
                  "replaced bytes");
        }
        break;
    }
    case kCut:
    case kCopy: {
        const std::vector<int32_t> list = IndexList(record, before);
        const int32_t listed = ValidCount(list, before);
        const bool cut = record[0] % kOperationCount == kCut;
        if (cut)
            DrennicCutEntries(&wad, list.data());
        else
            DrennicCopyEntries(&wad, list.data());
        Check(wad.numEntries == before - (cut ? listed : 0), "count after a cut or copy");
        clipboardCount = listed;
        Check(DrennicIsEmpty() == (clipboardCount == 0), "clipboard after a cut or copy");
        break;
    }
    case kPaste:
        DrennicPasteEntries(&wad, index);
        Check(wad.numEntries == before + clipboardCount, "count after a paste");
        break;
    }
    fuzzcheck::CheckRecord(wad);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzcheck::TempFile input("edit_input");
    static const fuzzcheck::TempFile saved("edited.wad");
    if (size == 0)
        return 0;
    const size_t operations =
        std::min<size_t>({data[size - 1], kMaxOperations, (size - 1) / kOperationSize});
    const size_t wadSize = size - 1 - operations * kOperationSize;
    fuzzcheck::WriteWholeFile(input.path, data, wadSize);

    WadRecord wad;
    PellamDeallocWad(&wad);
    if (!FoskerLoadWadFile(input.path.c_str(), &wad))
        Check(PellamAllocWad(&wad), "new WAD");
    DrennicInitClipboard();
    int32_t clipboardCount = 0;
    for (size_t i = 0; i < operations; ++i)
        Apply(wad, data + wadSize + i * kOperationSize, clipboardCount);
    fuzzcheck::CheckRoundTrip(wad, saved.path);
    DrennicDeinitClipboard();
    PellamDeallocWad(&wad);
    return 0;
}

#include "fosker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>

#include "pellam.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
// The two Windows calls the libraries need, declared here so that no Windows header comes in.
extern "C" __declspec(dllimport) int __stdcall MoveFileExA(const char* existingName,
                                                           const char* newName,
                                                           unsigned long flags);
extern "C" __declspec(dllimport) unsigned long __stdcall GetFileAttributesA(const char* name);
#else
#include <unistd.h>

#include <filesystem>
#endif

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kDirEntrySize = 16;
constexpr size_t kDirChunkEntries = 4096;   // directory entries decoded at a time
// Runs of small lumps are read into a block of this size, and lumps are written through one.
constexpr size_t kBlockSize = 1 << 20;
// Bytes between two lumps that a run reads through rather than end there.
constexpr int64_t kRunGap = 4096;
constexpr int64_t kMaxFileOffset = INT32_MAX;  // the game reads WAD offsets as signed 32-bit
// The most that the lumps of a WAD can add up to: the directory behind them must start at an
// offset the game can read.
constexpr int64_t kMaxLumpBytes = kMaxFileOffset - int64_t{kHeaderSize};

// A stream for reading that closes itself. Unbuffered: every read is of a whole block or lump.
struct InputFile {
    std::FILE* stream;
    explicit InputFile(const char* path) : stream(std::fopen(path, "rb"))
    {
        if (stream != nullptr)
            std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    ~InputFile()
    {
        if (stream != nullptr)
            std::fclose(stream);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
};

bool SeekTo(std::FILE* stream, int64_t position, int origin = SEEK_SET)
{
#ifdef _WIN32
    return _fseeki64(stream, position, origin) == 0;
#else
    static_assert(sizeof(long) >= 8, "std::fseek must reach past 2 GB");
    return std::fseek(stream, static_cast<long>(position), origin) == 0;
#endif
}

// The stream's size in bytes, with the stream left at its start; negative when unknown.
int64_t StreamSize(std::FILE* stream)
{
    if (!SeekTo(stream, 0, SEEK_END))
        return -1;
#ifdef _WIN32
    int64_t size = _ftelli64(stream);
#else
    int64_t size = std::ftell(stream);
#endif
    return SeekTo(stream, 0) ? size : -1;
}

bool ReadExactly(std::FILE* stream, void* buffer, size_t count)
{
    return std::fread(buffer, 1, count, stream) == count;
}

bool WriteExactly(std::FILE* stream, const void* buffer, size_t count)
{
    return std::fwrite(buffer, 1, count, stream) == count;
}

uint32_t GetU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool IsWadTag(const uint8_t* bytes)
{
    uint32_t tag = WadTypeValue(reinterpret_cast<const char*>(bytes));
    return tag == WadTypeValue("IWAD") || tag == WadTypeValue("PWAD");
}

// The sizes of the entries added up; none is negative.
int64_t LumpBytes(const std::vector<WadDirEntry>& entries)
{
    int64_t total = 0;
    for (const WadDirEntry& entry : entries)
        total += entry.size;
    return total;
}

// Reads count bytes at position.
bool ReadAt(std::FILE* stream, int64_t position, uint8_t* out, size_t count)
{
    return SeekTo(stream, position) && ReadExactly(stream, out, count);
}

// Reads the count directory entries at dirOffset; each must describe bytes inside the file (a
// zero-size entry may point anywhere).
bool ReadDirectory(std::FILE* stream, uint32_t dirOffset, int32_t count, int64_t fileSize,
                   std::vector<WadDirEntry>& entries)
{
    entries.resize(static_cast<size_t>(count));
    std::vector<uint8_t> chunk(std::min<size_t>(static_cast<size_t>(count), kDirChunkEntries) *
                               kDirEntrySize);
    if (!SeekTo(stream, dirOffset))
        return false;
    for (size_t first = 0; first < entries.size(); first += kDirChunkEntries) {
        size_t inChunk = std::min(kDirChunkEntries, entries.size() - first);
        if (!ReadExactly(stream, chunk.data(), inChunk * kDirEntrySize))
            return false;
        for (size_t i = 0; i < inChunk; ++i) {
            const uint8_t* raw = chunk.data() + i * kDirEntrySize;
            WadDirEntry& entry = entries[first + i];
            entry.filePos = GetU32(raw);
            entry.size = static_cast<int32_t>(GetU32(raw + 4));
            std::memcpy(entry.name, raw + 8, 8);
            if (entry.size < 0 ||
                (entry.size > 0 && int64_t{entry.filePos} + entry.size > fileSize))
                return false;
        }
    }
    return true;
}

// Gives every non-empty entry a buffer of its own and fills it, visiting the lumps in file order
// so that the file is streamed once. Small lumps that lie close together are read as one run:
// one read brings the run's bytes into a block, and each lump's buffer is filled from it, so that
// a WAD of many small lumps costs a read per block rather than per lump. A lump as large as the
// block goes straight into its own buffer. Entries that share bytes (one start, or one inside
// another) each copy their own range.
bool ReadLumps(std::FILE* stream, int64_t fileSize, WadRecord* wad)
{
    const std::vector<WadDirEntry>& entries = wad->entries;
    std::vector<int32_t> order;
    order.reserve(entries.size());
    for (int32_t i = 0; i < wad->numEntries; ++i)
        if (entries[i].size > 0)
            order.push_back(i);
    auto inFileOrder = [&entries](int32_t a, int32_t b) {
        if (entries[a].filePos != entries[b].filePos)
            return entries[a].filePos < entries[b].filePos;
        return entries[a].size > entries[b].size;  // the longest of a shared start comes first
    };
    // Most directories list their lumps in file order already.
    if (!std::is_sorted(order.begin(), order.end(), inFileOrder))
        std::sort(order.begin(), order.end(), inFileOrder);
    auto startOf = [&entries](int32_t i) { return int64_t{entries[i].filePos}; };
    auto endOf = [&entries](int32_t i) { return entries[i].filePos + int64_t{entries[i].size}; };

    // A sixteenth of the file at most, so that the block adds little to a load's peak memory.
    std::vector<uint8_t> block(static_cast<size_t>(
        std::min<int64_t>(int64_t{kBlockSize}, std::max<int64_t>(fileSize / 16, 4096))));
    const int64_t blockSize = static_cast<int64_t>(block.size());
    int64_t blockStart = 0, blockEnd = 0;  // the file's bytes that the block holds
    for (size_t k = 0; k < order.size(); ++k) {
        const int32_t i = order[k];
        const size_t size = static_cast<size_t>(entries[i].size);
        uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size));
        if (buffer == nullptr)
            return false;
        wad->lumpData[i] = buffer;
        const int64_t start = startOf(i), end = endOf(i);
        if (start >= blockStart && end <= blockEnd) {
            std::memcpy(buffer, block.data() + (start - blockStart), size);
            continue;
        }
        if (end - start >= blockSize) {
            if (!ReadAt(stream, start, buffer, size))
                return false;
            continue;
        }
        // A new run from this lump on, as far as the lumps after it follow closely and fit.
        int64_t runEnd = end;
        for (size_t next = k + 1; next < order.size(); ++next) {
            const int32_t j = order[next];
            if (startOf(j) > runEnd + kRunGap || endOf(j) - start > blockSize)
                break;
            runEnd = std::max(runEnd, endOf(j));
        }
        if (!ReadAt(stream, start, block.data(), static_cast<size_t>(runEnd - start)))
            return false;
        blockStart = start;
        blockEnd = runEnd;
        std::memcpy(buffer, block.data(), size);
    }
    return true;
}

bool LoadWad(const char* path, WadRecord* wad)
{
    InputFile file(path);
    if (file.stream == nullptr)
        return false;
    const int64_t fileSize = StreamSize(file.stream);
    if (fileSize < int64_t{kHeaderSize})
        return false;
    uint8_t header[kHeaderSize];
    if (!ReadAt(file.stream, 0, header, kHeaderSize) || !IsWadTag(header))
        return false;
    const int32_t count = static_cast<int32_t>(GetU32(header + 4));
    const uint32_t dirOffset = GetU32(header + 8);
    // The directory must lie inside the file, which also bounds every allocation by its size.
    if (count < 0 || int64_t{dirOffset} + int64_t{count} * int64_t{kDirEntrySize} > fileSize)
        return false;
    if (!ReadDirectory(file.stream, dirOffset, count, fileSize, wad->entries))
        return false;
    // Entries may share bytes, and each gets its own copy: a small file could ask for gigabytes.
    // What could never be saved again is refused before any copy is made.
    if (LumpBytes(wad->entries) > kMaxLumpBytes)
        return false;
    wad->lumpData.assign(static_cast<size_t>(count), nullptr);
    wad->entryIds.resize(static_cast<size_t>(count));
    for (uint32_t& id : wad->entryIds)
        id = NewEntryId(wad);
    wad->numEntries = count;
    std::memcpy(wad->type, header, 4);
    wad->headerWord = dirOffset;
    return ReadLumps(file.stream, fileSize, wad);
}

// The directory's place in the saved file, or negative when the record is not one that can be
// written: a broken record, or lumps too large together for the format's offsets.
int64_t DirectoryOffset(const WadRecord* wad)
{
    if (wad->numEntries < 0 || wad->entries.size() != static_cast<size_t>(wad->numEntries) ||
        wad->lumpData.size() != wad->entries.size())
        return -1;
    for (int32_t i = 0; i < wad->numEntries; ++i) {
        int32_t size = wad->entries[i].size;
        if (size < 0 || (size > 0 && wad->lumpData[i] == nullptr))
            return -1;
    }
    const int64_t lumpBytes = LumpBytes(wad->entries);
    return lumpBytes <= kMaxLumpBytes ? int64_t{kHeaderSize} + lumpBytes : -1;
}

// Writes a stream through one block: small pieces are gathered in it and go out a block at a
// time, a piece as large as the block goes straight out.
class BlockWriter {
public:
    explicit BlockWriter(std::FILE* stream) : stream_(stream), block_(kBlockSize) {}

    bool Put(const void* bytes, size_t count)
    {
        if (count > block_.size() - fill_ && !Flush())
            return false;
        if (count >= block_.size())
            return WriteExactly(stream_, bytes, count);
        std::memcpy(block_.data() + fill_, bytes, count);
        fill_ += count;
        return true;
    }

    bool Flush()
    {
        const size_t count = fill_;
        fill_ = 0;
        return WriteExactly(stream_, block_.data(), count);
    }

private:
    std::FILE* stream_;
    std::vector<uint8_t> block_;
    size_t fill_ = 0;
};

bool WriteWad(std::FILE* stream, const WadRecord* wad, uint32_t dirOffset)
{
    BlockWriter writer(stream);
    uint8_t header[kHeaderSize];
    std::memcpy(header, wad->type, 4);
    PutU32(header + 4, static_cast<uint32_t>(wad->numEntries));
    PutU32(header + 8, dirOffset);
    if (!writer.Put(header, kHeaderSize))
        return false;
    for (int32_t i = 0; i < wad->numEntries; ++i) {
        int32_t size = wad->entries[i].size;
        if (size > 0 && !writer.Put(wad->lumpData[i], static_cast<size_t>(size)))
            return false;
    }
    uint32_t position = kHeaderSize;
    for (const WadDirEntry& entry : wad->entries) {
        uint8_t raw[kDirEntrySize];
        PutU32(raw, position);
        PutU32(raw + 4, static_cast<uint32_t>(entry.size));
        std::memcpy(raw + 8, entry.name, 8);
        if (!writer.Put(raw, kDirEntrySize))
            return false;
        position += static_cast<uint32_t>(entry.size);
    }
    return writer.Flush();
}

// A read-only target is not replaced, though the folder would allow it.
#ifdef _WIN32
bool ReplaceFile(const std::string& from, const char* to)
{
    const unsigned long kInvalidAttributes = 0xFFFFFFFF, kReadOnly = 0x1;
    const unsigned long kReplaceExisting = 0x1, kWriteThrough = 0x8;
    const unsigned long attributes = GetFileAttributesA(to);
    if (attributes != kInvalidAttributes && (attributes & kReadOnly) != 0)
        return false;
    return MoveFileExA(from.c_str(), to, kReplaceExisting | kWriteThrough) != 0;
}
#else
bool ReplaceFile(const std::string& from, const char* to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::file_status target = fs::status(to, error);
    if (fs::exists(target)) {
        const fs::perms writable = fs::perms::owner_write | fs::perms::group_write |
                                   fs::perms::others_write;
        if ((target.permissions() & writable) == fs::perms::none)
            return false;
        fs::permissions(from, target.permissions(), error);  // the file keeps its mode
    }
    return std::rename(from.c_str(), to) == 0;
}
#endif

// The temporary file of a save stands in the target's folder under a name of its own: '~' and
// random letters and digits, as long as the target's name but 2 to 8 characters, so that its path
// is no longer than the target's whenever the target's name has 2 characters or more. Characters,
// not bytes: a name in UTF-8 has fewer of them than bytes, and Windows measures a path in them.
constexpr size_t kMinTemporaryName = 2;
constexpr size_t kMaxTemporaryName = 8;
constexpr uint64_t kTemporaryNameTries = 100;
const char kTemporaryNameDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";  // one case: Windows
constexpr uint64_t kTemporaryNameBase = sizeof kTemporaryNameDigits - 1;

// Where the file name of path begins, behind its folder.
size_t NameStart(const std::string& path)
{
#ifdef _WIN32
    const size_t separator = path.find_last_of("\\/:");
#else
    const size_t separator = path.find_last_of('/');
#endif
    return separator == std::string::npos ? 0 : separator + 1;
}

uint64_t RandomNumber()
{
    std::random_device device;
    const uint64_t random = uint64_t{device()} << 32 | device();
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return random ^ static_cast<uint64_t>(now);
}

// Creates a new file for writing; whatever already has that name (a file, a directory, a symbolic
// link, dangling or not) is never opened. On nullptr errno says why.
#ifdef _WIN32
std::FILE* CreateNewFile(const char* path)
{
    const int descriptor = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                 _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        return nullptr;
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        _close(descriptor);
        std::remove(path);
    }
    return stream;
}
#else
std::FILE* CreateNewFile(const char* path)
{
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        close(descriptor);
        std::remove(path);
    }
    return stream;
}
#endif

// Whether a failed exclusive create means that something has the name (so another name may do).
bool NameTaken(int error)
{
#ifdef _WIN32
    return error == EEXIST || error == EACCES;  // a file of that name being deleted gives EACCES
#else
    return error == EEXIST;
#endif
}

// Creates the temporary file beside target: the candidate names are visited from a random one on,
// so that every name is tried when there are fewer than kTemporaryNameTries of them.
std::FILE* CreateTemporaryBeside(const char* target, std::string& temporary)
{
    const std::string path(target);
    const size_t nameStart = NameStart(path);
    // Every byte but UTF-8's continuation bytes starts a character.
    const size_t characters = static_cast<size_t>(
        std::count_if(path.begin() + static_cast<std::ptrdiff_t>(nameStart), path.end(),
                      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    const size_t length = std::clamp(characters, kMinTemporaryName, kMaxTemporaryName);
    uint64_t names = 1;
    for (size_t i = 1; i < length; ++i)
        names *= kTemporaryNameBase;
    const uint64_t first = RandomNumber() % names;
    temporary.assign(path, 0, nameStart);
    temporary.append(length, '~');
    for (uint64_t i = 0; i < std::min(names, kTemporaryNameTries); ++i) {
        uint64_t value = (first + i) % names;
        for (size_t at = temporary.size() - 1; at > nameStart; --at, value /= kTemporaryNameBase)
            temporary[at] = kTemporaryNameDigits[value % kTemporaryNameBase];
        std::FILE* stream = CreateNewFile(temporary.c_str());
        if (stream != nullptr || !NameTaken(errno))
            return stream;
    }
    return nullptr;
}

// Writes a new file beside path through write(stream), checks every step, and only then puts it
// in place of path; on any failure the temporary file goes and path is untouched.
template <typename Writer>
bool WriteReplacing(const char* path, Writer write)
{
    std::string temporary;
    std::FILE* stream = CreateTemporaryBeside(path, temporary);
    if (stream == nullptr)
        return false;
    std::setvbuf(stream, nullptr, _IONBF, 0);  // the writers write whole blocks
    bool written = false;
    try {
        written = write(stream);
    } catch (const std::exception&) {
    }
    written = written && std::fflush(stream) == 0 && !std::ferror(stream);
    written = std::fclose(stream) == 0 && written;
    if (written && ReplaceFile(temporary, path))
        return true;
    std::remove(temporary.c_str());
    return false;
}

}  // namespace

bool FoskerLoadWadFile(const char* path, WadRecord* wad)
{
    if (wad == nullptr)
        return false;
    PellamDeallocWad(wad);
    if (path == nullptr)
        return false;
    try {
        if (LoadWad(path, wad))
            return true;
    } catch (const std::bad_alloc&) {
    }
    PellamDeallocWad(wad);
    return false;
}

bool FoskerSaveWadFile(const char* path, const WadRecord* wad)
{
    if (path == nullptr || wad == nullptr)
        return false;
    const int64_t dirOffset = DirectoryOffset(wad);
    if (dirOffset < 0)
        return false;
    try {
        return WriteReplacing(path, [wad, dirOffset](std::FILE* stream) {
            return WriteWad(stream, wad, static_cast<uint32_t>(dirOffset));
        });
    } catch (const std::exception&) {  // no memory, or no source of random names
        return false;
    }
}

bool FoskerLoadLump(uint8_t** dataOut, int32_t* sizeOut, const char* path)
{
    if (dataOut == nullptr || sizeOut == nullptr)
        return false;
    *dataOut = nullptr;
    *sizeOut = 0;
    if (path == nullptr)
        return false;
    InputFile file(path);
    if (file.stream == nullptr)
        return false;
    const int64_t size = StreamSize(file.stream);
    if (size < 0 || size > kMaxLumpBytes)  // could never be saved in a WAD
        return false;
    // A new buffer even for an empty file, so that success always hands one over.
    uint8_t* data = static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (data == nullptr)
        return false;
    if (!ReadExactly(file.stream, data, static_cast<size_t>(size))) {
        std::free(data);
        return false;
    }
    *dataOut = data;
    *sizeOut = static_cast<int32_t>(size);
    return true;
}

bool FoskerSaveLump(const uint8_t* data, int32_t size, const char* path)
{
    if (path == nullptr || size < 0 || (size > 0 && data == nullptr))
        return false;
    try {
        return WriteReplacing(path, [data, size](std::FILE* stream) {
            return size == 0 || WriteExactly(stream, data, static_cast<size_t>(size));
        });
    } catch (const std::exception&) {
        return false;
    }
}

bool FoskerLumpFits(const WadRecord* wad, int32_t index, int64_t size)
{
    if (wad == nullptr || size < 0 || wad->entries.size() != static_cast<size_t>(wad->numEntries))
        return false;
    int64_t others = LumpBytes(wad->entries);
    if (index >= 0 && index < wad->numEntries)
        others -= wad->entries[index].size;
    return size <= kMaxLumpBytes - others;
}

/*
 * Reads a palette of 256 colours from JASC-PAL text, GIMP palette text or 768 raw bytes, and
 * writes one as JASC-PAL text or raw bytes. Reading splits the file into lines, picks the format
 * by the first line and falls back on the size when neither signature is there. Both text readers
 * take their colours through the same line parser and fill a local palette, which reaches the
 * caller only if the whole read succeeds.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr int kColours = 256;

// The file's lines without their line ends (LF or CRLF) and trailing blanks; a UTF-8 byte
// order mark in front is dropped.
std::vector<std::string> Lines(const uint8_t* bytes, size_t size)
{
    std::string text(reinterpret_cast<const char*>(bytes), size);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<std::string> lines;
    size_t start = 0;
    // A line end closes a line and opens none: "a\n" gives one line, and a last line without a
    // line end is still taken.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A whole number of at most 9 digits at text[at], behind blanks; at moves past it.
bool ReadNumber(const std::string& text, size_t& at, long* value)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    size_t digits = 0;
    *value = 0;
    // Nine digits fit a long of 32 bits. A tenth digit stops the loop and makes the test below
    // fail, so a longer number is refused and not split in two. A sign is no digit, so "-1" fails
    // as well.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9) {
        *value = *value * 10 + (text[at++] - '0');
        ++digits;
    }
    return digits > 0 && (at == text.size() || !(text[at] >= '0' && text[at] <= '9'));
}

// Three components 0-255 at the start of the line; what follows them must begin with a blank
// (GIMP names its colours there, some JASC writers put an alpha value).
bool ReadColour(const std::string& line, uint8_t* rgb)
{
    // at runs on from one number to the next. "255 0 10 Red" is taken; "256 0 0" and "255 0 10x"
    // are not. A refused line may leave rgb partly written.
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        long value = 0;
        if (!ReadNumber(line, at, &value) || value > 255)
            return false;
        rgb[i] = static_cast<uint8_t>(value);
    }
    return at == line.size() || IsBlank(line[at]);
}

LumpsResult TooFew(int count)
{
    return Refused("The palette has " + std::to_string(count) + " colours; 256 are needed.");
}

LumpsResult BadColour(int index)
{
    return Refused("Colour " + std::to_string(index) +
                   " of the palette is not three numbers from 0 to 255.");
}

// The third line must hold the count and nothing else; the second line is not checked. Colours
// start on the fourth, and here, unlike in a GIMP palette, a blank line among them is an error.
LumpsResult ReadJasc(const std::vector<std::string>& lines, LumpsPalette* palette)
{
    size_t at = 0;
    long count = 0;
    if (lines.size() < 3 || !ReadNumber(lines[2], at, &count) || at != lines[2].size())
        return Refused("The JASC-PAL file has no colour count on its third line.");
    // A larger count is accepted, and the colours after the first 256 are ignored.
    if (count < kColours)
        return TooFew(static_cast<int>(count));
    for (int i = 0; i < kColours; ++i) {
        // The count may promise more than the file holds: with 200 colour lines this stops at i =
        // 200 and reports 200 colours.
        if (3 + static_cast<size_t>(i) >= lines.size())
            return TooFew(i);
        if (!ReadColour(lines[3 + i], &(*palette)[3 * i]))
            return BadColour(i);
    }
    return {};
}

// Header lines (Name:, Columns:), comments and blank lines are skipped; every other line is a
// colour.
LumpsResult ReadGimp(const std::vector<std::string>& lines, LumpsPalette* palette)
{
    int count = 0;
    // Starts behind the signature line. count numbers the colours alone, so skipped lines neither
    // leave gaps in the palette nor shift the number in an error message.
    for (size_t i = 1; i < lines.size() && count < kColours; ++i) {
        const std::string& line = lines[i];
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#' || line.compare(0, 5, "Name:") == 0 ||
            line.compare(0, 8, "Columns:") == 0)
            continue;
        if (!ReadColour(line, &(*palette)[3 * count]))
            return BadColour(count);
        ++count;
    }
    return count < kColours ? TooFew(count) : LumpsResult();
}

}  // namespace

LumpsResult LumpsReadPaletteFile(const uint8_t* bytes, size_t size, LumpsPalette* palette)
try {
    LumpsPalette read{};
    LumpsResult result;
    // At most the first 1,048,576 bytes are split, which bounds the work on a large file that is
    // no palette.
    const std::vector<std::string> lines =
        bytes == nullptr ? std::vector<std::string>() : Lines(bytes, std::min<size_t>(size, 1 << 20));
    // The signatures come before the size, so a text palette that happens to be 768 bytes long is
    // still read as text.
    if (!lines.empty() && lines[0] == "JASC-PAL")
        result = ReadJasc(lines, &read);
    else if (!lines.empty() && lines[0] == "GIMP Palette")
        result = ReadGimp(lines, &read);
    else if (size == kLumpsPaletteSize)
        std::memcpy(read.data(), bytes, kLumpsPaletteSize);
    else
        return Refused("The file is no palette: not 768 bytes of colours, a JASC-PAL file or a "
                       "GIMP palette.");
    // After any failure the caller's palette keeps its old colours.
    if (result.status == LumpsStatus::ok)
        *palette = read;
    return result;
} catch (const std::bad_alloc&) {
    return OutOfMemory();
}

// An empty vector means that memory ran out.
std::vector<uint8_t> LumpsWriteJascPalette(const LumpsPalette& palette)
try {
    std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
    for (int i = 0; i < kColours; ++i) {
        // The longest line, "255 255 255" with its line end, takes 13 characters and the closing
        // zero.
        char line[16];
        std::snprintf(line, sizeof line, "%u %u %u\r\n", unsigned{palette[3 * i]},
                      unsigned{palette[3 * i + 1]}, unsigned{palette[3 * i + 2]});
        text += line;
    }
    return std::vector<uint8_t>(text.begin(), text.end());
} catch (const std::bad_alloc&) {
    return {};
}

// The reverse of the raw case in LumpsReadPaletteFile: the components in palette order, without a
// header. Here too an empty vector means a lack of memory.
std::vector<uint8_t> LumpsWriteRawPalette(const LumpsPalette& palette)
try {
    return std::vector<uint8_t>(palette.begin(), palette.end());
} catch (const std::bad_alloc&) {
    return {};
}

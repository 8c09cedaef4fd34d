// Text lumps: which entries are text, and their bytes to and from the edit text (UTF-16, CRLF).
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr size_t kTextProbeBytes = 512;  // what the content judgement reads of a lump

constexpr uint64_t kTextNames[] = {
    NameKey("DEHACKED"), NameKey("MAPINFO"),  NameKey("UMAPINFO"), NameKey("ZMAPINFO"),
    NameKey("EMAPINFO"), NameKey("SNDINFO"),  NameKey("SNDSEQ"),   NameKey("DECORATE"),
    NameKey("ZSCRIPT"),  NameKey("LANGUAGE"), NameKey("ANIMDEFS"), NameKey("GLDEFS"),
    NameKey("TEXTURES"), NameKey("KEYCONF"),  NameKey("LOADACS"),  NameKey("SCRIPTS"),
    NameKey("DECALDEF"), NameKey("FONTDEFS"), NameKey("TERRAIN"),  NameKey("SBARINFO"),
    NameKey("MENUDEF"),  NameKey("CVARINFO"), NameKey("LOCKDEFS"), NameKey("MUSINFO"),
    NameKey("REVERBS"),  NameKey("TEAMINFO"), NameKey("MODELDEF"), NameKey("VOXELDEF"),
    NameKey("TRNSLATE"), NameKey("GAMEINFO"), NameKey("X11R6RGB"), NameKey("DMXGUS"),
    NameKey("DMXGUSC"),  NameKey("EDFROOT"),  NameKey("ESNDINFO"), NameKey("ESNDSEQ"),
};

// A line break in a stream of characters: above every code point.
constexpr char32_t kLineBreak = 0x110000;

// The length (1-4) of the valid UTF-8 sequence at p, before end, and its code point; 0 when the
// bytes there are none (a stray continuation byte, an overlong form, a surrogate, a code point
// above U+10FFFF, a sequence cut short).
int Utf8At(const uint8_t* p, const uint8_t* end, char32_t* codePoint)
{
    const uint8_t lead = *p;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    int length;
    char32_t value, smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, smallest = 0x10000;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (p[i] & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

bool IsValidUtf8(const uint8_t* bytes, const uint8_t* end)
{
    char32_t ignored;
    for (const uint8_t* p = bytes; p < end;) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = Utf8At(p, end, &ignored);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

// Code page 437 as DOS showed it, with the graphics characters of the control bytes; in text,
// tab stays a tab (CR and LF are line breaks and never looked up here).
constexpr char16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x0009, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The code page 437 byte of each character of the text table; 0 for none. CR and LF are line
// breaks, NUL is never written.
const std::array<uint8_t, 0x10000>& Cp437Bytes()
{
    static const std::array<uint8_t, 0x10000> bytes = [] {
        std::array<uint8_t, 0x10000> table{};
        for (int byte = 1; byte < 256; ++byte)
            if (byte != '\r' && byte != '\n')
                table[kCp437[byte]] = static_cast<uint8_t>(byte);
        return table;
    }();
    return bytes;
}

// A byte or unit that is the same character in the lump and in the edit text whatever the
// charset: printable ASCII and tab.
constexpr bool IsPlain(char32_t character)
{
    return (character >= 0x20 && character < 0x7F) || character == '\t';
}

// The bytes of a text lump read as characters, each line break of any style as one kLineBreak.
struct ByteReader {
    const uint8_t* at;
    const uint8_t* end;
    bool utf8;

    bool Next(char32_t* character)
    {
        if (at == end)
            return false;
        const uint8_t byte = *at;
        if (byte == '\r' || byte == '\n') {
            at += byte == '\r' && end - at > 1 && at[1] == '\n' ? 2 : 1;
            *character = kLineBreak;
        } else if (!utf8) {
            *character = kCp437[byte];
            ++at;
        } else {
            const int length = Utf8At(at, end, character);
            at += length;
            if (length == 0) {  // not after LumpsDetectTextFormat's check; never stuck
                *character = 0xFFFD;
                ++at;
            }
        }
        return true;
    }
};

// An edit text read as characters: a surrogate pair as its code point, a lone surrogate as
// itself, a CRLF, lone CR or lone LF as one kLineBreak.
struct UnitReader {
    const char16_t* at;
    const char16_t* end;

    bool Next(char32_t* character)
    {
        if (at == end)
            return false;
        const char16_t unit = *at++;
        if (unit == u'\r' || unit == u'\n') {
            if (unit == u'\r' && at != end && *at == u'\n')
                ++at;
            *character = kLineBreak;
        } else if (unit >= 0xD800 && unit <= 0xDBFF && at != end && *at >= 0xDC00 &&
                   *at <= 0xDFFF) {
            *character = 0x10000 + ((unit - 0xD800u) << 10) + (*at++ - 0xDC00u);
        } else {
            *character = unit;
        }
        return true;
    }
};

struct LineBreakCounts {
    size_t crlf = 0, lf = 0, cr = 0;
};

struct Survey {
    LumpsTextFormat format;
    LineBreakCounts counts;
};

LineBreakCounts CountLineBreaks(const uint8_t* bytes, size_t size)
{
    LineBreakCounts counts;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n') {
            ++counts.lf;
        } else if (bytes[i] == '\r') {
            if (i + 1 < size && bytes[i + 1] == '\n') {
                ++counts.crlf;
                ++i;
            } else {
                ++counts.cr;
            }
        }
    }
    return counts;
}

bool IsByteOrderMark(const uint8_t* bytes, size_t size)
{
    return size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

bool SameFormat(const LumpsTextFormat& a, const LumpsTextFormat& b)
{
    return a.charset == b.charset && a.byteOrderMark == b.byteOrderMark &&
           a.lineBreak == b.lineBreak;
}

// The characters of the lump's bytes after their byte order mark, in the format found.
ByteReader ReaderOf(const uint8_t* bytes, size_t size, const LumpsTextFormat& format)
{
    const size_t skipped = format.byteOrderMark && IsByteOrderMark(bytes, size) ? 3 : 0;
    return {bytes + skipped, bytes + size, format.charset == LumpsCharset::utf8};
}

// Whether the edit text reads as the same characters and line breaks as the lump's bytes.
bool SameText(UnitReader text, ByteReader bytes)
{
    char32_t a, b;
    for (;;) {
        while (text.at != text.end && bytes.at != bytes.end && *text.at == *bytes.at &&
               IsPlain(*bytes.at))
            ++text.at, ++bytes.at;
        const bool moreText = text.Next(&a), moreBytes = bytes.Next(&b);
        if (moreText != moreBytes)
            return false;
        if (!moreText)
            return true;
        if (a != b)
            return false;
    }
}

void PutUtf16(char16_t*& out, char32_t character)
{
    if (character < 0x10000) {
        *out++ = static_cast<char16_t>(character);
    } else {
        character -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (character >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (character & 0x3FF));
    }
}

// Appends the character as UTF-8; false, with nothing appended, for one UTF-8 cannot hold.
bool AppendUtf8(std::vector<uint8_t>& bytes, char32_t character)
{
    if (character == 0 || (character >= 0xD800 && character <= 0xDFFF))
        return false;
    if (character < 0x80) {
        bytes.push_back(static_cast<uint8_t>(character));
    } else if (character < 0x800) {
        bytes.push_back(static_cast<uint8_t>(0xC0 | character >> 6));
        bytes.push_back(static_cast<uint8_t>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        bytes.push_back(static_cast<uint8_t>(0xE0 | character >> 12));
        bytes.push_back(static_cast<uint8_t>(0x80 | (character >> 6 & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (character & 0x3F)));
    } else {
        bytes.push_back(static_cast<uint8_t>(0xF0 | character >> 18));
        bytes.push_back(static_cast<uint8_t>(0x80 | (character >> 12 & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (character >> 6 & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (character & 0x3F)));
    }
    return true;
}

void AppendLineBreak(std::vector<uint8_t>& bytes, LumpsLineBreak style)
{
    if (style != LumpsLineBreak::lf)
        bytes.push_back('\r');
    if (style != LumpsLineBreak::cr)
        bytes.push_back('\n');
}

std::string Unwritable(size_t count, LumpsCharset charset)
{
    return std::to_string(count) + (count == 1 ? " character has" : " characters have") +
           " no form in " + (charset == LumpsCharset::utf8 ? "UTF-8" : "code page 437") +
           " and " + (count == 1 ? "was" : "were") + " written as ?";
}

// The format of the bytes, and the line breaks that decided its style.
Survey SurveyOf(const uint8_t* bytes, size_t size)
{
    Survey survey;
    if (bytes == nullptr || size == 0)
        return survey;
    LumpsTextFormat& format = survey.format;
    const bool mark = IsByteOrderMark(bytes, size);
    if (IsValidUtf8(bytes + (mark ? 3 : 0), bytes + size))
        format.byteOrderMark = mark;
    else
        format.charset = LumpsCharset::cp437;
    const LineBreakCounts& counts = survey.counts = CountLineBreaks(bytes, size);
    if (counts.lf > counts.crlf && counts.lf >= counts.cr)
        format.lineBreak = LumpsLineBreak::lf;
    else if (counts.cr > counts.crlf && counts.cr > counts.lf)
        format.lineBreak = LumpsLineBreak::cr;
    return survey;
}

}  // namespace

namespace lumps_internal {

bool IsTextName(uint64_t key)
{
    return std::find(std::begin(kTextNames), std::end(kTextNames), key) != std::end(kTextNames);
}

bool HasNoNul(const uint8_t* bytes, size_t size)
{
    return size == 0 || std::memchr(bytes, 0, size) == nullptr;
}

bool LooksLikeText(const uint8_t* bytes, size_t size)
{
    const size_t probe = std::min(size, kTextProbeBytes);
    size_t other = 0;
    for (size_t i = 0; i < probe;) {
        const uint8_t byte = bytes[i];
        if (byte == 0)
            return false;
        if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r') {
            ++i;
            continue;
        }
        // A sequence that the probe's end cuts still counts whole: the lump goes on.
        char32_t ignored;
        const int length = byte < 0x80 ? 0 : Utf8At(bytes + i, bytes + size, &ignored);
        if (length == 0 && ++other * 20 > probe)
            return false;  // more than 5% already
        i += std::max(length, 1);
    }
    return size > 0 && HasNoNul(bytes, size);
}

}  // namespace lumps_internal

LumpsTextFormat LumpsDetectTextFormat(const uint8_t* bytes, size_t size)
{
    return SurveyOf(bytes, size).format;
}

LumpsResult LumpsDecodeText(const uint8_t* bytes, size_t size, std::u16string* text,
                            LumpsTextFormat* format)
{
    text->clear();
    *format = {};
    if (bytes == nullptr || size == 0)
        return {};
    try {
        if (const void* nul = std::memchr(bytes, 0, size))
            return Refused("It holds a NUL byte (at offset " +
                           std::to_string(static_cast<const uint8_t*>(nul) - bytes) +
                           "), so it is not text");
        const Survey survey = SurveyOf(bytes, size);
        *format = survey.format;
        // Each byte gives at most one unit, but a lone CR or LF gives two (CRLF).
        text->resize(size + survey.counts.lf + survey.counts.cr);
        char16_t* const begin = &(*text)[0];
        char16_t* out = begin;
        ByteReader reader = ReaderOf(bytes, size, *format);
        char32_t character;
        for (;;) {
            while (reader.at != reader.end && IsPlain(*reader.at))
                *out++ = *reader.at++;
            if (!reader.Next(&character))
                break;
            if (character == kLineBreak) {
                *out++ = u'\r';
                *out++ = u'\n';
            } else {
                PutUtf16(out, character);
            }
        }
        text->resize(static_cast<size_t>(out - begin));
    } catch (const std::bad_alloc&) {
        std::u16string().swap(*text);
        *format = {};
        return OutOfMemory();
    }
    return {};
}

LumpsResult LumpsEncodeText(const char16_t* text, size_t length, const LumpsTextFormat& format,
                            LumpsBytes previous, std::vector<uint8_t>* bytes)
{
    const UnitReader units{text, text + length};
    if (previous.data == nullptr)
        previous.size = 0;
    try {
        if (SameFormat(LumpsDetectTextFormat(previous.data, previous.size), format) &&
            SameText(units, ReaderOf(previous.data, previous.size, format))) {
            bytes->assign(previous.data, previous.data + previous.size);
            return {};
        }
        bytes->clear();
        bytes->reserve(length + 3);
        const bool utf8 = format.charset == LumpsCharset::utf8;
        if (utf8 && format.byteOrderMark)
            bytes->insert(bytes->end(), {0xEF, 0xBB, 0xBF});
        const std::array<uint8_t, 0x10000>& cp437 = Cp437Bytes();
        size_t unwritable = 0;
        UnitReader reader = units;
        char32_t character;
        for (;;) {
            const char16_t* run = reader.at;
            while (run != reader.end && IsPlain(*run))
                ++run;
            const size_t written = bytes->size();
            bytes->resize(written + static_cast<size_t>(run - reader.at));
            std::transform(reader.at, run, bytes->begin() + written,
                           [](char16_t unit) { return static_cast<uint8_t>(unit); });
            reader.at = run;
            if (!reader.Next(&character))
                break;
            if (character == kLineBreak) {
                AppendLineBreak(*bytes, format.lineBreak);
            } else if (utf8 ? !AppendUtf8(*bytes, character)
                            : character > 0xFFFF || cp437[character] == 0) {
                bytes->push_back('?');
                ++unwritable;
            } else if (!utf8) {
                bytes->push_back(cp437[character]);
            }
        }
        if (unwritable > 0)
            return {LumpsStatus::damaged, Unwritable(unwritable, format.charset)};
    } catch (const std::bad_alloc&) {
        std::vector<uint8_t>().swap(*bytes);
        return OutOfMemory();
    }
    return {};
}

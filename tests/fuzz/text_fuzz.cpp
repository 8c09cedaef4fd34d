// libFuzzer target over text lumps: the input's bytes as a lump to the edit text and back, the
// same bytes as UTF-16 units through the writer, and Find, Replace and the line index over the
// text. The first four bytes choose the options, a slice of the text to find and its
// replacement.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lumps.h"

namespace {

// Checks that text lumps survive decoding and encoding, and holds the search, replace and line
// functions to simple counts made here. The entry point cuts up to four option bytes off the front
// and runs the byte and unit round trips on the rest. It then decodes the rest once more: the
// decoded text, or the raw units if decoding is not ok, goes to the search and line checks. Those
// therefore also see text that no clean lump could give. A broken check prints its name and
// aborts, which makes libFuzzer stop on the input.
void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool SameFormat(const LumpsTextFormat& a, const LumpsTextFormat& b)
{
    return a.charset == b.charset && a.byteOrderMark == b.byteOrderMark &&
           a.lineBreak == b.lineBreak;
}

// The previous bytes let the writer restore what the format alone cannot express, such as mixed
// line breaks. Callers pass {} to see what text and format give by themselves.
std::vector<uint8_t> Encode(const std::u16string& text, const LumpsTextFormat& format,
                            LumpsBytes previous, LumpsResult* result)
{
    std::vector<uint8_t> bytes;
    *result = LumpsEncodeText(text.data(), text.size(), format, previous, &bytes);
    return bytes;
}

// The bytes two by two as little-endian UTF-16 units, whatever they are.
std::u16string Units(const uint8_t* data, size_t size)
{
    // An odd last byte is dropped: 5 bytes give 2 units. Unpaired surrogates and zero units can
    // occur.
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    return units;
}

// Whether all line breaks of the bytes are of one style.
bool OneLineBreakStyle(const uint8_t* bytes, size_t size)
{
    bool crlf = false, lf = false, cr = false;
    for (size_t i = 0; i < size; ++i) {
        // Stepping over the LF keeps a CRLF from also counting as a lone LF. "a\r\nb\n" sets two
        // flags and is mixed; bytes without any break set none and count as one style.
        if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            crlf = true, ++i;
        else if (bytes[i] == '\r')
            cr = true;
        else if (bytes[i] == '\n')
            lf = true;
    }
    return crlf + lf + cr <= 1;
}

void FuzzBytes(const uint8_t* data, size_t size)
{
    std::u16string text;
    LumpsTextFormat format;
    const LumpsResult decoded = LumpsDecodeText(data, size, &text, &format);
    // This holds in both directions: a NUL must be refused, and nothing else may be, empty input
    // included.
    Check((decoded.status == LumpsStatus::refused) == (std::memchr(data, 0, size) != nullptr),
          "refused exactly for a NUL");
    if (decoded.status != LumpsStatus::ok)
        return;
    LumpsResult result;
    // The encoder fills the result inside the left operand, so the status must be tested after it,
    // on the right of the &&.
    Check(Encode(text, format, {data, size}, &result) == std::vector<uint8_t>(data, data + size) &&
              result.status == LumpsStatus::ok,
          "an unchanged text writes back its bytes");
    // Without the previous bytes, mixed line breaks cannot be restored, so the bytes are compared
    // only for a single style. The text and format must survive in either case, as the last check
    // demands.
    const std::vector<uint8_t> fresh = Encode(text, format, {}, &result);
    Check(result.status == LumpsStatus::ok, "a decoded text is written without loss");
    if (OneLineBreakStyle(data, size))
        Check(fresh == std::vector<uint8_t>(data, data + size), "round trip byte for byte");
    std::u16string again;
    LumpsTextFormat againFormat;
    Check(LumpsDecodeText(fresh.data(), fresh.size(), &again, &againFormat).status ==
                  LumpsStatus::ok &&
              again == text && SameFormat(againFormat, format),
          "the written bytes read back as the same text");
}

// Any UTF-16, as a window may hand it over: what is written reads back and writes again the same.
void FuzzUnits(const uint8_t* data, size_t size, uint8_t choice)
{
    const std::u16string units = Units(data, size);
    LumpsTextFormat format;
    // These options use bits 4 to 7 of the byte, while FuzzFind takes bits 0 to 3 of the same one.
    // The top two bits give 0 to 3, and 3 wraps to the first line break style.
    format.charset = choice & 16 ? LumpsCharset::cp437 : LumpsCharset::utf8;
    format.byteOrderMark = (choice & 32) != 0;
    format.lineBreak = static_cast<LumpsLineBreak>((choice >> 6) % 3);
    LumpsResult result;
    const std::vector<uint8_t> bytes = Encode(units, format, {}, &result);
    // Units that the charset cannot hold may cost something, so a status short of ok passes; only
    // a refusal does not.
    Check(result.status != LumpsStatus::refused, "writing refused");
    std::u16string text;
    LumpsTextFormat read;
    Check(LumpsDecodeText(bytes.data(), bytes.size(), &text, &read).status == LumpsStatus::ok,
          "written text holds no NUL");
    // CP437 is left out because its bytes may be read back as another charset; plain ASCII, for
    // one, is valid UTF-8 too. The second write uses the format that was read, not the one asked
    // for.
    if (format.charset == LumpsCharset::utf8) {
        Check(read.charset == LumpsCharset::utf8, "UTF-8 written is valid");
        Check(Encode(text, read, {}, &result) == bytes && result.status == LumpsStatus::ok,
              "written again the same");
    }
}

void FuzzFind(const std::u16string& text, const uint8_t* choice)
{
    LumpsFindOptions options;
    options.matchCase = choice[0] & 1;
    options.wholeWord = choice[0] & 2;
    options.down = choice[0] & 4;
    options.wrap = choice[0] & 8;
    // An empty text has nothing to search for, and the remainder below would divide by zero.
    if (text.empty())
        return;
    const size_t start = choice[1] % text.size();
    // The start lies inside the text, so the slice has 1 to 8 units and is never empty. It is cut
    // at the end: in 10 units, start 8 leaves at most 2. The replacement has 0 to 3 units, so
    // plain deletion is covered.
    const std::u16string what = text.substr(start, 1 + choice[2] % 8);
    const std::u16string with = text.substr(0, choice[3] % 4);

    LumpsFindResult found;
    LumpsFindOptions down = options;
    down.down = true;
    // Without wrapping, each search moves towards the end, which the counting loop below needs to
    // finish.
    down.wrap = false;
    Check(LumpsFindText(text.data(), text.size(), what, 0, down, &found).status ==
              LumpsStatus::ok,
          "find");
    // The slice itself is a match at its start, so something must be found there or earlier. With
    // whole words the slice may not qualify, so nothing can be promised.
    if (!options.wholeWord)
        Check(found.found && found.range.start <= start, "the first match is no later than one");
    // Replace All agrees with Find Next run from each match's end.
    size_t matches = 0;
    // Continuing from the end of a match counts without overlap: "aa" in "aaaa" gives 2 and not 3.
    for (size_t from = 0; found.found;) {
        Check(found.range.start >= from && found.range.end <= text.size() &&
                  LumpsIsMatch(text.data(), text.size(), found.range, what, down),
              "a match found is a match");
        ++matches;
        from = found.range.end;
        LumpsFindText(text.data(), text.size(), what, from, down, &found);
    }
    std::u16string replaced;
    size_t count = 0;
    // The original options go in, so the count must not depend on direction or wrapping.
    Check(LumpsReplaceAll(text.data(), text.size(), what, with, options, &replaced, &count)
                  .status == LumpsStatus::ok &&
              count == matches,
          "Replace All counts what Find Next finds");
    // Replacing "aa" by "a" in "aaaa" gives 4 + 2 - 4 = 2. Adding before subtracting keeps the
    // unsigned sum from wrapping.
    if (count > 0)
        Check(replaced.size() == text.size() + count * with.size() - count * what.size(),
              "Replace All's length");

    LumpsFindResult next;
    // The remainder by size + 1 lets the search also start right at the end of the text.
    Check(LumpsFindText(text.data(), text.size(), what, choice[1] % (text.size() + 1), options,
                        &next)
                  .status == LumpsStatus::ok,
          "find with the options");
    if (next.found) {
        std::u16string edited = text;
        bool wasReplaced = false;
        LumpsFindResult after;
        // The text is edited in a copy, because the original is still needed for the expected
        // length.
        LumpsReplaceMatch(&edited, next.range, what, with, options, &wasReplaced, &after);
        Check(wasReplaced && edited.size() == text.size() - what.size() + with.size(),
              "a match found is replaced");
        Check(!after.found || after.range.end <= edited.size(), "next match inside the text");
    }
}

void FuzzLines(const std::u16string& text, size_t probe)
{
    LumpsLineIndex index;
    Check(LumpsIndexLines(text.data(), text.size(), &index).status == LumpsStatus::ok, "lines");
    size_t breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Moves from the CR to the LF of a pair, so the pair counts once: "a\r\nb\rc" has 2 breaks
        // and 3 lines. Empty text still has one line.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        breaks += text[i] == u'\r' || text[i] == u'\n';
    }
    Check(index.starts.size() == breaks + 1, "a line more than breaks");
    const size_t offset = probe % (text.size() + 1);
    const LumpsTextPosition position = LumpsPositionOf(index, offset);
    size_t start = 0;
    // Columns count from 1: in "a\r\nb" the second line starts at 3, so offset 4 is column 2. The
    // order matters, as start is filled by the first operand and must not exceed the offset before
    // it is subtracted.
    Check(LumpsLineStart(index, position.line, &start) && start <= offset &&
              offset - start + 1 == position.column,
          "line and column agree with the line's start");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Zero filled, so input shorter than four bytes has defined options and an empty lump.
    uint8_t choice[4] = {};
    const size_t head = size < 4 ? size : 4;
    std::memcpy(choice, data, head);
    const uint8_t* lump = data + head;
    const size_t lumpSize = size - head;
    FuzzBytes(lump, lumpSize);
    FuzzUnits(lump, lumpSize, choice[0]);
    std::u16string text;
    LumpsTextFormat format;
    if (LumpsDecodeText(lump, lumpSize, &text, &format).status != LumpsStatus::ok)
        text = Units(lump, lumpSize);  // NULs and all
    FuzzFind(text, choice);
    FuzzLines(text, choice[1] | choice[2] << 8);
    return 0;
}

// Text lumps: which entries are text, their bytes to the edit text and back, Find and Replace,
// and lines and columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fosker.h"
#include "lumps.h"
#include "lumps_test_support.h"
#include "pellam.h"
#include "wad_fixture.h"

using lumptest::Bytes;
using lumptest::Entry;
using lumptest::ExactCopy;
using lumptest::RecordOf;
using wadtest::Wad;

namespace {

// The bytes of a literal, embedded NULs included.
template <size_t N>
Bytes B(const char (&text)[N])
{
    // N counts the terminating NUL the compiler adds, so one byte is taken off, while a \0 written
    // in the literal stays: B("\0") is one zero byte, and B("ACS\0\x10\0\0\0") is eight bytes. A
    // plain strlen would stop at the first zero and lose the cases that depend on a NUL.
    return Bytes(text, text + N - 1);
}

// The first argument is taken by value and grown, so the caller's bytes stay as they were; the
// type test relies on that to use text512 in two rows.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The edit text in UTF-8, for failure messages.
std::string Shown(const std::u16string& text)
{
    std::string shown;
    for (char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F)
            shown += static_cast<char>(unit);
        else
            shown += "\\u" + std::to_string(static_cast<unsigned>(unit));
    }
    return shown;
}

// Runs LumpsEncodeText and returns its bytes whatever the status, so a caller that cares about the
// status has to pass result. Leaving out previous means the encoder has no earlier bytes to fall
// back on, and the output then rests on the text and the format alone.
std::vector<uint8_t> Encode(const std::u16string& text, const LumpsTextFormat& format,
                            const Bytes& previous = {}, LumpsResult* result = nullptr)
{
    std::vector<uint8_t> bytes;
    const LumpsResult encoded = LumpsEncodeText(text.data(), text.size(), format,
                                                {previous.data(), previous.size()}, &bytes);
    if (result != nullptr)
        *result = encoded;
    return bytes;
}

// All three fields are set here, so an expected format in a row never depends on the defaults of
// LumpsTextFormat.
LumpsTextFormat Format(LumpsCharset charset, bool mark, LumpsLineBreak lineBreak)
{
    LumpsTextFormat format;
    format.charset = charset;
    format.byteOrderMark = mark;
    format.lineBreak = lineBreak;
    return format;
}

// The fields are compared one by one, so a failure names the field that differs, and the label
// tells which row it came from. The checks are not fatal: the loop goes on to the next row.
void ExpectFormat(const LumpsTextFormat& actual, const LumpsTextFormat& expected,
                  const std::string& label)
{
    EXPECT_EQ(actual.charset, expected.charset) << label;
    EXPECT_EQ(actual.byteOrderMark, expected.byteOrderMark) << label;
    EXPECT_EQ(actual.lineBreak, expected.lineBreak) << label;
}

constexpr LumpsCharset kUtf8 = LumpsCharset::utf8;
constexpr LumpsCharset kCp437 = LumpsCharset::cp437;
constexpr LumpsLineBreak kCrlf = LumpsLineBreak::crlf;
constexpr LumpsLineBreak kLf = LumpsLineBreak::lf;
constexpr LumpsLineBreak kCr = LumpsLineBreak::cr;

}  // namespace

// All the rows go into one directory in the order listed, because the type of a map lump depends
// on the marker before it as well as on its name. THINGS, LINEDEFS and the compiled BEHAVIOR are
// map lumps after MAP01, while the same BEHAVIOR bytes ahead of any marker are plain data.
TEST(LumpsTextType, ByNameOrByContentAndNeverWithANul)
{
    // With one NUL appended, this puts the only NUL at offset 512. Two rows use it, one decided by
    // name and one by content, and both must come out as data.
    const Bytes text512(512, 'x');
    // These two sit on either side of the limit for control bytes: 5 in 100 is still text, 6 in
    // 100 is data. Tab, CR and LF do not count against a text, as the tab and line break rows
    // show.
    const Bytes percent95 = Cat(Bytes(95, 'a'), Bytes(5, 0x1B));  // 5 of 100 bytes control
    const Bytes percent94 = Cat(Bytes(94, 'a'), Bytes(6, 0x1B));
    // Not valid UTF-8, since 0xC9 starts a two-byte sequence and 0xCD cannot continue it. That
    // makes it data under a neutral name and text under LANGUAGE.
    const Bytes cp437Art = B("\xC9\xCD\xCD\xBB\r\n\xBA\xB0\xB1\xBA\r\n\xC8\xCD\xCD\xBC\r\n");
    const Bytes compiledAcs = B("ACS\0\x10\0\0\0");
    struct Row {
        Entry entry;
        LumpsType type;
    };
    // The index of a row is also the index of its entry in the wad. The map rows start at 20, and
    // the LumpsFindMap check at the end of the test uses the fixed indices 20, 24 and 25, so a row
    // added or removed before them shifts those numbers too.
    const std::vector<Row> rows = {
        // By name: whatever the bytes hold but a NUL, and empty too.
        {{"DEHACKED", B("Patch File for DeHackEd v3.0\r\n")}, LumpsType::text},
        {{"DEHACKED", {}}, LumpsType::text},
        {{"dehacked", B("Thing 1\n")}, LumpsType::text},
        {{"MAPINFO", B("\x01\x02\x03\x04")}, LumpsType::text},
        {{"LANGUAGE", cp437Art}, LumpsType::text},
        {{"TEXTURES", B("texture X, 64, 64 {}")}, LumpsType::text},
        {{"SCRIPTS", B("#include \"zcommon.acs\"\n")}, LumpsType::text},
        {{"SNDINFO", B("dsfoo\0bar")}, LumpsType::data},
        {{"ZSCRIPT", Cat(text512, B("\0"))}, LumpsType::data},  // the NUL after the probe
        {{"BEHAVIOR", compiledAcs}, LumpsType::data},
        // By content.
        {{"NOTES", B("first\nsecond\n")}, LumpsType::text},
        {{"NOTES", B("first\rsecond\r")}, LumpsType::text},
        {{"NOTES", B("\tTab\r\n")}, LumpsType::text},
        {{"NOTES", B("\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80\n")},
         LumpsType::text},
        {{"NOTES", percent95}, LumpsType::text},
        {{"NOTES", percent94}, LumpsType::data},
        {{"NOTES", cp437Art}, LumpsType::data},  // art is text by its name only
        {{"NOTES", B("abc\x1B")}, LumpsType::data},
        {{"NOTES", Cat(text512, B("\0"))}, LumpsType::data},
        {{"NOTES", B("\x7F\x7F\x7F")}, LumpsType::data},
        // A Hexen map: its ACS source is text, its compiled ACS and a SCRIPTS with a NUL are not.
        {{"MAP01", {}}, LumpsType::mapMarker},
        {{"THINGS", Bytes(20, 0)}, LumpsType::mapLump},
        {{"LINEDEFS", Bytes(16, 0)}, LumpsType::mapLump},
        {{"BEHAVIOR", compiledAcs}, LumpsType::mapLump},
        {{"SCRIPTS", B("script 1 OPEN {}\r\n")}, LumpsType::text},
        {{"MAP02", {}}, LumpsType::mapMarker},
        {{"THINGS", Bytes(20, 0)}, LumpsType::mapLump},
        {{"LINEDEFS", Bytes(16, 0)}, LumpsType::mapLump},
        {{"SCRIPTS", compiledAcs}, LumpsType::mapLump},
    };
    std::vector<Entry> entries;
    for (const Row& row : rows)
        entries.push_back(row.entry);
    Wad wad;
    RecordOf(wad.get(), entries);
    const std::vector<LumpsType> types = LumpsTypeDirectory(wad.record);
    // Fatal, because the loop below indexes types by row.
    ASSERT_EQ(types.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Names are compared instead of enum values so that a failure prints a readable type.
        const std::string expected = LumpsTypeName(rows[i].type);
        EXPECT_EQ(LumpsTypeName(types[i]), expected) << "entry " << i << " " << rows[i].entry.name;
        // Typing an entry alone must agree with the pass over the whole directory. That matters
        // most for the map rows, whose answer depends on the entries around them.
        EXPECT_EQ(LumpsTypeName(LumpsTypeEntry(wad.record, static_cast<int32_t>(i))), expected)
            << "entry " << i << " " << rows[i].entry.name << " alone";
    }
    // The map's SCRIPTS still belongs to its map.
    LumpsMapRange map;
    // Entry 24 is the SCRIPTS of MAP01, which was typed as text and not as a map lump. The range
    // found from it must still run from the marker at 20 up to, but not including, MAP02 at 25.
    ASSERT_TRUE(LumpsFindMap(wad.record, 24, &map));
    EXPECT_EQ(map.marker, 20);
    EXPECT_EQ(map.end, 25);
}

// Each row is decoded, compared with the expected text and format, and encoded again to the same
// bytes. The encoder can manage that without the original bytes because no row mixes line break
// styles.
TEST(LumpsText, DecodesToCrlfUtf16AndEncodesBackByteForByte)
{
    struct Row {
        const char* label;
        Bytes bytes;
        std::u16string text;
        LumpsTextFormat format;
    };
    // A lump is UTF-8 if all its bytes are valid UTF-8, and code page 437 otherwise; one bad byte
    // switches the whole lump. So byte 0x01 stays U+0001 in the control byte row, but becomes
    // U+263A where 0xFF follows. A byte order mark counts only before valid UTF-8: in front of
    // 0x80 its three bytes turn into graphics. Only the first mark is taken off, and a second
    // stays in the text as U+FEFF. The literal is split after \x9F because the e that follows
    // would be read as another hex digit.
    const std::vector<Row> rows = {
        {"empty", {}, u"", Format(kUtf8, false, kCrlf)},
        {"LF", B("a\nb\n\n"), u"a\r\nb\r\n\r\n", Format(kUtf8, false, kLf)},
        {"CRLF", B("a\r\nb"), u"a\r\nb", Format(kUtf8, false, kCrlf)},
        {"CR", B("a\rb\r"), u"a\r\nb\r\n", Format(kUtf8, false, kCr)},
        {"tabs and no line break", B("\tx\t"), u"\tx\t", Format(kUtf8, false, kCrlf)},
        {"UTF-8, two, three and four bytes", B("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9F\x98\x80\n"),
         u"Gr\u00FC\u00DFe \u20AC\U0001F600\r\n", Format(kUtf8, false, kLf)},
        {"control bytes in UTF-8 stay", B("\x01\x1B\x7F"), u"\u0001\u001B\u007F",
         Format(kUtf8, false, kCrlf)},
        {"UTF-8 with its byte order mark", B("\xEF\xBB\xBFhi\r\n"), u"hi\r\n",
         Format(kUtf8, true, kCrlf)},
        {"only a byte order mark", B("\xEF\xBB\xBF"), u"", Format(kUtf8, true, kCrlf)},
        {"two byte order marks", B("\xEF\xBB\xBF\xEF\xBB\xBF"), u"\uFEFF", Format(kUtf8, true, kCrlf)},
        {"code page 437 art", B("\xC9\xCD\xBB\r\n\xB0\xB1\xB2\xDB"),
         u"\u2554\u2550\u2557\r\n\u2591\u2592\u2593\u2588", Format(kCp437, false, kCrlf)},
        {"code page 437 graphics of control bytes, tab kept", B("\x01\t\x7F\x0B\xFF\n"),
         u"\u263A\t\u2302\u2642\u00A0\r\n", Format(kCp437, false, kLf)},
        {"a byte order mark before invalid UTF-8", B("\xEF\xBB\xBF\x80"),
         u"\u2229\u2557\u2510\u00C7", Format(kCp437, false, kCrlf)},
        {"overlong form", B("\xC0\xAF"), u"\u2514\u00BB", Format(kCp437, false, kCrlf)},
        {"surrogate in UTF-8", B("\xED\xA0\x80"), u"\u03C6\u00E1\u00C7", Format(kCp437, false, kCrlf)},
        {"above U+10FFFF", B("\xF4\x90\x80\x80"), u"\u2320\u00C9\u00C7\u00C7",
         Format(kCp437, false, kCrlf)},
        {"sequence cut short", B("ab\xE2\x82"), u"ab\u0393\u00E9", Format(kCp437, false, kCrlf)},
        {"stray continuation byte", B("a\xA9"), u"a\u2310", Format(kCp437, false, kCrlf)},
    };
    for (const Row& row : rows) {
        const ExactCopy lump(row.bytes);
        std::u16string text;
        LumpsTextFormat format;
        const LumpsResult decoded = LumpsDecodeText(lump.data, lump.size, &text, &format);
        EXPECT_EQ(decoded.status, LumpsStatus::ok) << row.label << ": " << decoded.reason;
        EXPECT_EQ(Shown(text), Shown(row.text)) << row.label;
        ExpectFormat(format, row.format, row.label);
        // Detection on its own must give the same format as a full decode, including the CRLF
        // default for a lump without any line break.
        ExpectFormat(LumpsDetectTextFormat(lump.data, lump.size), row.format, row.label);
        LumpsResult encoded;
        // No previous bytes are passed here, so the format must carry all that is needed to
        // rebuild the lump, the byte order mark included. The call further down passes them and
        // must give the same result.
        EXPECT_EQ(Encode(text, format, {}, &encoded), row.bytes) << row.label;
        EXPECT_EQ(encoded.status, LumpsStatus::ok) << row.label << ": " << encoded.reason;
        EXPECT_EQ(Encode(text, format, row.bytes), row.bytes) << row.label;
    }
}

// Decoding turns every line break into CRLF, so the edit text no longer tells which style each
// line had. The format keeps only the prevailing style, and the previous bytes are what lets an
// unchanged text keep its mixture.
TEST(LumpsText, LineBreakStyleIsTheMajorityAndAnUnchangedTextKeepsEveryByte)
{
    struct Row {
        const char* label;
        Bytes bytes;
        LumpsLineBreak style;
        Bytes edited;  // after "x" is typed at the start
    };
    // In the tie rows CRLF wins over LF, and LF over CR. The last two rows check how breaks are
    // split: CR CR LF counts as one CR and one CRLF, a tie that goes to CRLF, and LF CR counts as
    // one LF and one CR, a tie that goes to LF.
    const std::vector<Row> rows = {
        {"mostly LF", B("a\r\nb\nc\n"), kLf, B("xa\nb\nc\n")},
        {"mostly CRLF", B("a\r\nb\r\nc\n"), kCrlf, B("xa\r\nb\r\nc\r\n")},
        {"mostly CR", B("a\rb\rc\n"), kCr, B("xa\rb\rc\r")},
        {"a tie of CRLF and LF", B("a\r\nb\n"), kCrlf, B("xa\r\nb\r\n")},
        {"a tie of LF and CR", B("a\nb\r"), kLf, B("xa\nb\n")},
        {"CR before CRLF is two breaks", B("a\r\r\nb"), kCrlf, B("xa\r\n\r\nb")},
        {"LF before CR is two breaks", B("a\n\rb"), kLf, B("xa\n\nb")},
    };
    for (const Row& row : rows) {
        std::u16string text;
        LumpsTextFormat format;
        // Fatal, since the checks after it use the text and format this call fills in.
        ASSERT_EQ(LumpsDecodeText(row.bytes.data(), row.bytes.size(), &text, &format).status,
                  LumpsStatus::ok) << row.label;
        EXPECT_EQ(format.lineBreak, row.style) << row.label;
        // The text matches what the previous bytes decode to, so they come back as they were,
        // mixed line breaks and all: "a\r\nb\nc\n" keeps its single CRLF although the style is LF.
        EXPECT_EQ(Encode(text, format, row.bytes), row.bytes) << row.label;
        // One typed character makes the text differ from the previous bytes, and every line break
        // is then written in the prevailing style. "a\r\nb\nc\n" becomes "xa\nb\nc\n", so the
        // first line loses its CR.
        EXPECT_EQ(Encode(u"x" + text, format, row.bytes), row.edited) << row.label;
    }

    // Code page 437 art that is edited keeps every other byte, and the line breaks of a text
    // come back in the lump's style whichever the edit control gives (EDIT: CRLF, Rich Edit: CR).
    const Bytes art = B("\xDB\xDB\n\xB0\x01\n");
    // Only the second glyph differs from the art, U+2593 in place of U+2588, so only byte 0xDB at
    // offset 1 turns into 0xB2. Byte 0x01 survives because U+263A is written back as 0x01.
    EXPECT_EQ(Encode(u"\u2588\u2593\r\n\u2591\u263A\r\n", Format(kCp437, false, kLf), art),
              B("\xDB\xB2\n\xB0\x01\n"));
    // The text has a lone CR, a lone LF and a CRLF pair, and each counts as one break. Treating
    // the pair as two would add an empty line at the end.
    EXPECT_EQ(Encode(u"a\rb\nc\r\n", Format(kUtf8, false, kLf)), B("a\nb\nc\n"));
    EXPECT_EQ(Encode(u"a\rb\nc\r\n", Format(kUtf8, false, kCrlf)), B("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(Encode(u"a\rb\nc\r\n", Format(kUtf8, false, kCr)), B("a\rb\rc\r"));
    // A new entry gets CRLF; the previous bytes count only in their own format.
    EXPECT_EQ(Encode(u"one\r\ntwo", LumpsTextFormat()), B("one\r\ntwo"));
    // The previous bytes decode to the same text but carry no byte order mark, and the format asks
    // for one. Handing them back unchanged would lose the mark, so the text is encoded anew.
    EXPECT_EQ(Encode(u"hi", Format(kUtf8, true, kCrlf), B("hi")), B("\xEF\xBB\xBFhi"));
}

// Decoding and encoding treat trouble differently: a NUL makes decoding refuse the lump and return
// no text, while encoding still writes everything, puts a question mark for each character it
// cannot write, and reports that as damaged.
TEST(LumpsText, RefusesANulAndReportsCharactersItCannotWrite)
{
    const Bytes withNul = B("DEHACKED\0tail");
    // Filled beforehand so that the empty check below proves the refusal clears the text, and does
    // not leave old contents for a caller to show.
    std::u16string text = u"left over";
    LumpsTextFormat format = Format(kCp437, true, kCr);
    const LumpsResult refused = LumpsDecodeText(withNul.data(), withNul.size(), &text, &format);
    EXPECT_EQ(refused.status, LumpsStatus::refused);
    // DEHACKED takes offsets 0 to 7, which puts the NUL at 8.
    EXPECT_NE(refused.reason.find("NUL byte (at offset 8)"), std::string::npos) << refused.reason;
    EXPECT_TRUE(text.empty());

    struct Row {
        const char* label;
        std::u16string text;
        LumpsCharset charset;
        Bytes bytes;
        // A fragment looked for within the reason, not the whole message.
        const char* reason;
    };
    // The count is of characters, not UTF-16 units: U+1F600 takes two units but gives one question
    // mark, while two lone surrogates count as two. The glyphs U+25CB, U+25D9 and U+266A are
    // refused in code page 437 because their bytes 0x09, 0x0A and 0x0D are read back as tab, LF
    // and CR. U+0001 is refused too, since byte 0x01 reads back as U+263A. The NUL is built with a
    // count, as a literal would end at it and give an empty string.
    const std::vector<Row> rows = {
        {"euro sign in code page 437", u"5\u20AC", kCp437, B("5?"), "1 character has no form in code page 437 and was written"},
        {"glyphs of tab, LF and CR in code page 437", u"\u25CB\u25D9\u266A", kCp437, B("???"), "3 characters have"},
        {"a control character in code page 437", u"\u0001", kCp437, B("?"), "1 character"},
        {"beyond U+FFFF in code page 437", u"\U0001F600", kCp437, B("?"), "1 character"},
        {"lone surrogates in UTF-8", u"a\xD800" u"b\xDC00", kUtf8, B("a?b?"), "2 characters have no form in UTF-8"},
        {"NUL", std::u16string(1, u'\0'), kUtf8, B("?"), "1 character"},
    };
    for (const Row& row : rows) {
        LumpsResult result;
        EXPECT_EQ(Encode(row.text, Format(row.charset, false, kCrlf), {}, &result), row.bytes)
            << row.label;
        EXPECT_EQ(result.status, LumpsStatus::damaged) << row.label;
        EXPECT_NE(result.reason.find(row.reason), std::string::npos) << row.label << ": "
                                                                      << result.reason;
    }
}

// Runs the round trip over real lumps instead of made-up ones, and so covers typing, decoding and
// encoding together.
TEST(LumpsText, EveryTextLumpOfTheFreedoomWadsComesBackByteForByte)
{
    for (const char* file : {"freedoom1.wad", "freedoom2.wad"}) {
        Wad wad;
        ASSERT_TRUE(FoskerLoadWadFile(wadtest::FreedoomPath(file).c_str(), wad.get())) << file;
        const std::vector<LumpsType> types = LumpsTypeDirectory(wad.record);
        int texts = 0;
        for (int32_t i = 0; i < wad->numEntries; ++i) {
            if (types[i] != LumpsType::text)
                continue;
            ++texts;
            const std::string where = std::string(file) + " " + wadtest::NameOf(wad->entries[i]);
            const LumpsBytes lump = LumpsEntryBytes(wad.record, i);
            std::u16string text;
            LumpsTextFormat format;
            ASSERT_EQ(LumpsDecodeText(lump.data, lump.size, &text, &format).status,
                      LumpsStatus::ok) << where;
            std::vector<uint8_t> bytes;
            // Encoded without the previous bytes, which could otherwise hide a loss by being
            // returned as they are. It holds only for lumps that keep to one line break style.
            ASSERT_EQ(LumpsEncodeText(text.data(), text.size(), format, {}, &bytes).status,
                      LumpsStatus::ok) << where;
            EXPECT_EQ(bytes, Bytes(lump.data, lump.data + lump.size)) << where;
        }
        // Without this count the test would pass if typing found no text at all and the loop
        // skipped every entry.
        EXPECT_EQ(texts, 3) << file << ": FREEDOOM, DEHACKED and DMXGUS or DMXGUSC";
    }
    // DEHACKED of freedoom2.wad: 19,765 bytes in 529 LF lines.
    Wad freedoom2;
    // Loaded again because the wads in the loop above are gone at the end of each pass.
    ASSERT_TRUE(FoskerLoadWadFile(wadtest::FreedoomPath("freedoom2.wad").c_str(), freedoom2.get()));
    const LumpsBytes dehacked =
        LumpsEntryBytes(freedoom2.record, PellamGetEntryIndex(freedoom2.get(), "DEHACKED"));
    std::u16string text;
    LumpsTextFormat format;
    ASSERT_EQ(LumpsDecodeText(dehacked.data, dehacked.size, &text, &format).status,
              LumpsStatus::ok);
    ExpectFormat(format, Format(kUtf8, false, kLf), "DEHACKED");
    // Decoding adds a CR unit to each of the 529 LF breaks, giving 20,294 units. The sum works out
    // only if every other byte becomes exactly one unit.
    EXPECT_EQ(text.size(), 19765u + 529u);
    // The compared prefix is 23 units long, and the failure message is cut to 40 units so that it
    // does not print the whole lump.
    EXPECT_EQ(text.compare(0, 23, u"Patch File for DeHackEd"), 0) << Shown(text.substr(0, 40));
}

namespace {

// A search over the find table's text; found.start is npos for no match.
struct FindRow {
    const char* label;
    std::u16string what;
    // Going down, a match must start at or after this offset; going up, it must end at or before
    // it.
    size_t from;
    LumpsFindOptions options;
    size_t start;
    // True only for a match that was found after passing the end or the start of the text. A
    // wrapped search without a match leaves it false.
    bool wrapped;
};

// The four flags go by position, which is easy to misread in the rows: Options(false, false, true,
// true) is a search down with wrap, in any case, for parts of words too.
LumpsFindOptions Options(bool matchCase, bool wholeWord, bool down, bool wrap)
{
    LumpsFindOptions options;
    options.matchCase = matchCase;
    options.wholeWord = wholeWord;
    options.down = down;
    options.wrap = wrap;
    return options;
}

// Stands for no match in the expected values. The library reports that by the found flag, so the
// tests turn a false flag into this value before comparing.
constexpr size_t kNone = std::u16string::npos;

}  // namespace

// All the rows search one text of 59 units, so a change to it moves the offsets in the rows after
// that point.
TEST(LumpsFindText, FindsByCaseWordDirectionAndWrap)
{
    // Offsets: Doom 0, doom 5, DOOM 10, doomed 16, _doom 23 (doom at 24), D\u00DCM 29,
    // d\u00FCm 33, \u0414\u0423\u041C 37, \u2550doom\u2550 41 (doom at 42), ababac 48, doom 55.
    const std::u16string text =
        u"Doom doom DOOM; doomed _doom D\u00DCM d\u00FCm \u0414\u0423\u041C "
        u"\u2550doom\u2550 ababac doom";
    const LumpsFindOptions down = Options(false, false, true, false);
    const LumpsFindOptions up = Options(false, false, false, false);
    // An underscore is part of a word and box drawing is not, so a whole word search from 11
    // passes doomed at 16 and _doom at 24 and stops at 42. Going up from 9 finds the doom that
    // covers 5 to 9, but from 8 that one ends too late and the match at 0 is taken. For abac the
    // search must try 50 after failing at 48, although the text there begins the same way. A start
    // of 1000 counts as the end of the text.
    const std::vector<FindRow> rows = {
        {"down, any case", u"doom", 0, down, 0, false},
        {"down, from inside a match", u"doom", 1, down, 5, false},
        {"down, match case", u"doom", 0, Options(true, false, true, false), 5, false},
        {"down, capitals", u"DOOM", 0, Options(true, false, true, false), 10, false},
        {"down, part of a word", u"doom", 11, down, 16, false},
        {"down, whole word skips doomed and _doom", u"doom", 11, Options(false, true, true, false), 42, false},
        {"whole word beside box drawing", u"doom", 40, Options(false, true, true, false), 42, false},
        {"Latin-1 folded", u"d\u00FCm", 0, down, 29, false},
        {"Latin-1 match case", u"d\u00FCm", 0, Options(true, false, true, false), 33, false},
        {"Cyrillic folded", u"\u0434\u0443\u043C", 0, down, 37, false},
        {"a prefix that repeats", u"abac", 0, down, 50, false},
        {"down, not found", u"doom", 58, down, kNone, false},
        {"down, wraps to the first", u"doom", 58, Options(false, false, true, true), 0, true},
        {"down wrap, no match at all", u"heretic", 5, Options(false, false, true, true), kNone, false},
        {"up, the last ending at from", u"doom", 9, up, 5, false},
        {"up, not one that ends after from", u"doom", 8, up, 0, false},
        {"up, match case", u"DOOM", 60, Options(true, false, false, false), 10, false},
        {"up, whole word", u"doom", 42, Options(false, true, false, false), 10, false},
        {"up, from past the end", u"doom", 1000, up, 55, false},
        {"up, not found", u"doom", 3, up, kNone, false},
        {"up, wraps to the last", u"doom", 3, Options(false, false, false, true), 55, true},
        {"empty", u"", 0, Options(false, false, true, true), kNone, false},
        {"longer than the text", text + u"!", 0, Options(false, false, true, true), kNone, false},
    };
    for (const FindRow& row : rows) {
        LumpsFindResult found;
        ASSERT_EQ(LumpsFindText(text.data(), text.size(), row.what, row.from, row.options, &found)
                      .status,
                  LumpsStatus::ok) << row.label;
        EXPECT_EQ(found.found ? found.range.start : kNone, row.start) << row.label;
        EXPECT_EQ(found.wrapped, row.wrapped) << row.label;
        if (found.found) {
            // The end of a range is exclusive: doom at 5 gives 5 to 9.
            EXPECT_EQ(found.range.end, found.range.start + row.what.size()) << row.label;
            // LumpsIsMatch must accept whatever the search returns under the same options, since
            // Replace has to recognise a match that Find selected.
            EXPECT_TRUE(LumpsIsMatch(text.data(), text.size(), found.range, row.what, row.options))
                << row.label;
        }
    }
}

// One call does two steps: it replaces the selection if that is a match under the options, then
// searches on in the chosen direction. A selection that is no match leaves the text alone and only
// moves to the next one.
TEST(LumpsReplace, ReplacesTheSelectionWhenItIsAMatchThenFindsTheNext)
{
    struct Row {
        const char* label;
        std::u16string text;
        LumpsTextRange selection;
        std::u16string what, with;
        LumpsFindOptions options;
        bool replaced;
        std::u16string after;
        size_t next;  // kNone for none
    };
    const LumpsFindOptions down = Options(false, false, true, false);
    // The search goes on after the replacement, not inside it: "a a" with the first a made "aa"
    // becomes "aa a", and the next match is at 3, not at 0 or 1. Starting within the new text
    // would replace the same word again and again. Going up, it continues before the selection,
    // from 8 to the match at 4.
    const std::vector<Row> rows = {
        {"a match, down", u"cat Cat cat", {0, 3}, u"cat", u"dog", down, true, u"dog Cat cat", 4},
        {"a match, up", u"cat Cat cat", {8, 11}, u"cat", u"dog", Options(false, false, false, false), true, u"cat Cat dog", 4},
        {"no match: finds the next", u"cat Cat cat", {1, 3}, u"cat", u"dog", down, false, u"cat Cat cat", 4},
        {"a match of another case with match case", u"cat Cat cat", {4, 7}, u"cat", u"dog", Options(true, false, true, false), false, u"cat Cat cat", 8},
        {"a match that is no whole word", u"cats cat", {0, 3}, u"cat", u"dog", Options(false, true, true, false), false, u"cats cat", 5},
        {"the replacement holds the word", u"a a", {0, 1}, u"a", u"aa", down, true, u"aa a", 3},
        {"the last one, wrap finds none", u"cat", {0, 3}, u"cat", u"dog", Options(false, false, true, true), true, u"dog", kNone},
    };
    for (const Row& row : rows) {
        // A copy, because LumpsReplaceMatch changes the text in place and the rows are const.
        std::u16string text = row.text;
        bool replaced = false;
        LumpsFindResult next;
        ASSERT_EQ(LumpsReplaceMatch(&text, row.selection, row.what, row.with, row.options,
                                    &replaced, &next)
                      .status,
                  LumpsStatus::ok) << row.label;
        EXPECT_EQ(replaced, row.replaced) << row.label;
        EXPECT_EQ(Shown(text), Shown(row.after)) << row.label;
        EXPECT_EQ(next.found ? next.range.start : kNone, row.next) << row.label;
    }
}

// The matches are taken from left to right and do not overlap, whichever direction the options
// give.
TEST(LumpsReplaceAll, ReplacesEveryMatchOnceAndCountsThem)
{
    struct Row {
        const char* label;
        std::u16string text, what, with;
        LumpsFindOptions options;
        std::u16string after;
        size_t count;
    };
    const LumpsFindOptions any = Options(false, false, false, true);  // direction and wrap aside
    // "aaaaa" with aa made b gives "bba": matches at 0 and 2, and the last a stands alone. In
    // "abababac" the match starts at 2, inside the failed attempt at 0, which gives "ab!". With no
    // match, or with nothing to look for, the result string is left as the caller had it, so a
    // caller should look at the count before using it.
    const std::vector<Row> rows = {
        {"any case", u"Imp imp IMP", u"imp", u"Demon", any, u"Demon Demon Demon", 3},
        {"match case", u"Imp imp IMP", u"imp", u"Demon", Options(true, false, true, false), u"Imp Demon IMP", 1},
        {"whole words", u"imp imps _imp imp.", u"imp", u"x", Options(false, true, true, false), u"x imps _imp x.", 2},
        {"no overlaps, left to right", u"aaaaa", u"aa", u"b", any, u"bba", 2},
        {"a repeating prefix", u"abababac", u"ababac", u"!", any, u"ab!", 1},
        {"deleting", u"a, b, c", u", ", u"", any, u"abc", 2},
        {"line breaks", u"a\r\nb\r\n", u"\r\n", u" ", any, u"a b ", 2},
        {"none", u"abc", u"x", u"y", any, u"untouched", 0},
        {"empty what", u"abc", u"", u"y", any, u"untouched", 0},
    };
    for (const Row& row : rows) {
        // The preset contents show whether the call wrote to the string, and the preset count of
        // 99 shows that a zero is really stored.
        std::u16string result = u"untouched";
        size_t count = 99;
        ASSERT_EQ(LumpsReplaceAll(row.text.data(), row.text.size(), row.what, row.with,
                                  row.options, &result, &count)
                      .status,
                  LumpsStatus::ok) << row.label;
        EXPECT_EQ(Shown(result), Shown(row.after)) << row.label;
        EXPECT_EQ(count, row.count) << row.label;
    }
}

// Lines and columns count from 1, while offsets count from 0. The column is the distance from the
// start of the line plus 1, in UTF-16 units.
TEST(LumpsLines, LineAndColumnOfAnOffsetAndTheStartOfALine)
{
    // Lines: "ab" 0, "cd" 4 (after CRLF), "x" 7 (after LF), "y" 9 (after CR), "" 12.
    const std::u16string text = u"ab\r\ncd\nx\ry\r\n";
    // Built once from the text; the lookups below take only the index, so it has to be built again
    // when the text changes.
    LumpsLineIndex index;
    ASSERT_EQ(LumpsIndexLines(text.data(), text.size(), &index).status, LumpsStatus::ok);
    struct Row {
        size_t offset, line, column;
    };
    for (const Row& row : std::vector<Row>{{0, 1, 1},
                                           {2, 1, 3},
                                           {3, 1, 4},  // between CR and LF
                                           {4, 2, 1},
                                           {6, 2, 3},
                                           {7, 3, 1},
                                           {9, 4, 1},
                                           {10, 4, 2},
                                           {12, 5, 1},
                                           {500, 5, 1}}) {
        const LumpsTextPosition position = LumpsPositionOf(index, row.offset);
        EXPECT_EQ(position.line, row.line) << "offset " << row.offset;
        EXPECT_EQ(position.column, row.column) << "offset " << row.offset;
    }
    size_t offset = 99;
    const size_t starts[] = {0, 4, 7, 9, 12};
    for (size_t line = 1; line <= 5; ++line) {
        // Fatal, since offset holds nothing useful to compare when the line is not found.
        ASSERT_TRUE(LumpsLineStart(index, line, &offset)) << "line " << line;
        EXPECT_EQ(offset, starts[line - 1]) << "line " << line;
    }
    EXPECT_FALSE(LumpsLineStart(index, 0, &offset));
    EXPECT_FALSE(LumpsLineStart(index, 6, &offset));

    // An empty text has one empty line.
    ASSERT_EQ(LumpsIndexLines(nullptr, 0, &index).status, LumpsStatus::ok);
    // Offset 3 is past the end of the empty text and falls back to its only position.
    EXPECT_EQ(LumpsPositionOf(index, 3).line, 1u);
    EXPECT_EQ(LumpsPositionOf(index, 3).column, 1u);
    EXPECT_TRUE(LumpsLineStart(index, 1, &offset));
    // The same index object held five lines before, so this also shows that indexing again
    // replaces the old lines.
    EXPECT_FALSE(LumpsLineStart(index, 2, &offset));
}

// Benchmarks of text lumps on a 10 MB lump of 100,000 LF lines, each holding the word "sprite"
// once: to the edit text and back against a plain widening of the same bytes, Replace All of the
// word, Find of a word that is not there, the line index, and typing a directory that holds it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lumps.h"
#include "pellam.h"
#include "ratio_reporter.h"

namespace {

// Times text operations of the lump library on one generated lump, with a plain widening of its
// bytes as the floor for decoding. TenMegabytes builds the bytes and TenMegabyteText decodes them,
// both once on first use, and the benchmarks share the results without changing them. Most
// benchmarks check the outcome inside the timed loop and abort on a wrong one, so a broken
// operation cannot pass as a fast one. main registers them, runs them and prints the decode ratio.
constexpr int kLines = 100000;
// Counts the line feed: 99 characters and the LF, so 100,000 lines make exactly 10,000,000 bytes.
constexpr size_t kLineBytes = 100;

const std::vector<uint8_t>& TenMegabytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> made;
        made.reserve(kLines * kLineBytes);
        for (int i = 0; i < kLines; ++i) {
            char line[kLineBytes + 1];
            // The longest line has 52 characters, so nothing is cut off here, and the resize below
            // fills each line with spaces up to 99. A longer format must stay within 99
            // characters, or the resize would cut its end.
            std::snprintf(line, sizeof line, "Frame %06d = sprite %04d, duration %d, next %06d",
                          i, i % 9000, i % 16, i + 1);
            std::string padded(line);
            padded.resize(kLineBytes - 1, ' ');
            padded += '\n';
            made.insert(made.end(), padded.begin(), padded.end());
        }
        return made;
    }();
    return bytes;
}

const std::u16string& TenMegabyteText()
{
    static const std::u16string text = [] {
        std::u16string decoded;
        LumpsTextFormat format;
        // The bytes are plain ASCII, so the text has one UTF-16 unit for each of them.
        const std::vector<uint8_t>& bytes = TenMegabytes();
        if (LumpsDecodeText(bytes.data(), bytes.size(), &decoded, &format).status !=
            LumpsStatus::ok)
            std::abort();
        return decoded;
    }();
    return text;
}

// Has to be called after the timed loop, when the iteration count is complete: 3 iterations of
// 10,000,000 bytes give 30,000,000, which the library turns into a rate.
void SetBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void DecodeText(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TenMegabytes();
    std::u16string text;
    LumpsTextFormat format;
    for (auto _ : state)
        if (LumpsDecodeText(bytes.data(), bytes.size(), &text, &format).status != LumpsStatus::ok)
            std::abort();
    SetBytes(state, bytes.size());
}

// The floor for the decode: each byte widened to a unit, as much memory traffic as the decode.
void WidenBytes(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TenMegabytes();
    std::u16string text;
    for (auto _ : state) {
        // The string lives outside the loop, so after the first iteration assign writes into
        // memory it already has and no allocation is timed.
        text.assign(bytes.begin(), bytes.end());
        benchmark::DoNotOptimize(text.data());
    }
    SetBytes(state, bytes.size());
}

// After an edit at the start (the comparison with the entry's bytes stops at once), or
// unchanged (the whole text compared with the entry's bytes, which are copied).
void EncodeText(benchmark::State& state, bool edited)
{
    const std::vector<uint8_t>& previous = TenMegabytes();
    // A copy, because the edit below must not reach the text the other benchmarks share.
    std::u16string text = TenMegabyteText();
    if (edited)
        text[0] = u'f';
    LumpsTextFormat format;
    // The lump has LF line breaks, so the format must say the same for the unchanged text to match
    // the previous bytes.
    format.lineBreak = LumpsLineBreak::lf;
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        if (LumpsEncodeText(text.data(), text.size(), format, {previous.data(), previous.size()},
                            &bytes)
                .status != LumpsStatus::ok)
            std::abort();
    SetBytes(state, previous.size());
}

void ReplaceAllOfAWord(benchmark::State& state)
{
    const std::u16string& text = TenMegabyteText();
    LumpsFindOptions options;
    // The word stands between spaces in each line, so it still matches as a whole word, and the
    // count must equal the number of lines. The replacement is 3 units shorter, so the text after
    // each match shifts.
    options.wholeWord = true;
    std::u16string result;
    size_t count = 0;
    for (auto _ : state)
        if (LumpsReplaceAll(text.data(), text.size(), u"sprite", u"SPR", options, &result, &count)
                    .status != LumpsStatus::ok ||
            count != kLines)
            std::abort();
    state.counters["replaced"] = static_cast<double>(count);
}

void FindAWordThatIsNotThere(benchmark::State& state)
{
    const std::u16string& text = TenMegabyteText();
    LumpsFindOptions options;
    options.wrap = true;
    LumpsFindResult found;
    // The word differs from "sprite" in its last letter alone, so each line holds a near match
    // that fails at the sixth letter.
    for (auto _ : state)
        if (LumpsFindText(text.data(), text.size(), u"spritf", 0, options, &found).status !=
                LumpsStatus::ok ||
            found.found)
            std::abort();
}

void IndexLines(benchmark::State& state)
{
    const std::u16string& text = TenMegabyteText();
    LumpsLineIndex index;
    for (auto _ : state)
        if (LumpsIndexLines(text.data(), text.size(), &index).status != LumpsStatus::ok)
            std::abort();
    state.counters["lines"] = static_cast<double>(index.starts.size());
}

// A directory of the 10 MB text, named and not: each is searched whole for a NUL byte.
void TypeDirectoryWithTheText(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count, and the WAD need not be built again.
    static WadRecord wad = [] {
        WadRecord made;
        PellamAllocWad(&made);
        const std::vector<uint8_t>& bytes = TenMegabytes();
        for (const char* name : {"DEHACKED", "NOTES"}) {
            // "DEHACKED" fills all 8 characters, where strncpy writes no terminator. The ninth
            // byte stays zero and ends the name.
            char padded[9] = {};
            std::strncpy(padded, name, 8);
            // Inserting at numEntries appends, after which the new entry is the one at numEntries
            // - 1.
            PellamInsertEntry(&made, made.numEntries, padded);
            PellamReplaceEntry(&made, made.numEntries - 1, padded, bytes.data(),
                               static_cast<int32_t>(bytes.size()));
        }
        return made;
    }();
    for (auto _ : state) {
        const std::vector<LumpsType> types = LumpsTypeDirectory(wad);
        if (types[0] != LumpsType::text || types[1] != LumpsType::text)
            std::abort();
    }
    SetBytes(state, 2 * TenMegabytes().size());
}

}  // namespace

int main(int argc, char** argv)
{
    // These functions share one signature, which lets a single list hold them. EncodeText takes a
    // further argument and is registered through lambdas below.
    for (auto [name, function] : {std::pair{"WidenBytes/10MB", WidenBytes},
                                  std::pair{"DecodeText/10MB", DecodeText},
                                  std::pair{"ReplaceAllOfAWord/100000_times", ReplaceAllOfAWord},
                                  std::pair{"FindAWordThatIsNotThere/10MB", FindAWordThatIsNotThere},
                                  std::pair{"IndexLines/10MB", IndexLines},
                                  std::pair{"TypeDirectoryWithTheText/2x10MB",
                                            TypeDirectoryWithTheText}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EncodeEditedText/10MB",
                                 [](benchmark::State& state) { EncodeText(state, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EncodeUnchangedText/10MB",
                                 [](benchmark::State& state) { EncodeText(state, false); })
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Both names must match the registered ones. Nothing is printed when a filter leaves either
    // benchmark out, since its time then reads as 0.
    reporter.PrintRatio("Decode of 10 MB of text", "DecodeText/10MB", "WidenBytes/10MB");
    return 0;
}

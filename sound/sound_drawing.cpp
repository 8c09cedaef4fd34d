/*
 * Draws a sound into a memory bitmap in one of three ways: sample ranges, speaker tones as a
 * stepped line, or notes as bars. Each drawing clears the whole bitmap, maps values to rows
 * (higher values to smaller row numbers) and time to columns, and lays grid lines before the trace
 * or notes that may cover them. Pixels are stored row after row, size.cx to a row, and nothing is
 * kept between calls.
 */
#include "sound/sound_drawing.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t kBackground = 0xFFFFFF;
constexpr uint32_t kAxis = 0xC0C0C0;
constexpr uint32_t kTrace = 0x000080;

// The 16 colours of the MIDI channels; channel 9, the drums, in black.
constexpr uint32_t kChannelColours[16] = {
    0x0000C0, 0xC00000, 0x008000, 0x808000, 0x800080, 0x008080, 0xC06000, 0x606060,
    0x4040FF, 0x000000, 0xFF4040, 0x00A0A0, 0xA000A0, 0x60A000, 0x804000, 0x2080C0};

void Fill(MemoryBitmap& plot, uint32_t colour)
{
    std::fill(plot.bits, plot.bits + static_cast<size_t>(plot.size.cx) * plot.size.cy, colour);
}

// Rows [top, bottom] of column x, cut to the bitmap.
void VerticalLine(MemoryBitmap& plot, int x, int top, int bottom, uint32_t colour)
{
    if (x < 0 || x >= plot.size.cx)
        return;
    // The ends may come in either order, but must be sorted before the cut. A line wholly outside
    // then has top beyond bottom and the loop draws nothing.
    if (top > bottom)
        std::swap(top, bottom);
    top = std::max(top, 0);
    bottom = std::min<int>(bottom, plot.size.cy - 1);
    for (int y = top; y <= bottom; ++y)
        plot.bits[static_cast<size_t>(y) * plot.size.cx + x] = colour;
}

// Columns [left, right) of rows [top, bottom), cut to the bitmap.
void Box(MemoryBitmap& plot, int left, int top, int right, int bottom, uint32_t colour)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min<int>(right, plot.size.cx);
    bottom = std::min<int>(bottom, plot.size.cy);
    // A box outside the bitmap can have right below left after the cut; the larger of the two
    // makes the fill empty instead of reversed.
    for (int y = top; y < bottom; ++y)
        std::fill(plot.bits + static_cast<size_t>(y) * plot.size.cx + left,
                  plot.bits + static_cast<size_t>(y) * plot.size.cx + std::max(left, right),
                  colour);
}

}  // namespace

void DrawWaveform(MemoryBitmap& plot, const LumpsSound& sound, const LumpsWaveform& waveform)
{
    Fill(plot, kBackground);
    const int height = plot.size.cy;
    // Sample 255 lands on row 0 and sample 0 on the last row. With height 101, sample 128 gives
    // 127 * 100 / 255 = row 49, where the axis goes.
    const auto rowOf = [height](int sample) { return (255 - sample) * (height - 1) / 255; };
    Box(plot, 0, rowOf(128), plot.size.cx, rowOf(128) + 1, kAxis);
    const std::vector<LumpsSampleRange> columns = LumpsWaveformColumns(
        sound.samples, waveform, 0, sound.samples.size(), plot.size.cx);
    for (size_t x = 0; x < columns.size(); ++x)
        if (!columns[x].Empty())
            VerticalLine(plot, static_cast<int>(x), rowOf(columns[x].high), rowOf(columns[x].low),
                         kTrace);
}

void DrawSpeakerSteps(MemoryBitmap& plot, const LumpsSpeakerSound& sound)
{
    Fill(plot, kBackground);
    const size_t ticks = sound.tones.size();
    const int width = plot.size.cx;
    const int height = plot.size.cy;
    // Tones run from 1 to 127, hence the span of 126: tone 127 is row 0, tone 1 the last row.
    const auto rowOf = [height](int tone) { return (127 - tone) * (height - 1) / 126; };
    const auto sounding = [](uint8_t tone) { return tone >= 1 && tone <= 127; };
    int previousRow = -1;  // the row where the column before ended, -1 after silence
    for (int x = 0; x < width && ticks > 0; ++x) {
        // The ticks under this column; at least one, so a short sound fills the width.
        const size_t first = ticks * static_cast<size_t>(x) / static_cast<size_t>(width);
        // With 3 ticks on 10 columns, column 4 starts at tick 1 and its end also divides to 1, so
        // it is raised to 2. With 100 ticks, each column covers 10.
        const size_t end = std::max(first + 1, ticks * static_cast<size_t>(x + 1) / width);
        // These start values mean no tone yet; bottom still at -1 after the loop marks a silent
        // column. last follows the final tick alone, so it returns to -1 if that tick is silent.
        int top = height, bottom = -1, last = -1;
        for (size_t t = first; t < end && t < ticks; ++t) {
            last = sounding(sound.tones[t]) ? rowOf(sound.tones[t]) : -1;
            if (last >= 0) {
                top = std::min(top, last);
                bottom = std::max(bottom, last);
            }
        }
        // Joins the step to the column before, but only when sound runs across the border. Coming
        // from row 80 to row 40, the line covers 40 to 80; after silence the gap stays.
        if (bottom >= 0 && sounding(sound.tones[first]) && previousRow >= 0) {
            top = std::min(top, previousRow);
            bottom = std::max(bottom, previousRow);
        }
        if (bottom >= 0)
            VerticalLine(plot, x, top, bottom, kTrace);
        previousRow = last;
    }
}

void DrawPianoRoll(MemoryBitmap& plot, const LumpsMusic& music)
{
    Fill(plot, kBackground);
    // Without notes the key range below would stay inverted and keys would be negative.
    if (music.notes.empty())
        return;
    int lowKey = 127, highKey = 0;
    // Notes that ring past the stated length stretch the time scale, so they still end within the
    // width.
    double end = music.lengthSeconds;
    for (const LumpsMidiNote& note : music.notes) {
        lowKey = std::min<int>(lowKey, note.key);
        highKey = std::max<int>(highKey, note.key);
        end = std::max(end, note.startSeconds + note.lengthSeconds);
    }
    const int keys = highKey - lowKey + 1;
    const int width = plot.size.cx;
    const int height = plot.size.cy;
    // A key's lower edge is the top of the key below, so rows meet without gaps. For keys 60 to 71
    // on height 120, key 71 starts at row 0, key 60 at 110, and topOf(59) gives 120.
    const auto topOf = [&](int key) { return (highKey - key) * height / keys; };
    for (int key = lowKey; key <= highKey; ++key)
        if (key % 12 == 0)
            Box(plot, 0, topOf(key - 1) - 1, width, topOf(key - 1), kAxis);  // C's lower edge
    // The test avoids dividing by zero when all times are zero. At width 400, second 2 of 8 is
    // column 100.
    const auto columnOf = [&](double seconds) {
        return end > 0 ? static_cast<int>(seconds / end * width) : 0;
    };
    for (const LumpsMidiNote& note : music.notes) {
        const int left = columnOf(note.startSeconds);
        // Widened to at least one column for very short notes, as bottom is to one row when there
        // are more keys than rows.
        const int right = std::max(left + 1, columnOf(note.startSeconds + note.lengthSeconds));
        const int top = topOf(note.key);
        const int bottom = std::max(top + 1, topOf(note.key - 1));
        Box(plot, left, top, right, bottom, kChannelColours[note.channel & 15]);
    }
}

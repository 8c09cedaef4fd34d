// Standard MIDI files read into notes and playable events, MUS through its conversion, and the
// facts a sound window shows of them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

// A chunk starts with a four-byte type and a four-byte length, which does not count these 8 bytes.
constexpr size_t kChunkHead = 8;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note until a tempo change
// Channels count from 0 here, so this is the one that General MIDI calls channel 10.
constexpr uint8_t kDrumChannel = 9;

// The position in the table is the program number counted from 0, so the order must stay as it is.
constexpr const char* kGmNames[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)",
    "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
    "Distortion Guitar", "Guitar harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "SynthBrass 1", "SynthBrass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bag pipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

// MIDI files store numbers with the high byte first, so U16 and U32 of the shared header do not
// fit here.
uint16_t BigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t BigEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A variable-length number of at most four bytes at data[at]; false when it is cut short.
bool ReadDelta(const uint8_t* data, size_t size, size_t& at, uint32_t* value)
{
    *value = 0;
    // Each byte adds seven bits, high ones first, and its top bit says that another follows: 0x81
    // 0x48 gives 1 * 128 + 72 = 200. Event lengths are read this way too. On failure, at has
    // already moved past the bytes read.
    for (int i = 0; i < 4; ++i) {
        if (at >= size)
            return false;
        const uint8_t part = data[at++];
        *value = *value << 7 | (part & 0x7F);
        if ((part & 0x80) == 0)
            return true;
    }
    return false;  // a fifth byte would be needed: no MIDI number is that long
}

// The notes of one track that have started and not ended, by channel and key, oldest first.
struct OpenNotes {
    // A queue that moves head forward instead of erasing; ended notes stay in front of head until
    // EndAll.
    struct Slot {
        std::vector<size_t> notes;  // indices into the music's notes
        size_t head = 0;            // the oldest still open
    };
    // One slot for each of 16 channels times 128 keys. LumpsReadMidi passes the same object to all
    // tracks, so this is allocated once per file.
    std::vector<Slot> slots = std::vector<Slot>(16 * 128);
    std::vector<size_t> used;  // slots that have held a note in this track

    // Needs channel below 16 and key below 128, which ReadTrack ensures by rejecting data bytes
    // with the top bit set. Channel 9, key 36 is slot 9 * 128 + 36 = 1188.
    void Start(uint8_t channel, uint8_t key, size_t note)
    {
        Slot& slot = slots[channel * 128 + key];
        // Ending a note leaves it in the vector, so this is true just for the first note of the
        // slot in a track, and used lists no slot twice.
        if (slot.notes.empty())
            used.push_back(channel * 128u + key);
        slot.notes.push_back(note);
    }
    // The oldest open note of channel and key, or false.
    bool End(uint8_t channel, uint8_t key, size_t* note)
    {
        Slot& slot = slots[channel * 128 + key];
        // Covers both a slot that held no note and one whose notes have all ended. If a key is
        // struck twice before its release, the first release ends the first note.
        if (slot.head == slot.notes.size())
            return false;
        *note = slot.notes[slot.head++];
        return true;
    }
    // Ends every open note at tick; empties the slots for the next track.
    void EndAll(std::vector<LumpsMidiNote>& notes, uint64_t tick)
    {
        // Going through used alone spares a visit to all 2048 slots after each track.
        for (size_t index : used) {
            Slot& slot = slots[index];
            for (size_t i = slot.head; i < slot.notes.size(); ++i)
                notes[slot.notes[i]].lengthTicks = tick - notes[slot.notes[i]].startTick;
            slot.notes.clear();
            slot.head = 0;
        }
        used.clear();
    }
};

// The events and notes of one track (number, counted from 0) of data[0, size).
void ReadTrack(const uint8_t* data, size_t size, int number, LumpsMusic* music, OpenNotes& open,
               LumpsResult& result)
{
    const std::string track = "Track " + std::to_string(number + 1);
    uint64_t tick = 0;
    uint8_t running = 0;
    size_t at = 0;
    while (at < size) {
        uint32_t delta;
        // A delta with no event behind it counts as cut short too, and the check lets data[at] be
        // read below.
        if (!ReadDelta(data, size, at, &delta) || at >= size) {
            Damage(result, track + " ends inside an event.");
            break;
        }
        tick += delta;
        uint8_t status = data[at];
        // Running status: a byte without the top bit is already the first data byte of an event
        // that repeats the last channel status, so at stays on it. After 90 3C 40, the bytes 00 3C
        // 00 are a delta of 0 and another 0x90 event.
        if (status & 0x80)
            ++at;
        else if (running != 0)
            status = running;
        else {
            Damage(result, track + " has a data byte where an event should start.");
            break;
        }
        if (status < 0xF0) {
            running = status;
            const uint8_t kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            const size_t count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            // Written as a subtraction because at never exceeds size here, so it cannot wrap.
            if (count > size - at) {
                Damage(result, track + " ends inside an event.");
                break;
            }
            const uint8_t data1 = data[at], data2 = count == 2 ? data[at + 1] : 0;
            if ((data1 | data2) & 0x80) {
                Damage(result, track + " has a status byte where a data byte should be.");
                break;
            }
            at += count;
            // A tempo of 0 marks a channel event; tempo changes carry their tempo and a status of
            // 0. Clock and Finish tell the two apart by this.
            music->events.push_back({tick, 0, status, data1, data2});
            const uint8_t channel = status & 0x0F;
            size_t note;
            // A note-on with velocity 0 is a note-off by the MIDI standard, so it falls through to
            // the branch below.
            if (kind == 0x90 && data2 > 0) {
                // The size before push_back is the index the new note will get. Such indices hold
                // until Finish sorts the notes, by which time every track has closed its own.
                open.Start(channel, data1, music->notes.size());
                LumpsMidiNote started;
                started.startTick = tick;
                started.key = data1;
                started.channel = channel;
                started.velocity = data2;
                // An end without an open note changes no note, though its event stays in the list.
                music->notes.push_back(started);
            } else if ((kind == 0x80 || kind == 0x90) && open.End(channel, data1, &note)) {
                music->notes[note].lengthTicks = tick - music->notes[note].startTick;
            }
            continue;
        }
        // Meta events and sysex end running status.
        running = 0;
        // Of the statuses from 0xF0 up, a file may hold meta events (0xFF) and the two sysex
        // forms; the rest have no length to skip by, so reading stops here.
        if (status != 0xFF && status != 0xF0 && status != 0xF7) {
            Damage(result, track + " holds a byte that is no event.");
            break;
        }
        // Stays 0 for sysex, which has a length but no type byte.
        uint8_t type = 0;
        if (status == 0xFF) {
            if (at >= size) {
                Damage(result, track + " ends inside an event.");
                break;
            }
            type = data[at++];
        }
        uint32_t length;
        if (!ReadDelta(data, size, at, &length) || length > size - at) {
            Damage(result, track + " ends inside an event.");
            break;
        }
        const uint8_t* body = data + at;
        at += length;
        // Bytes behind the end marker are not read. A track that simply runs out between events
        // ends the loop as well, without being marked damaged.
        if (status == 0xFF && type == 0x2F)
            break;  // the end of the track
        // Three bytes, high one first, in microseconds a quarter note: 07 A1 20 is 500000. A tempo
        // of 0 is dropped, since 0 in an event means that it is no tempo change.
        if (status == 0xFF && type == 0x51 && length >= 3) {
            const uint32_t tempo = static_cast<uint32_t>(body[0]) << 16 | body[1] << 8 | body[2];
            if (tempo > 0)
                music->events.push_back({tick, tempo, 0, 0, 0});
        }
    }
    // Reached from every break above too, so a damaged track keeps what was read, and its hanging
    // notes end at the last tick reached.
    open.EndAll(music->notes, tick);
    // Tracks play side by side, so the music is as long as its longest track, not the sum of them.
    music->lengthTicks = std::max(music->lengthTicks, tick);
}

// Ticks to seconds through the tempo changes (or the SMPTE rate) of the music's events.
class Clock {
public:
    // The events must be sorted by tick already: the differences below are unsigned and would wrap
    // if a change came before the last segment.
    explicit Clock(const LumpsMusic& music)
    {
        // The high byte is the negative frame rate: 0xE728 has 0xE7 = -25 and 0x28 = 40, so 25 *
        // 40 = 1000 ticks a second. Tempo changes have no effect on this kind of time, so one
        // segment does.
        if (music.division & 0x8000) {
            // SMPTE: frames a second (24, 25, 29 for 29.97, 30) times ticks a frame.
            const int frames = -static_cast<int8_t>(music.division >> 8);
            const double rate = frames == 29 ? 29.97 : frames;
            const double perSecond = rate * (music.division & 0xFF);
            segments_.push_back({0, 0, perSecond > 0 ? 1 / perSecond : 0});
            return;
        }
        const double quarter = music.division;
        // Microseconds a quarter over 1e6 and over ticks a quarter give seconds a tick: with a
        // division of 100, 0.5 / 100 = 0.005. This first segment at tick 0 holds until a tempo
        // change.
        segments_.push_back({0, 0, kDefaultTempo / 1e6 / quarter});
        for (const LumpsMidiEvent& event : music.events) {
            if (event.tempo == 0)
                continue;
            const Segment& last = segments_.back();
            // The time up to the change runs at the old rate. With a division of 100, a change at
            // tick 200 falls at 1.0 s; if it sets 1000000, ticks then last 0.01 s and tick 300 is
            // at 2.0 s.
            const double seconds = last.seconds + (event.tick - last.tick) * last.secondsPerTick;
            // A change at the start of the last segment replaces its rate, as one at tick 0 does
            // with the default; of several at one tick, the last wins.
            if (event.tick == last.tick)
                segments_.back().secondsPerTick = event.tempo / 1e6 / quarter;
            else
                segments_.push_back({event.tick, seconds, event.tempo / 1e6 / quarter});
        }
    }

    double Seconds(uint64_t tick) const
    {
        // Finds the first segment that starts after tick; the one before it is in force. There is
        // one before it for any tick, because the first segment starts at 0.
        const auto after = std::upper_bound(
            segments_.begin(), segments_.end(), tick,
            [](uint64_t t, const Segment& segment) { return t < segment.tick; });
        const Segment& segment = *(after - 1);
        return segment.seconds + (tick - segment.tick) * segment.secondsPerTick;
    }

private:
    struct Segment {
        uint64_t tick;
        double seconds;  // at tick
        double secondsPerTick;
    };
    std::vector<Segment> segments_;
};

// Timing, programs and channels of the notes, once all tracks are read.
void Finish(LumpsMusic* music)
{
    // Tracks were read one after another, so their events have to be merged by tick. The sort is
    // stable to keep events of one tick in file order, such as a program change ahead of its note.
    std::stable_sort(
        music->events.begin(), music->events.end(),
        [](const LumpsMidiEvent& a, const LumpsMidiEvent& b) { return a.tick < b.tick; });
    std::sort(music->notes.begin(), music->notes.end(),
              [](const LumpsMidiNote& a, const LumpsMidiNote& b) {
                  if (a.startTick != b.startTick)
                      return a.startTick < b.startTick;
                  return a.channel != b.channel ? a.channel < b.channel : a.key < b.key;
              });
    // Built after the sort, on which its segments depend.
    const Clock clock(*music);
    uint8_t programs[16] = {};
    bool heard[128] = {};
    size_t event = 0;
    for (LumpsMidiNote& note : music->notes) {
        // Both lists are in tick order, so the event index just moves forward and the whole pass
        // is linear. Program changes at the note's own tick count for it, hence <= rather than <.
        for (; event < music->events.size() && music->events[event].tick <= note.startTick; ++event)
            if (music->events[event].tempo == 0 && (music->events[event].status & 0xF0) == 0xC0)
                programs[music->events[event].status & 0x0F] = music->events[event].data1;
        note.program = programs[note.channel];
        note.startSeconds = clock.Seconds(note.startTick);
        // The difference of two clock readings, so that a tempo change in the middle of a note is
        // counted.
        note.lengthSeconds = clock.Seconds(note.startTick + note.lengthTicks) - note.startSeconds;
        music->channels |= static_cast<uint16_t>(1u << note.channel);
        // Notes on the drum channel set a flag instead of listing a program, since General MIDI
        // keys there choose drums. Other programs are listed once each, in the order first heard.
        if (note.channel == kDrumChannel)
            music->drums = true;
        else if (!heard[note.program]) {
            heard[note.program] = true;
            music->programs.push_back(note.program);
        }
    }
    // Taken from the tracks' length, so silence after the last note is included.
    music->lengthSeconds = clock.Seconds(music->lengthTicks);
}

// A count of 1 takes the singular, any other the plural, 0 included: "1 tick", "0 ticks", "1,200
// ticks".
std::string Counted(size_t count, const char* one, const char* many)
{
    return Grouped(count) + " " + (count == 1 ? one : many);
}

}  // namespace

LumpsResult LumpsReadMidi(const uint8_t* bytes, size_t size, LumpsMusic* music)
{
    *music = LumpsMusic();
    if (bytes == nullptr || size < kChunkHead || std::memcmp(bytes, "MThd", 4) != 0)
        return Refused("The lump is not a MIDI file.");
    const uint32_t headerSize = BigEndian32(bytes + 4);
    // The fields read below end at byte 14, which a header of at least 6 bytes covers. A longer
    // header is accepted and its extra bytes are skipped.
    if (headerSize < 6 || headerSize > size - kChunkHead)
        return Refused("The MIDI file's header is cut short.");
    music->fileFormat = BigEndian16(bytes + 8);
    const uint16_t listed = BigEndian16(bytes + 10);
    music->division = BigEndian16(bytes + 12);
    // Clock divides by the division, or by the ticks a frame in its low byte for SMPTE time, so
    // neither may be 0.
    if (music->division == 0 || ((music->division & 0x8000) != 0 && (music->division & 0xFF) == 0))
        return Refused("The MIDI file's time division is 0.");
    try {
        LumpsResult result;
        OpenNotes open;
        // At most size, by the header check above; the loop keeps it so, which lets size - at
        // stand without a wrap.
        size_t at = kChunkHead + headerSize;
        // Stops at the number of tracks the header lists; chunks behind them are not read.
        while (music->trackCount < listed) {
            // The next "MTrk", skipping chunks of other kinds.
            const uint8_t* head = bytes + at;
            if (size - at < kChunkHead)
                break;
            const bool isTrack = std::memcmp(head, "MTrk", 4) == 0;
            size_t length = BigEndian32(head + 4);
            at += kChunkHead;
            // A track that claims too much is cut to what is left and still read: 5,000 bytes
            // listed with 1,200 remaining reads 1,200. For another kind of chunk there is nothing
            // to save, and the search ends.
            if (length > size - at) {
                if (!isTrack)
                    break;
                Damage(result, "Track " + std::to_string(music->trackCount + 1) + " lists " +
                                   Grouped(length) + " bytes but the file holds " +
                                   Grouped(size - at) + ".");
                length = size - at;
            }
            if (isTrack)
                ReadTrack(bytes + at, length, music->trackCount++, music, open, result);
            at += length;
        }
        if (music->trackCount < listed)
            Damage(result, "The file holds " + std::to_string(music->trackCount) + " of the " +
                               std::to_string(listed) + " tracks it lists.");
        // Runs for damaged files too, so the notes that were read get their times and programs.
        Finish(music);
        return result;
    } catch (const std::bad_alloc&) {
        *music = LumpsMusic();
        return OutOfMemory();
    }
}

// Chooses the reader by the first four bytes; MUS is converted to MIDI in memory first, so both
// kinds share one reader.
LumpsResult LumpsReadMusic(const uint8_t* bytes, size_t size, LumpsMusic* music)
{
    if (bytes != nullptr && size >= 4 && std::memcmp(bytes, "MUS\x1A", 4) == 0) {
        std::vector<uint8_t> midi;
        const LumpsResult converted = LumpsMusToMidi(bytes, size, &midi);
        // A damaged conversion goes on with the MIDI data it did produce; just a refusal stops
        // here.
        if (converted.status == LumpsStatus::refused) {
            *music = LumpsMusic();
            return converted;
        }
        const LumpsResult read = LumpsReadMidi(midi.data(), midi.size(), music);
        // Has to follow LumpsReadMidi, which resets the whole music at its start.
        music->source = LumpsMusicFormat::mus;
        // Trouble found in the conversion goes before trouble in the converted data, as it
        // concerns the lump itself.
        return converted.status != LumpsStatus::ok ? converted : read;
    }
    if (bytes != nullptr && size >= 4 && std::memcmp(bytes, "MThd", 4) == 0)
        return LumpsReadMidi(bytes, size, music);
    *music = LumpsMusic();
    return Refused("The lump is neither MUS music nor a MIDI file.");
}

// Gives an empty text for numbers outside 0 to 127. The texts are constants, so the caller has
// nothing to free.
const char* LumpsGmInstrumentName(int32_t program)
{
    return program >= 0 && program < 128 ? kGmNames[program] : "";
}

std::vector<std::string> LumpsMusicInstrumentNames(const LumpsMusic& music)
{
    try {
        std::vector<std::string> names;
        for (uint8_t program : music.programs)
            names.push_back(LumpsGmInstrumentName(program));
        // Drums have no entry in programs, so they are added last, as one instrument however many
        // are struck.
        if (music.drums)
            names.push_back("Drums");
        return names;
    } catch (const std::bad_alloc&) {
        // Out of memory gives an empty list, the same as music without notes.
        return {};
    }
}

// Builds one line such as "MIDI, 2 channels, 2 instruments (Violin, Drums), 1,920 ticks, 2.0 s".
// Music without notes has no brackets.
std::string LumpsMusicSummary(const LumpsMusic& music)
{
    try {
        int channels = 0;
        // Counts the set bits of the mask, one for each channel that played a note.
        for (int c = 0; c < 16; ++c)
            channels += (music.channels >> c) & 1;
        const std::vector<std::string> names = LumpsMusicInstrumentNames(music);
        std::string text = music.source == LumpsMusicFormat::mus ? "MUS" : "MIDI";
        text += ", " + Counted(static_cast<size_t>(channels), "channel", "channels") + ", " +
                Counted(names.size(), "instrument", "instruments");
        for (size_t i = 0; i < names.size(); ++i)
            text += (i == 0 ? " (" : ", ") + names[i];
        if (!names.empty())
            text += ")";
        char seconds[32];
        // snprintf cuts a text too long for the buffer and still ends it with a NUL.
        std::snprintf(seconds, sizeof seconds, "%.1f s", music.lengthSeconds);
        return text + ", " + Counted(music.lengthTicks, "tick", "ticks") + ", " + seconds;
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

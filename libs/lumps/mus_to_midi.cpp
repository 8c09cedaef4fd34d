// MUS music to a standard MIDI file of type 0; lumps.h lists the mapping.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

// Shorter lumps are refused, so the length at byte 4 and the start at byte 6 can be read without a
// further check.
constexpr size_t kMusHeader = 16;
constexpr uint16_t kDivision = 70;         // ticks a quarter note
constexpr uint32_t kTempo = 500000;        // microseconds a quarter note: 140 ticks a second
constexpr uint64_t kMaxDelta = 0x0FFFFFFF;  // what four bytes of a MIDI delta time hold
constexpr uint8_t kPercussion = 15;        // the MUS channel that MIDI plays on channel 9
constexpr uint8_t kFirstVolume = 127;

enum MusEvent : uint8_t {
    kRelease = 0,
    kPress = 1,
    kPitchWheel = 2,
    kSystem = 3,
    kController = 4,
    kMeasureEnd = 5,
    kScoreEnd = 6,
};

// MUS controllers 1-9 as MIDI controllers (0 is the program).
constexpr uint8_t kControllers[10] = {0, 0, 1, 7, 10, 11, 91, 93, 64, 67};
// MUS system events 10-14 as MIDI channel mode controllers.
constexpr uint8_t kSystemControllers[5] = {120, 123, 126, 127, 121};

// A one-to-one mapping: 0-8 stay, 9-14 move up to 10-15 and 15 takes the 9 left free, so no two
// MUS channels share a MIDI channel.
uint8_t MidiChannel(uint8_t musChannel)
{
    if (musChannel == kPercussion)
        return 9;
    return musChannel < 9 ? musChannel : static_cast<uint8_t>(musChannel + 1);
}

uint8_t Status(uint8_t kind, uint8_t channel)
{
    return static_cast<uint8_t>(kind | channel);
}

// Splits the value into groups of seven bits, lowest first, then writes them highest first with
// bit 7 set on every byte but the last. 200 is 1 * 128 + 72 and becomes 0x81 0x48. The value must
// not exceed kMaxDelta, as bits above the fourth group are dropped.
void PutDelta(std::vector<uint8_t>& out, uint64_t value)
{
    uint8_t groups[4];
    int count = 0;
    // The body runs at least once, so a delta time of zero still gets its one byte.
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The track being written: each event takes the delay gathered since the one before.
struct Track {
    std::vector<uint8_t>& bytes;
    uint64_t delay = 0;
    bool delayTooLong = false;

    void Event(std::initializer_list<uint8_t> event)
    {
        // The score loop stops the count at kMaxDelta + 1, so one past the limit is enough to tell
        // here that a delay did not fit.
        if (delay > kMaxDelta) {
            delay = kMaxDelta;
            delayTooLong = true;
        }
        PutDelta(bytes, delay);
        delay = 0;
        bytes.insert(bytes.end(), event);
    }
};

}  // namespace

// One pass over the score: an event byte, its data bytes, then its delay if bit 7 is set. Damage
// ends the pass at most; what was converted before it is kept and closed as a playable file. Only
// a lump without a MUS header and a lack of memory give no MIDI at all.
LumpsResult LumpsMusToMidi(const uint8_t* bytes, size_t size, std::vector<uint8_t>* midi)
{
    // Cleared before the checks, so a refused lump leaves no older music in the caller's vector.
    midi->clear();
    if (bytes == nullptr || size < kMusHeader || std::memcmp(bytes, "MUS\x1A", 4) != 0)
        return Refused("The lump is not MUS music.");
    LumpsResult result;
    const size_t scoreLength = U16(bytes + 4);
    size_t at = U16(bytes + 6);
    size_t end = at + scoreLength;
    if (at > size) {
        Damage(result, "The score starts at byte " + Grouped(at) + ", past the end of the lump (" +
                           Grouped(size) + " bytes).");
        // An empty score: the loop below is skipped and the file holds just the tempo and the end
        // of track.
        at = end = size;
    } else if (end > size) {
        Damage(result, "The score runs past the end of the lump: " + Grouped(size - at) +
                           " of its " + Grouped(scoreLength) + " bytes are there.");
        end = size;
    }
    try {
        // An event written takes two MUS bytes or more and makes at most four of MIDI (and a
        // delta time byte more for each delay byte): twice the score, and the header, tempo
        // and end of track.
        midi->reserve(64 + 2 * (end - at));
        std::vector<uint8_t>& out = *midi;
        // 22 bytes: the file header (length 6, format 0, one track, the division) and the track's
        // header, whose last four bytes stay zero until the track's length is known.
        const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                  kDivision >> 8, kDivision & 0xFF, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
        out.assign(header, header + sizeof header);
        Track track{out};
        // The tempo goes in three bytes, highest first: 500,000 is 07 A1 20.
        track.Event({0xFF, 0x51, 3, static_cast<uint8_t>(kTempo >> 16),
                     static_cast<uint8_t>(kTempo >> 8), static_cast<uint8_t>(kTempo)});
        // Kept by MUS channel number, since a press without a volume byte repeats the last volume
        // of its channel.
        uint8_t volumes[16];
        std::fill(volumes, volumes + 16, kFirstVolume);
        bool ended = false, cut = false;
        while (at < end && !ended && !cut) {
            const uint8_t event = bytes[at++];
            // Bit 7 says that a delay follows, bits 4-6 are the type and the low four the channel:
            // 0x93 is a press on channel 3 with a delay behind it.
            const uint8_t type = (event >> 4) & 7;
            const uint8_t channel = MidiChannel(event & 15);
            // Each type's data bytes, checked before any is read.
            const size_t data = type == kController                         ? 2
                                : type == kMeasureEnd || type == kScoreEnd ? 0
                                : type == kPress && at < end && (bytes[at] & 0x80) ? 2
                                                                                   : 1;
            // Tested before the data length, so that such a byte at the very end counts as an
            // unknown event and not as a cut one.
            if (type == 7) {
                Damage(result, "The score holds event type 7, which MUS does not define, at byte " +
                                   Grouped(at - 1) + ".");
                break;
            }
            // at never passes end, so the subtraction cannot wrap; a press as the last byte asks
            // for one data byte and stops here too.
            if (data > end - at) {
                cut = true;
                break;
            }
            const uint8_t* p = bytes + at;
            at += data;
            // Bit 7 of a press's key byte only announces the volume byte, and MIDI data bytes must
            // stay below 128.
            const uint8_t key = data > 0 ? p[0] & 0x7F : 0;
            switch (type) {
            case kRelease:
                // A MUS release carries no speed, so MIDI's middle value is sent.
                track.Event({Status(0x80, channel), key, 64});
                break;
            case kPress:
                if (data == 2)
                    volumes[event & 15] = p[1] & 0x7F;
                track.Event({Status(0x90, channel), key, volumes[event & 15]});
                break;
            case kPitchWheel: {
                // Eight bits become MIDI's fourteen: the MUS centre 128 gives 8192, sent as 0 and
                // 64, which is MIDI's centre.
                const int bend = p[0] << 6;
                track.Event({Status(0xE0, channel), static_cast<uint8_t>(bend & 0x7F),
                             static_cast<uint8_t>(bend >> 7)});
                break;
            }
            case kSystem:
                if (p[0] >= 10 && p[0] <= 14)
                    track.Event({Status(0xB0, channel), kSystemControllers[p[0] - 10], 0});
                break;
            case kController: {
                // A value above 127 would be read as a MIDI status byte.
                const uint8_t value = std::min<uint8_t>(p[1], 127);
                if (p[0] == 0)
                    track.Event({Status(0xC0, channel), value});
                else if (p[0] <= 9)
                    track.Event({Status(0xB0, channel), kControllers[p[0]], value});
                break;
            }
            case kScoreEnd:
                ended = true;
                break;
            default:  // the end of a measure: nothing to play
                break;
            }
            // Nothing after the score's end event is read, not even a delay it announces.
            if ((event & 0x80) == 0 || ended)
                continue;
            uint8_t part;
            do {
                if (at >= end) {
                    cut = true;
                    break;
                }
                part = bytes[at++];
                track.delay = std::min(track.delay * 128 + (part & 0x7F), kMaxDelta + 1);
            } while (part & 0x80);
        }
        if (cut)
            Damage(result, "The score ends inside an event or its delay.");
        if (!ended)
            Damage(result, "The score has no end event.");
        if (track.delayTooLong)
            Damage(result, "A delay is longer than a MIDI file can hold; it is cut short.");
        // MIDI requires this event, so it is written even when the score was cut or had no end of
        // its own.
        track.Event({0xFF, 0x2F, 0});
        std::vector<uint8_t> length;
        // The length counts what follows the 22 header bytes and goes into bytes 18-21. An empty
        // score gives 11: seven for the tempo, four for the end of track.
        PutBigEndian32(length, static_cast<uint32_t>(out.size() - sizeof header));
        std::copy(length.begin(), length.end(), out.begin() + sizeof header - 4);
        return result;
    } catch (const std::bad_alloc&) {
        // The swap gives the memory back, which clear() would keep, and leaves no half-written
        // file.
        std::vector<uint8_t>().swap(*midi);
        return OutOfMemory();
    }
}

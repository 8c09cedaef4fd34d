// The sound window: Freedoom's sounds and music opened from the directory, what it says of each
// kind and of damaged lumps, the waveform it draws, Export to WAV and MIDI checked against the
// lump bytes, Import of WAV, MIDI and MUS files and the refusal of bad ones, Play without a sound
// device, and following the document.
#include <windows.h>

#include <mmsystem.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "lumps.h"
#include "pellam.h"
#include "resource.h"
#include "sound/sound_window.h"
#include "tests/libs/sound_fixtures.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/app_state.h"
#include "ui/document.h"

using namespace ui;
using Data = std::vector<uint8_t>;
using soundtest::Chunk;
using soundtest::DmxLump;
using soundtest::FormatChunk;
using soundtest::MidiHeader;
using soundtest::MidiTrack;
using soundtest::MusLump;
using soundtest::Riff;
using soundtest::Wav8;

namespace {

uint32_t Little(const std::vector<uint8_t>& b, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | b[at + static_cast<size_t>(i)];
    return value;
}

// A WAV file read here chunk by chunk: its format fields and its data.
struct Wav {
    uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    Data data;
    bool read = false;
};

Wav ReadWavByHand(const std::vector<uint8_t>& file)
{
    Wav wav;
    if (file.size() < 12 || std::string(file.begin(), file.begin() + 4) != "RIFF" ||
        std::string(file.begin() + 8, file.begin() + 12) != "WAVE")
        return wav;
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string tag(file.begin() + static_cast<long>(at),
                              file.begin() + static_cast<long>(at) + 4);
        const uint32_t size = Little(file, at + 4, 4);
        if (at + 8 + size > file.size())
            return wav;
        if (tag == "fmt ") {
            wav.format = Little(file, at + 8, 2);
            wav.channels = Little(file, at + 10, 2);
            wav.rate = Little(file, at + 12, 4);
            wav.bits = Little(file, at + 22, 2);
        } else if (tag == "data") {
            wav.data.assign(file.begin() + static_cast<long>(at) + 8,
                            file.begin() + static_cast<long>(at + 8 + size));
            wav.read = true;
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

HWND ActiveChild()
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

std::string Info(HWND window)
{
    return WindowText(GetDlgItem(window, IDC_SOUNDINFO));
}

std::vector<uint8_t> EntryBytes(int32_t index)
{
    const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, index);
    return std::vector<uint8_t>(bytes.data, bytes.data + bytes.size);
}

// Ticks of PC speaker tones: u16 0, u16 count, the tones.
Data SpeakerLump(const Data& tones)
{
    return soundtest::Join({{0, 0, static_cast<uint8_t>(tones.size()),
                             static_cast<uint8_t>(tones.size() >> 8)},
                            tones});
}

// A MUS score: channel 0 plays key 60 at volume 100 for 70 ticks, then the score ends.
const Data kMusScore = {0x90, 0x80 | 60, 100, 70, 0x00, 60, 0x60};

// A MIDI file: one track, one note of a quarter (96 ticks) on channel 0.
Data SmallMidi()
{
    return soundtest::Join({MidiHeader(0, 1, 96),
                            MidiTrack({0, 0xC0, 56, 0, 0x90, 64, 100, 96, 0x80, 64, 0, 0, 0xFF,
                                       0x2F, 0})});
}

// Why the library refuses a WAV or MIDI file; the window's own words for any other file.
std::string ReadReason(const Data& file)
{
    LumpsSound sound;
    LumpsMusic music;
    if (file[0] == 'R')
        return LumpsReadWav(file.data(), file.size(), &sound).reason;
    if (file[0] == 'M')
        return LumpsReadMusic(file.data(), file.size(), &music).reason;
    return "It is not a WAV, MIDI or MUS file.";
}

class SoundTest : public UiTest {
protected:
    // The program with a document of these entries and its directory window.
    void StartWith(const std::vector<FixtureEntry>& entries)
    {
        Start();
        OpenFixtureDocument(entries);
    }
    static int Index(const char* name) { return PellamGetEntryIndex(app.currentWad, name); }
    // Opens the entry by a double-click; its sound window, or null when none opened.
    static HWND Open(int index)
    {
        DoubleClickEntry(index);
        HWND window = ActiveChild();
        char name[64] = "";
        GetClassNameA(window, name, sizeof name);
        return std::string(name) == kSoundWindowClass ? window : nullptr;
    }
    // Export through the file dialog into the test's folder: the file written.
    static std::vector<uint8_t> Export(const std::string& file)
    {
        const std::string path = TestFolder() + file;
        DeleteFileA(path.c_str());
        Expect("Export Sound", ChooseFile(path));
        Command(IDM_EXPORT);
        return ReadFile(path);
    }
    static void Import(const std::string& file, const Data& bytes)
    {
        const std::string path = TestFolder() + file;
        WriteFile(path, bytes);
        Expect("Import Sound", ChooseFile(path));
        Command(IDM_IMPORT);
    }
};

// What the window says of each kind, and of a lump that reads only in part: the summary, and
// the damage with the library's reason. The plot is drawn of what was read all the same.
TEST_F(SoundTest, SaysWhatEachSoundIsAndWhatIsWrongWithADamagedOne)
{
    Data past = DmxLump(11025, Data(100, 200));
    past[4] = 200;  // the count runs past the lump's end
    const Data musOutside = [] {
        Data lump = MusLump(kMusScore);
        lump[4] = 0xFF;  // the score's length runs past the lump
        return lump;
    }();
    Data midiCut = SmallMidi();
    midiCut.resize(midiCut.size() - 3);  // the track's length runs past the end
    const struct {
        const char* name;
        Data lump;
        std::string info;
    } cases[] = {
        {"DSTONE", DmxLump(11025, Data(22050, 128)),
         "Digital sound: 11,025 Hz, 22,050 samples, 2.00 s"},
        {"DPTONE", SpeakerLump({0, 10, 10, 60}), "PC speaker sound: 4 tones, 0.03 s at 140 Hz"},
        {"D_TUNE", MusLump(kMusScore),
         "MUS, 1 channel, 1 instrument (Acoustic Grand Piano), 70 ticks, 0.5 s"},
        {"D_MIDI", SmallMidi(), "MIDI, 1 channel, 1 instrument (Trumpet), 96 ticks, 0.5 s"},
        {"DSPAST", past, ""},
        {"D_OUTSID", musOutside, ""},
        {"D_CUT", midiCut, ""},
    };
    std::vector<FixtureEntry> entries;
    for (const auto& c : cases)
        entries.push_back({c.name, c.lump});
    StartWith(entries);
    std::vector<HWND> windows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = Open(Index(c.name));
        ASSERT_NE(window, nullptr);
        windows.push_back(window);
        EXPECT_EQ(WindowText(window), c.name);
        EXPECT_EQ(GetMenu(app.frameWnd), app.soundMenu.menu);
        if (!c.info.empty()) {
            EXPECT_EQ(Info(window), c.info);
            continue;
        }
        // The reason is the library's; the window says it after what it could read.
        LumpsMusic music;
        LumpsSound sound;
        const LumpsResult read =
            c.lump[0] == 3 ? LumpsReadDmxSound(c.lump.data(), c.lump.size(), &sound)
                           : LumpsReadMusic(c.lump.data(), c.lump.size(), &music);
        ASSERT_EQ(read.status, LumpsStatus::damaged);
        const std::string info = Info(window);
        EXPECT_NE(info.find("\r\nDamaged: " + read.reason + " What could be read is shown."),
                  std::string::npos)
            << info;
    }
    EXPECT_EQ(ChildrenOfClass(kSoundWindowClass).size(), std::size(cases));
    // One window per entry: a second double-click brings the first back.
    EXPECT_EQ(Open(Index("DSTONE")), windows.front());
    EXPECT_EQ(ChildrenOfClass(kSoundWindowClass).size(), std::size(cases));
}

// The waveform: each pixel column from the lowest to the highest of its samples. A sound that is
// full scale in its first half and silent in its second reaches the top row only on the left.
// The rows of column x of the plot that are not white.
std::vector<int> DrawnRows(HDC dc, const RECT& area, int x)
{
    std::vector<int> rows;
    for (int y = area.top; y < area.bottom; ++y)
        if (GetPixel(dc, area.left + x, y) != RGB(255, 255, 255))
            rows.push_back(y - area.top);
    return rows;
}

// The plot's place: below the info text, 10 pixels in from the other sides.
RECT PlotArea(HWND window)
{
    RECT info;
    GetWindowRect(GetDlgItem(window, IDC_SOUNDINFO), &info);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&info), 2);
    RECT client;
    GetClientRect(window, &client);
    return {10, info.bottom + 10, client.right - 10, client.bottom - 10};
}

TEST_F(SoundTest, DrawsTheWaveformColumnByColumn)
{
    Data samples(4000, 128);
    for (size_t i = 0; i < 2000; ++i)
        samples[i] = i % 2 ? 255 : 0;
    StartWith({{"DSHALF", DmxLump(11025, samples)}});
    HWND window = Open(0);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    const RECT area = PlotArea(window);
    const int middle = (area.bottom - area.top - 1) / 2;
    HDC dc = GetDC(window);
    const int width = area.right - area.left;
    for (int x : {1, width / 4, width / 2 - 2}) {
        EXPECT_NE(GetPixel(dc, area.left + x, area.top), RGB(255, 255, 255)) << x;
        EXPECT_NE(GetPixel(dc, area.left + x, area.bottom - 1), RGB(255, 255, 255)) << x;
    }
    // Silence: one row drawn, across the middle.
    for (int x : {width / 2 + 2, width * 3 / 4, width - 2}) {
        const std::vector<int> drawn = DrawnRows(dc, area, x);
        ASSERT_EQ(drawn.size(), 1u) << x;
        EXPECT_LE(std::abs(drawn.front() - middle), 1) << x;
    }
    ReleaseDC(window, dc);
}

// The tone steps: a low tone for the first half, a high one for the second, each one row high;
// the piano roll: key 48 on channel 1 for the first half, a drum on key 72 for the second, the
// lowest and the highest row of the keys the music spans.
TEST_F(SoundTest, DrawsToneStepsAndNotesWhereTheyAre)
{
    const Data tones = soundtest::Join({Data(70, 10), Data(70, 110)});
    const Data midi = soundtest::Join(
        {MidiHeader(0, 1, 96), MidiTrack({0, 0x90, 48, 100, 96, 0x80, 48, 0, 0, 0x99, 72, 100,
                                          96, 0x89, 72, 0, 0, 0xFF, 0x2F, 0})});
    StartWith({{"DPSTEPS", SpeakerLump(tones)}, {"D_ROLL", midi}});
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        HWND window = Open(index);
        ASSERT_NE(window, nullptr);
        UpdateWindow(window);
        const RECT area = PlotArea(window);
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        HDC dc = GetDC(window);
        if (index == 0) {
            const std::vector<int> left = DrawnRows(dc, area, width / 4);
            const std::vector<int> right = DrawnRows(dc, area, width * 3 / 4);
            ASSERT_EQ(left.size(), 1u);
            ASSERT_EQ(right.size(), 1u);
            EXPECT_GT(left.front(), right.front() + height / 2);  // tone 10 far below tone 110
        } else {
            const auto at = [&](int x, int y) { return GetPixel(dc, area.left + x, area.top + y); };
            const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
            const int low = height - 2, high = 1;  // inside the rows of keys 48 and 72
            EXPECT_NE(at(width / 4, low), white);
            EXPECT_NE(at(width / 4, low), black);
            EXPECT_EQ(at(width / 4, high), white);
            EXPECT_EQ(at(width * 3 / 4, high), black);
            EXPECT_EQ(at(width * 3 / 4, low), white);
        }
        ReleaseDC(window, dc);
    }
}

// Real data: a table of Freedoom's sounds and music, each exported as the file a player takes.
// A digital sound's WAV holds the samples between the padding at the lump's rate (read here
// from the bytes at their places); imported back, the entry takes the lump that the library
// writes for those samples. A PC speaker sound is rendered at 44,100 Hz, a tick a 140th of a
// second; MUS becomes the MIDI file that the library converts it to.
TEST_F(SoundTest, ExportsFreedoomSoundsAndImportsThemBack)
{
    ASSERT_TRUE(StartWithFreedoom());
    for (const char* name : {"DSPISTOL", "DSSHOTGN", "DSBAREXP"}) {
        SCOPED_TRACE(name);
        const int index = Index(name);
        ASSERT_NE(Open(index), nullptr);
        const std::vector<uint8_t> lump = EntryBytes(index);
        const Wav wav = ReadWavByHand(Export(std::string(name) + ".wav"));
        ASSERT_TRUE(wav.read);
        EXPECT_EQ(wav.format, 1u);
        EXPECT_EQ(wav.channels, 1u);
        EXPECT_EQ(wav.bits, 8u);
        EXPECT_EQ(wav.rate, Little(lump, 2, 2));
        const uint32_t count = Little(lump, 4, 4);
        EXPECT_EQ(wav.data, Data(lump.begin() + 8 + 16, lump.begin() + 8 + count - 16));

        Import(std::string(name) + ".wav", Wav8(wav.rate, wav.data));
        std::vector<uint8_t> written;
        ASSERT_EQ(LumpsWriteDmxSound({static_cast<uint16_t>(wav.rate), wav.data}, &written).status,
                  LumpsStatus::ok);
        EXPECT_EQ(EntryBytes(index), written);
    }
    {
        const int index = Index("DPPISTOL");
        ASSERT_NE(Open(index), nullptr);
        const std::vector<uint8_t> lump = EntryBytes(index);
        const Wav wav = ReadWavByHand(Export("DPPISTOL.wav"));
        EXPECT_EQ(wav.rate, 44100u);
        EXPECT_EQ(wav.data.size(), Little(lump, 2, 2) * 44100u / 140);
    }
    // Freedoom's music is MIDI, which goes out as it is.
    const int running = Index("D_RUNNIN");
    ASSERT_NE(Open(running), nullptr);
    EXPECT_EQ(Export("D_RUNNIN.mid"), EntryBytes(running));
    EXPECT_EQ(app.docSaved, 0);  // the imports changed the document
}

// MUS goes out as the MIDI file that the library converts it to.
TEST_F(SoundTest, ExportsMusAsMidi)
{
    const Data mus = MusLump(kMusScore);
    StartWith({{"D_TUNE", mus}});
    ASSERT_NE(Open(0), nullptr);
    std::vector<uint8_t> midi;
    ASSERT_EQ(LumpsMusToMidi(mus.data(), mus.size(), &midi).status, LumpsStatus::ok);
    EXPECT_EQ(Export("tune.mid"), midi);
}

// Every sound of freedoom2.wad through the command: a digital sound's WAV data is the lump's
// samples without the padding, at its rate; a PC speaker sound's is 44,100 Hz for its ticks.
// Opening, exporting and closing costs tens of milliseconds a sound under Wine, so the digital
// and the PC speaker sounds are a test case each.
class EverySoundTest : public SoundTest, public ::testing::WithParamInterface<LumpsType> {};

TEST_P(EverySoundTest, ExportsItsSamples)
{
    ASSERT_TRUE(StartWithFreedoom());
    const std::vector<LumpsType> types = LumpsTypeDirectory(*app.currentWad);
    int sounds = 0, wrong = 0;
    for (int i = 0; i < app.currentWad->numEntries; ++i) {
        if (types[static_cast<size_t>(i)] != GetParam())
            continue;
        ++sounds;
        HWND window = Open(i);
        const std::vector<uint8_t> lump = EntryBytes(i);
        const Wav wav = ReadWavByHand(Export("sound.wav"));
        bool right = window != nullptr && wav.read;
        if (right && GetParam() == LumpsType::dmxSound) {
            const uint32_t count = Little(lump, 4, 4);
            right = wav.rate == Little(lump, 2, 2) &&
                    wav.data == Data(lump.begin() + 24, lump.begin() + 8 + count - 16);
        } else if (right) {
            right = wav.rate == 44100 && wav.data.size() == Little(lump, 2, 2) * 44100u / 140;
        }
        if (!right && ++wrong <= 3)
            ADD_FAILURE() << i << ": not exported as its samples";
        SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    }
    EXPECT_EQ(sounds, GetParam() == LumpsType::dmxSound ? 103 : 107);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Freedoom, EverySoundTest,
                         ::testing::Values(LumpsType::dmxSound, LumpsType::speakerSound));

// Import: WAV variants become DMX sounds as the library writes them, MIDI and MUS files are
// stored as they are (and the window shows music then); a file that is none of these, or
// damaged, is refused with the reason, and the entry keeps its bytes.
TEST_F(SoundTest, ImportsWavMidiAndMusAndRefusesBadFiles)
{
    const Data stereo16 = Riff({FormatChunk(1, 2, 22050, 16),
                                 Chunk("data", {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00})});
    Data cutWav = Wav8(11025, Data(100, 130));
    cutWav.resize(60);
    const Data fastWav = Wav8(96000, Data(10, 130));
    Data cutMidi = SmallMidi();
    cutMidi.resize(cutMidi.size() - 3);
    const Data original = DmxLump(11025, {1, 2, 3});
    StartWith({{"DSTEST", original}});
    const struct {
        const char* file;
        Data bytes;
        bool taken;
        const char* infoStart;
    } cases[] = {
        {"stereo16.wav", stereo16, true, "Digital sound: 22,050 Hz, 2 samples"},
        // A lump of 64,000 bytes, as long as a raw screen.
        {"long.wav", Wav8(11025, Data(63960, 130)), true, "Digital sound: 11,025 Hz, 63,960"},
        {"tune.mid", SmallMidi(), true, "MIDI,"},
        {"tune.mus", MusLump(kMusScore), true, "MUS,"},
        {"notes.txt", {'h', 'e', 'l', 'l', 'o'}, false, nullptr},
        {"cut.wav", cutWav, false, nullptr},
        {"fast.wav", fastWav, false, nullptr},
        {"cut.mid", cutMidi, false, nullptr},
    };
    HWND window = Open(0);
    ASSERT_NE(window, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ReplaceEntryBytes(0, original);
        MarkDocumentChanged(nullptr, DocumentChange::lump);
        std::vector<uint8_t> expected = c.bytes;
        if (c.taken && c.bytes[0] == 'R') {
            LumpsSound sound;
            ASSERT_EQ(LumpsReadWav(c.bytes.data(), c.bytes.size(), &sound).status,
                      LumpsStatus::ok);
            ASSERT_EQ(LumpsWriteDmxSound(sound, &expected).status, LumpsStatus::ok);
        }
        if (!c.taken)
            Expect("Unable to import " + std::string(c.file) + ". " + ReadReason(c.bytes),
                   Press(IDOK));
        Import(c.file, c.bytes);
        EXPECT_EQ(EntryBytes(0), c.taken ? expected : original);
        if (c.taken) {
            EXPECT_EQ(Info(window).rfind(c.infoStart, 0), 0u) << Info(window);
        }
    }
}

// Wine here has no sound output: Play says so in one box, for each kind, and nothing else
// changes; Stop and Export still work afterwards.
TEST_F(SoundTest, PlayWithoutASoundDeviceSaysSoOnceAndChangesNothing)
{
    if (waveOutGetNumDevs() != 0 || midiOutGetNumDevs() != 0)
        GTEST_SKIP() << "this machine has a sound device";
    StartWith({{"DSTONE", DmxLump(11025, Data(1000, 200))},
               {"DPTONE", SpeakerLump({0, 10, 10, 60})},
               {"D_TUNE", MusLump(kMusScore)}});
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        HWND window = Open(index);
        ASSERT_NE(window, nullptr);
        const std::string info = Info(window);
        const std::vector<uint8_t> bytes = EntryBytes(index);
        TakeShown();
        Expect("No sound device", Press(IDOK));
        PressKey(VK_F5);
        EXPECT_EQ(TakeShown().size(), 1u);
        PressKey(VK_F5, false, true);  // Stop: nothing plays, nothing to say
        EXPECT_TRUE(TakeShown().empty());
        EXPECT_EQ(Info(window), info);
        EXPECT_EQ(EntryBytes(index), bytes);
        EXPECT_EQ(app.docSaved, 1);
        EXPECT_FALSE(Export(index == 2 ? "tune.mid" : "sound.wav").empty());
    }
}

// A sound that plays stops when its entry's bytes change, by an import, its Undo or Redo, as when
// the entry is deleted; an edit of another entry lets it play on. It needs a sound device, which
// Wine has with ALSA's null device as the default (docs/testing.md).
TEST_F(SoundTest, PlayingStopsWhenItsEntryChanges)
{
    if (waveOutGetNumDevs() == 0)
        GTEST_SKIP() << "this machine has no sound device";
    StartWith({{"DSTONE", DmxLump(11025, Data(110250, 200))},
               {"DSOTHER", DmxLump(11025, Data(100, 100))}});
    HWND window = Open(0);
    ASSERT_NE(window, nullptr);
    const int32_t only[] = {0, -1};
    const struct {
        const char* label;
        std::function<void()> change;
        bool playsOn;
    } changes[] = {
        {"another entry edited",
         [] { WriteEntryBytes(app.dirWnd, 1, DmxLump(22050, Data(100, 50))); }, true},
        {"an import", [] { Import("tone.wav", Wav8(22050, Data(110250, 90))); }, false},
        {"its Undo", [] { PressKey('Z', true); }, false},
        {"its Redo", [] { PressKey('Y', true); }, false},
        {"a delete", [&] {
             PellamDeleteEntries(app.currentWad, only);
             MarkDocumentChanged(nullptr, DocumentChange::directory);
         }, false},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.label);
        SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
        Pump();
        PressKey(VK_F5);  // again while it plays: it starts over
        ASSERT_TRUE(PlaysSound(window));
        c.change();
        EXPECT_EQ(PlaysSound(window), c.playsOn);
    }
}

// The window follows its entry: an edit elsewhere is shown, a rename or delete says the entry is
// gone, and the commands then refuse with that message.
TEST_F(SoundTest, FollowsItsEntryThroughTheDocument)
{
    StartWith({{"DSTONE", DmxLump(11025, Data(22050, 128))}});
    HWND window = Open(0);
    ASSERT_NE(window, nullptr);
    ReplaceEntryBytes(0, DmxLump(22050, Data(22050, 128)));
    MarkDocumentChanged(nullptr, DocumentChange::lump);
    EXPECT_EQ(Info(window), "Digital sound: 22,050 Hz, 22,050 samples, 1.00 s");
    PellamRenameEntry(app.currentWad, 0, "DSOTHER");
    MarkDocumentChanged(nullptr, DocumentChange::directory);
    EXPECT_EQ(Info(window), "Digital sound: 22,050 Hz, 22,050 samples, 1.00 s");
    EXPECT_EQ(WindowText(window), "DSOTHER") << "the caption follows the rename";
    const int32_t only[] = {0, -1};
    PellamDeleteEntries(app.currentWad, only);
    MarkDocumentChanged(nullptr, DocumentChange::directory);
    const std::string gone = "DSOTHER is no longer in the WAD: it was deleted.";
    EXPECT_EQ(Info(window), gone);
    SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    Pump();
    Expect(gone, Press(IDOK));
    Command(IDM_EXPORT);
    Expect("Unable to play. No sound is shown.", Press(IDOK));
    Command(IDM_PLAY);
}

}  // namespace

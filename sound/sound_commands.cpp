/*
 * Turns lumps into sound files and back, and runs the dialogs and boxes around that. The two
 * conversions work only on the bytes handed to them: each empties its output first, chooses a
 * reader by type or by leading bytes, and leaves output only when every step was ok. ExportSound
 * converts before it asks for a path, while ImportSound needs the path first, then loads, converts
 * and checks the size. The document is written as the last step of an import, so an earlier return
 * leaves the entry alone.
 */
#include "sound/sound_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fosker.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"

namespace {

LumpsResult Refusal(const char* why)
{
    return {LumpsStatus::refused, why};
}

bool StartsWith(const uint8_t* bytes, size_t size, const char* magic)
{
    // The length test comes first, so a file shorter than the magic is not compared at all. The
    // magic ends at its first zero byte, so it cannot contain one.
    const size_t length = std::strlen(magic);
    return size >= length && std::memcmp(bytes, magic, length) == 0;
}

// The file name of a path, for a box.
std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

LumpsResult SoundFileOfLump(LumpsType type, const uint8_t* bytes, size_t size,
                            std::vector<uint8_t>* file)
{
    file->clear();
    LumpsResult result;
    switch (type) {
    case LumpsType::dmxSound: {
        LumpsSound sound;
        result = LumpsReadDmxSound(bytes, size, &sound);
        if (result.status == LumpsStatus::ok)
            result = LumpsWriteWav(sound, file);
        break;
    }
    // Tones become samples first and a WAV second. Each step runs only after an ok, so result
    // keeps the reason of the first one that failed.
    case LumpsType::speakerSound: {
        LumpsSpeakerSound speaker;
        LumpsSound pcm;
        result = LumpsReadSpeakerSound(bytes, size, &speaker);
        if (result.status == LumpsStatus::ok)
            result = LumpsRenderSpeakerSound(speaker, kLumpsSpeakerRenderRate, &pcm);
        if (result.status == LumpsStatus::ok)
            result = LumpsWriteWav(pcm, file);
        break;
    }
    case LumpsType::mus:
        result = LumpsMusToMidi(bytes, size, file);
        break;
    // The parsed music is only a check and is dropped; the file gets the lump's own bytes,
    // unchanged.
    case LumpsType::midi: {
        LumpsMusic music;
        result = LumpsReadMidi(bytes, size, &music);
        if (result.status == LumpsStatus::ok)
            file->assign(bytes, bytes + size);
        break;
    }
    default:
        result = Refusal("It is no sound or music.");
        break;
    }
    if (result.status != LumpsStatus::ok)
        file->clear();
    return result;
}

LumpsResult SoundLumpOfFile(const uint8_t* bytes, size_t size, std::vector<uint8_t>* lump)
{
    lump->clear();
    LumpsResult result;
    // The leading bytes decide, not the file's extension.
    if (StartsWith(bytes, size, "RIFF")) {
        LumpsSound sound;
        result = LumpsReadWav(bytes, size, &sound);
        if (result.status == LumpsStatus::ok)
            result = LumpsWriteDmxSound(sound, lump);
    } else if (StartsWith(bytes, size, "MThd") || StartsWith(bytes, size, "MUS\x1A")) {
        LumpsMusic music;
        result = LumpsReadMusic(bytes, size, &music);
        if (result.status == LumpsStatus::ok)
            lump->assign(bytes, bytes + size);
    } else {
        result = Refusal("It is not a WAV, MIDI or MUS file.");
    }
    if (result.status != LumpsStatus::ok) {
        // A damaged file is refused too: the entry would take only part of it.
        result.status = LumpsStatus::refused;
        lump->clear();
    }
    return result;
}

void ExportSound(int32_t index, const std::string& name)
{
    const LumpsType type = LumpsTypeEntry(*app.currentWad, index);
    const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, index);
    std::vector<uint8_t> file;
    const LumpsResult made = SoundFileOfLump(type, bytes.data, bytes.size, &file);
    // The size is tested only once the conversion has passed. The limit is there for the int32_t
    // cast in the save below.
    if (Refused(made.status != LumpsStatus::ok,
                ("Unable to export " + name + ". " + made.reason).c_str(), MB_ICONWARNING) ||
        Refused(file.size() > INT32_MAX, "The file would be too large to save.", MB_ICONWARNING))
        return;
    char path[kPathSize] = "";
    // Must agree with SoundFileOfLump: mus leaves it as MIDI too, so both types need the MIDI
    // choice in the dialog.
    const bool midi = type == LumpsType::mus || type == LumpsType::midi;
    if (!ChooseSoundToExport(path, midi))
        return;
    if (!FoskerSaveLump(file.data(), static_cast<int32_t>(file.size()), path))
        Tell(app.frameWnd, "Error saving file", MB_ICONWARNING);
}

bool ImportSound(HWND window, int32_t index)
{
    char path[kPathSize] = "";
    if (!ChooseSoundToImport(path))
        return false;
    // Starts null so that the free after a failed load is valid even if nothing was allocated.
    uint8_t* data = nullptr;
    int32_t size = 0;
    if (!FoskerLoadLump(&data, &size, path)) {
        std::free(data);
        Tell(app.frameWnd, "Could not open file", MB_ICONWARNING);
        return false;
    }
    std::vector<uint8_t> lump;
    const LumpsResult made = SoundLumpOfFile(data, static_cast<size_t>(size), &lump);
    // The lump has its own copy of what it needs, so the buffer goes here, ahead of the returns
    // below.
    std::free(data);
    if (Refused(made.status != LumpsStatus::ok,
                ("Unable to import " + FileName(path) + ". " + made.reason).c_str(),
                MB_ICONWARNING))
        return false;
    // Measures the converted lump, not the file, since a WAV changes size on its way to a DMX
    // sound.
    if (Refused(!FoskerLumpFits(app.currentWad, index, static_cast<int64_t>(lump.size())),
                "The sound would make the WAD too large to save.", MB_ICONWARNING))
        return false;
    WriteEntryBytes(window, index, lump, "Import Sound");
    return true;
}

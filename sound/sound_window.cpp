/*
 * Runs an MDI child window on one sound entry, with its state in a SoundWindow record attached at
 * creation. ReadEntryAgain finds the entry, lets ReadSound fill the member for its type, and has
 * DrawPlot render that into a memory bitmap, which OnPaint copies to the screen. A resize makes a
 * new bitmap and draws the same data again; a document change or an import reads the entry anew.
 * Play hands the data to the player, whose done messages come back through SoundWindowProc.
 */
#include "sound/sound_window.h"

#include <algorithm>
#include <string>

#include "lumps.h"
#include "resource.h"
#include "sound/sound_commands.h"
#include "sound/sound_drawing.h"
#include "sound/sound_player.h"
#include "ui/app_state.h"
#include "ui/entry_ref.h"
#include "ui/mdi_child.h"
#include "ui/memory_bitmap.h"
#include "ui/message_box.h"
#include "ui/window_record.h"

namespace {

constexpr int kMargin = 10;
constexpr int kInfoLines = 3;  // the summary (two lines for music), and a damaged lump's fault
constexpr SIZE kPlotSize = {640, 240};  // the plot's size as the window opens

enum class Shown : uint8_t { nothing, digital, speaker, music };

// shown tells which of sound, speaker and music is in use; ReadEntryAgain empties the others. The
// player and the plot are released at WM_DESTROY, the record itself at WM_NCDESTROY.
struct SoundWindow {
    EntryRef entry;
    HWND info;
    // Pixels for kInfoLines lines of the info font, set in OnCreate before anything is placed.
    int infoHeight;
    Shown shown;
    LumpsSound sound;  // a digital sound's samples
    LumpsWaveform waveform;
    LumpsSpeakerSound speaker;
    LumpsMusic music;
    MemoryBitmap plot;
    RECT area;  // where the plot goes in the client area
    SoundPlayer player;
};

// The entry's sound as the library reads it; the info text says what it is, and what is wrong
// when it reads only in part.
Shown ReadSound(SoundWindow& w, const LumpsBytes& bytes, LumpsType type, std::string* info)
{
    LumpsResult read;
    Shown shown = Shown::nothing;
    switch (type) {
    case LumpsType::dmxSound:
        read = LumpsReadDmxSound(bytes.data, bytes.size, &w.sound);
        if (read.status != LumpsStatus::refused &&
            LumpsMakeWaveform(w.sound.samples, &w.waveform).status != LumpsStatus::ok)
            w.waveform = LumpsWaveform{};  // columns are still right without it, only slower
        *info = "Digital sound: " + LumpsSoundSummary(w.sound);
        shown = Shown::digital;
        break;
    case LumpsType::speakerSound:
        read = LumpsReadSpeakerSound(bytes.data, bytes.size, &w.speaker);
        *info = "PC speaker sound: " + LumpsSpeakerSummary(w.speaker);
        shown = Shown::speaker;
        break;
    case LumpsType::mus:
    case LumpsType::midi:
        read = LumpsReadMusic(bytes.data, bytes.size, &w.music);
        *info = LumpsMusicSummary(w.music);
        shown = Shown::music;
        break;
    default:
        // An unsuitable type is turned into a refusal, so it takes the same way out as a lump the
        // library refuses.
        read = {LumpsStatus::refused, "It is no sound or music."};
        break;
    }
    // A refusal replaces the summary and the kind set above, so nothing is drawn or played from
    // what the read left behind.
    if (read.status == LumpsStatus::refused) {
        *info = EntryName(w.entry) + " cannot be shown. " + read.reason;
        return Shown::nothing;
    }
    if (read.status == LumpsStatus::damaged)
        *info += "\r\nDamaged: " + read.reason + " What could be read is shown.";
    return shown;
}

// Draws into the bitmap alone; the caller invalidates the window to bring it to the screen.
void DrawPlot(SoundWindow& w)
{
    if (w.plot.bits == nullptr)
        return;
    switch (w.shown) {
    case Shown::digital:
        DrawWaveform(w.plot, w.sound, w.waveform);
        break;
    case Shown::speaker:
        DrawSpeakerSteps(w.plot, w.speaker);
        break;
    case Shown::music:
        DrawPianoRoll(w.plot, w.music);
        break;
    case Shown::nothing:
        // White, one element a pixel. The cast makes the product a size_t before it is added to
        // the pointer.
        std::fill(w.plot.bits, w.plot.bits + static_cast<size_t>(w.plot.size.cx) * w.plot.size.cy,
                  0xFFFFFF);
        break;
    }
}

// Reads the entry again: its sound, or the reason why none is shown.
void ReadEntryAgain(HWND window, SoundWindow& w)
{
    // ReadSound fills just the member for the type it meets, so data of an earlier read must go
    // first.
    w.sound = LumpsSound{};
    w.waveform = LumpsWaveform{};
    w.speaker = LumpsSpeakerSound{};
    w.music = LumpsMusic{};
    std::string info;
    // The entry is looked up each time, as its index may have moved with changes to the directory;
    // a negative index means it is gone.
    const int32_t index = ResolveEntry(*app.currentWad, w.entry);
    CaptionWithEntryName(window, w.entry);
    if (index < 0) {
        // Playback ends here only when the entry is gone. After other changes it runs on, as the
        // player has its own copy of the data.
        StopPlaying(w.player);
        info = EntryGoneMessage(w.entry);
        w.shown = Shown::nothing;
    } else {
        w.shown = ReadSound(w, LumpsEntryBytes(*app.currentWad, index),
                            LumpsTypeEntry(*app.currentWad, index), &info);
    }
    SetWindowTextA(w.info, info.c_str());
    DrawPlot(w);
    // No erase is needed, since the plot covers this area completely.
    InvalidateRect(window, &w.area, FALSE);
}

void PlaceControls(HWND window, SoundWindow& w, int width, int height)
{
    // The widths are held at zero or more, as the window can be narrower than its two margins.
    MoveWindow(w.info, kMargin, kMargin, std::max(0, width - 2 * kMargin), w.infoHeight, TRUE);
    const int top = 2 * kMargin + w.infoHeight;
    // The plot keeps at least one pixel each way: a width of 15 would put the right edge at 5, so
    // it becomes 11. With an info height of 39, a client area of 660 by 309 gives {10, 59, 650,
    // 299}, which is 640 by 240.
    w.area = {kMargin, top, std::max(kMargin + 1, width - kMargin),
              std::max(top + 1, height - kMargin)};
    if (!MakeMemoryBitmap(w.plot, w.area.right - w.area.left, w.area.bottom - w.area.top))
        FatalError("Memory allocation failed", MB_ICONINFORMATION);
    // The bitmap has just been made for the new size, so the plot must be drawn again before the
    // next paint.
    DrawPlot(w);
    InvalidateRect(window, nullptr, TRUE);
}

// Play: the sound as it is shown, what could be read of a damaged one included.
void Play(HWND window, SoundWindow& w)
{
    if (Refused(w.shown == Shown::nothing, "Unable to play. No sound is shown.", MB_ICONWARNING))
        return;
    std::string why;
    PlayOutcome outcome;
    if (w.shown == Shown::music) {
        outcome = PlayMusic(window, w.player, w.music, &why);
    } else {
        // A local is enough for the rendered tones, because PlayPcm copies the samples before it
        // returns.
        LumpsSound rendered;
        if (w.shown == Shown::speaker &&
            LumpsRenderSpeakerSound(w.speaker, kLumpsSpeakerRenderRate, &rendered).status !=
                LumpsStatus::ok)
            FatalError("Memory allocation failed", MB_ICONINFORMATION);
        // Both choices are existing objects, so this refers to one of them and copies no samples.
        const LumpsSound& pcm = w.shown == Shown::speaker ? rendered : w.sound;
        if (Refused(pcm.sampleRate == 0, "Unable to play. The sound has no sample rate.",
                    MB_ICONWARNING))
            return;
        outcome = PlayPcm(window, w.player, pcm, &why);
    }
    // why may be empty here: with no device present the player returns before it writes a reason.
    if (outcome == PlayOutcome::noDevice)
        Tell(app.frameWnd, "No sound device", MB_ICONINFORMATION);
    else if (outcome == PlayOutcome::failed)
        Tell(app.frameWnd, "Unable to play " + EntryName(w.entry) + ". " + why, MB_ICONWARNING);
}

void OnCommand(HWND window, SoundWindow& w, int command)
{
    switch (command) {
    case IDM_CLOSEWINDOW:
        // The close can destroy the window and free w, so neither may be used afterwards.
        SendMessageA(window, WM_CLOSE, 0, 0);
        return;
    case IDM_PLAY:
        Play(window, w);
        return;
    case IDM_STOP:
        StopPlaying(w.player);
        return;
    // Export and import go on below the switch, where both need the entry's present index.
    case IDM_EXPORT:
    case IDM_IMPORT:
        break;
    default:
        return;
    }
    const int32_t index = ResolveEntry(*app.currentWad, w.entry);
    if (Refused(index < 0, EntryGoneMessage(w.entry).c_str(), MB_ICONWARNING))
        return;
    if (command == IDM_EXPORT)
        ExportSound(index, EntryName(w.entry));
    else if (ImportSound(window, index))
        ReadEntryAgain(window, w);
}

void OnPaint(HWND window, const SoundWindow& w)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // The plot alone is copied; the info text is a child window that paints itself.
    BitBlt(dc, w.area.left, w.area.top, w.plot.size.cx, w.plot.size.cy, w.plot.dc, 0, 0, SRCCOPY);
    EndPaint(window, &paint);
}

bool OnCreate(HWND window, LPARAM createParam)
{
    // Without a record the creation fails: the window procedure answers -1 and Windows destroys
    // the window.
    SoundWindow* w = AttachEntryRecord<SoundWindow>(window, createParam);
    if (w == nullptr)
        return false;
    // Created without a size, which PlaceControls gives it.
    w->info = CreateChildControl(window, "Static", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                 IDC_SOUNDINFO, 0, 0, 0, 0);
    const auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageA(w->info, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HDC dc = GetDC(window);
    // The text metrics are those of the font selected into the DC, so the info font goes in for
    // the measurement and the former one back before the release.
    HGDIOBJ before = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(window, dc);
    // A font 13 pixels high without external leading gives 39.
    w->infoHeight = kInfoLines * (metrics.tmHeight + metrics.tmExternalLeading);
    // Three margins in height: above the info text, between it and the plot, and below the plot.
    // Resizing can send WM_SIZE at once, so infoHeight and the info control must be set by now.
    OpenAtClientSize(window, {kPlotSize.cx + 2 * kMargin,
                              kPlotSize.cy + w->infoHeight + 3 * kMargin});
    RECT client;
    GetClientRect(window, &client);
    // Makes the bitmap that ReadEntryAgain draws into, whether or not the resizing above has
    // already sent WM_SIZE.
    PlaceControls(window, *w, client.right, client.bottom);
    ReadEntryAgain(window, *w);
    return true;
}

}  // namespace

LRESULT CALLBACK SoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that come before OnCreate has attached the record, so each case tests it
    // before use.
    SoundWindow* w = RecordOf<SoundWindow>(window);
    // The window takes the keyboard itself: its one control is a static text.
    PassFocusToControl(window, message, lParam, window);
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, lParam) ? 0 : -1;
    case WM_SIZE:
        SwitchMenuOnSize(window, wParam, app.soundMenu);
        // A minimized window has no client area worth a plot, so the old bitmap stays. The message
        // still goes on to DefMDIChildProcA, which needs WM_SIZE for its own work.
        if (w != nullptr && wParam != SIZE_MINIMIZED)
            PlaceControls(window, *w, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_MDIACTIVATE:
        SwitchMenuOnActivate(window, lParam, app.soundMenu);
        return 0;
    case WM_PAINT:
        if (w != nullptr) {
            OnPaint(window, *w);
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:  // the info text on the window's white
        // The colour fills behind the letters, the returned brush the rest of the control. A stock
        // brush needs no deleting.
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
        if (w != nullptr)
            OnCommand(window, *w, LOWORD(wParam));
        break;
    case MM_WOM_DONE:
    case MM_MOM_DONE:
        if (w != nullptr)
            PlayerDone(w->player, message, wParam);
        return 0;
    case MSG_SHOWS_ENTRY:
        // wParam is a directory index; the answer is nonzero when this window's entry is now at
        // that index.
        return w != nullptr &&
               ResolveEntry(*app.currentWad, w->entry) == static_cast<int32_t>(wParam);
    case MSG_DOCUMENT_CHANGED:
        if (w != nullptr)
            ReadEntryAgain(window, *w);
        return 0;
    case WM_DESTROY:
        if (w != nullptr) {
            // Stopped while the window still exists, as the device posts its done messages to it.
            StopPlaying(w->player);
            ReleaseMemoryBitmap(w->plot);
        }
        break;
    case WM_NCDESTROY:
        // The last message a window gets, so no later one looks for the record. From here w points
        // to freed memory, and the call below uses just the window handle.
        FreeRecord<SoundWindow>(window);
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

#include "texture/texture_window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "fosker.h"
#include "lumps.h"
#include "pellam.h"
#include "resource.h"
#include "texture/picture_canvas.h"
#include "texture/texture_commands.h"
#include "ui/app_state.h"
#include "ui/chosen_iwad.h"
#include "ui/entry_ref.h"
#include "ui/file_dialogs.h"
#include "ui/mdi_child.h"
#include "ui/message_box.h"
#include "ui/picture_entries.h"
#include "ui/window_record.h"

namespace {

enum class Kind : uint8_t { picture, flat, rawScreen, textures };

constexpr DWORD kInfoStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | SS_SUNKEN | SS_LEFT | SS_NOPREFIX;
// LBS_WANTKEYBOARDINPUT: the window hears of + and - through WM_VKEYTOITEM.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                             LBS_EXTENDEDSEL | LBS_DISABLENOSCROLL | LBS_WANTKEYBOARDINPUT;
constexpr int kMargin = 10;
constexpr int kMaxZoom = 8;
constexpr size_t kPaletteSize = kLumpsPaletteSize;
constexpr size_t kNamedProblems = 4;  // patch problems named on the line; the rest are counted

// The palette a window draws with, and where it came from.
struct DisplayPalette {
    LumpsPalette colours{};
    const char* source = "";
};

// One record per window.
struct TextureWindow {
    EntryRef entry;
    Kind kind;
    HFONT font;
    HBRUSH outlineBrush;
    HWND info;
    HWND list;  // the texture list; null for a picture
    int infoHeight;
    int listWidth;
    POINT minTrackSize;
    SIZE minArea;  // the picture's area at the smallest tracking size
    RECT area;  // where the picture goes, in client coordinates

    // A texture lump's textures, the patch names they were read through, and where the patches
    // are found (made again after the directory or the chosen IWAD changed).
    std::vector<LumpsName> pnames;
    std::vector<LumpsTexture> textures;
    int32_t shownTexture;
    LumpsPatchSource patches;
    bool patchesStale;

    // What the window shows: the warning in place of the entry when it cannot be shown, or the
    // picture through the palette.
    std::string unavailable;
    DisplayPalette palette;
    LumpsImage image;
    LumpsResult decoded;
    std::vector<LumpsPatchProblem> problems;
    std::vector<uint8_t> bgra;
    int zoom;
    PictureCanvas canvas;

    // A zoomed picture larger than the area scrolls (ClampScroll); placing is set while the
    // window shows or hides its scroll bars, whose WM_SIZE then only lays the window out again.
    POINT scroll;
    bool placing;
    bool dragging;
    POINT dragFrom;  // where the drag started, and the scroll then
    POINT dragScroll;
};

// Palette 0 of the document's PLAYPAL, else of the chosen IWAD's, else a ramp of greys.
DisplayPalette ChooseDisplayPalette()
{
    DisplayPalette palette;
    if (PaletteZeroOf(app.currentWad, &palette.colours)) {
        palette.source = "this WAD";
    } else if (PaletteZeroOf(ChosenIwad(), &palette.colours)) {
        palette.source = "IWAD";
    } else {
        for (size_t i = 0; i < kPaletteSize; ++i)
            palette.colours[i] = static_cast<uint8_t>(i / 3);
        palette.source = "grey (no PLAYPAL)";
    }
    return palette;
}

std::string Format(const char* format, int a, int b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// One patch that could not be drawn: missing or damaged by name, or its index outside PNAMES.
std::string PatchProblem(const LumpsTexture& texture, const LumpsPatchProblem& problem)
{
    const size_t patch = static_cast<size_t>(problem.patch);
    if (patch < texture.patches.size() && texture.patches[patch].indexOutsidePnames)
        return "bad patch index " + std::to_string(texture.patches[patch].pnamesIndex);
    return (problem.missing ? "missing " : "damaged ") + LumpsNameText(problem.name);
}

// The missing and damaged patches, the first few by name.
std::string PatchProblems(const LumpsTexture& texture,
                          const std::vector<LumpsPatchProblem>& problems)
{
    std::string text;
    for (size_t i = 0; i < problems.size() && i < kNamedProblems; ++i)
        text += std::string(i == 0 ? "" : ", ") + PatchProblem(texture, problems[i]);
    if (problems.size() > kNamedProblems)
        text += " and " + std::to_string(problems.size() - kNamedProblems) + " more";
    return text;
}

// The line above the picture: its name, size, offsets (patches for a texture), the palette and
// the zoom; what is damaged or missing.
std::string InfoLine(const TextureWindow& w)
{
    if (!w.unavailable.empty())
        return w.unavailable;
    const bool texture = w.kind == Kind::textures;
    if (texture && w.shownTexture < 0)
        return EntryName(w.entry) + "  " + std::to_string(w.textures.size()) +
               " textures, none selected";
    std::string line = texture ? LumpsNameText(w.textures[static_cast<size_t>(w.shownTexture)].name)
                               : EntryName(w.entry);
    if (w.decoded.status == LumpsStatus::refused)
        return line + "  " + w.decoded.reason;
    line += Format("  %d x %d", w.image.width, w.image.height);
    if (texture) {
        const size_t count = w.textures[static_cast<size_t>(w.shownTexture)].patches.size();
        line += "  " + std::to_string(count) + (count == 1 ? " patch" : " patches");
    } else {
        line += Format("  offsets %d, %d", w.image.leftOffset, w.image.topOffset);
    }
    line +=
        std::string("  palette: ") + w.palette.source + "  zoom " + std::to_string(w.zoom) + "x";
    if (texture && !w.problems.empty())
        line += "  " +
                PatchProblems(w.textures[static_cast<size_t>(w.shownTexture)], w.problems);
    else if (w.decoded.status == LumpsStatus::damaged)
        line += "  Picture data is damaged: " + w.decoded.reason;
    return line;
}

// The texture drawn on the right: the list's caret item when it is selected, else the first
// selected one; -1 for none.
int32_t TextureToShow(const TextureWindow& w)
{
    const LRESULT caret = SendMessageA(w.list, LB_GETCARETINDEX, 0, 0);
    if (caret >= 0 && SendMessageA(w.list, LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0)
        return static_cast<int32_t>(caret);
    int first = -1;
    SendMessageA(w.list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first));
    return first;
}

std::vector<int32_t> SelectedTextures(const TextureWindow& w)
{
    const LRESULT count = SendMessageA(w.list, LB_GETSELCOUNT, 0, 0);
    std::vector<int32_t> selected(static_cast<size_t>(std::max<LRESULT>(count, 0)));
    if (!selected.empty())
        SendMessageA(w.list, LB_GETSELITEMS, selected.size(),
                     reinterpret_cast<LPARAM>(selected.data()));
    return selected;
}

// Fills the list with the texture names, redraw off, scrolled to item top as far as it goes, and
// selects those of select that are there, the caret (scrolled into view) on the first.
void FillTextureList(const TextureWindow& w, const std::vector<int32_t>& select, LRESULT top)
{
    SendMessageA(w.list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(w.list, LB_RESETCONTENT, 0, 0);
    for (const LumpsTexture& texture : w.textures)
        SendMessageA(w.list, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(LumpsNameText(texture.name).c_str()));
    SendMessageA(w.list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max<LRESULT>(top, 0)), 0);
    const auto count = static_cast<int32_t>(w.textures.size());
    bool caretSet = false;
    for (int32_t i : select) {
        if (i < 0 || i >= count)
            continue;
        SendMessageA(w.list, LB_SETSEL, TRUE, i);
        if (!caretSet)
            SendMessageA(w.list, LB_SETCARETINDEX, static_cast<WPARAM>(i), FALSE);
        caretSet = true;
    }
    SendMessageA(w.list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(w.list, nullptr, TRUE);
}

// Decodes the entry, or draws the shown texture from its patches, through the palette.
void MakePicture(TextureWindow& w)
{
    w.image = LumpsImage();
    w.decoded = LumpsResult();
    w.problems.clear();
    w.palette = ChooseDisplayPalette();
    const int32_t index = w.unavailable.empty() ? ResolveEntry(*app.currentWad, w.entry) : -1;
    if (index >= 0) {
        const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, index);
        switch (w.kind) {
        case Kind::picture:
            w.decoded = LumpsDecodePicture(bytes.data, bytes.size, &w.image);
            break;
        case Kind::flat:
            w.decoded = LumpsDecodeFlat(bytes.data, bytes.size, &w.image);
            break;
        case Kind::rawScreen:
            w.decoded = LumpsDecodeRawScreen(bytes.data, bytes.size, &w.image);
            break;
        case Kind::textures:
            if (w.shownTexture < 0)
                break;
            if (w.patchesStale)
                w.patches = LumpsMakePatchSource(*app.currentWad, ChosenIwad());
            w.patchesStale = false;
            w.decoded = LumpsCompositeTexture(w.textures[static_cast<size_t>(w.shownTexture)],
                                              w.patches, &w.image, &w.problems);
            break;
        }
    }
    w.bgra =
        LumpsImageToRgba(w.image, w.palette.colours.data(), kPaletteSize, LumpsChannelOrder::bgra);
}

// One scroll bar for a zoomed side of size pixels in view pixels of the area: shown at position
// from while the side is larger, hidden (an empty range) while it fits.
void SetScrollBar(HWND window, int bar, int size, int view, int from)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (size > view) {
        info.nMax = size - 1;
        info.nPage = static_cast<UINT>(view);
        info.nPos = from;
    }
    SetScrollInfo(window, bar, &info, TRUE);
}

// The scroll bars follow the zoomed picture's size. Showing or hiding one changes the area (in
// the WM_SIZE that it sends), so they are set twice: the second time for the area they left.
void SetScrollBars(HWND window, TextureWindow& w)
{
    w.placing = true;
    for (int pass = 0; pass < 2; ++pass) {
        w.scroll = ClampScroll(w.scroll, w.image.width, w.image.height, w.zoom, w.area);
        SetScrollBar(window, SB_HORZ, w.image.width * w.zoom, w.area.right - w.area.left,
                     w.scroll.x);
        SetScrollBar(window, SB_VERT, w.image.height * w.zoom, w.area.bottom - w.area.top,
                     w.scroll.y);
    }
    w.placing = false;
}

void DrawCanvas(HWND window, TextureWindow& w)
{
    SetScrollBars(window, w);
    // The origin of a picture: where the game puts the thing or the weapon's reference point.
    const CanvasMarks marks = {w.problems, w.outlineBrush, w.kind == Kind::picture,
                               {w.image.leftOffset, w.image.topOffset}};
    DrawPictureCanvas(w.canvas, w.bgra, w.image.width, w.image.height, w.zoom, w.area, w.scroll,
                      marks);
    if (w.info != nullptr)
        SetWindowTextA(w.info, InfoLine(w).c_str());
    InvalidateRect(window, &w.area, FALSE);
}

// The picture made again and shown at the zoom that fits.
void ShowPicture(HWND window, TextureWindow& w)
{
    MakePicture(w);
    w.zoom = FitZoom(w.image.width, w.image.height, w.area);
    DrawCanvas(window, w);
}

// Whether a texture lump read as read can be shown and edited: read whole, or damaged only in
// patches whose index names nothing in PNAMES. Those keep their index in a write-back, while a
// list that left textures out would lose them at the first edit.
bool CanShowTextures(const LumpsResult& read, LumpsBytes lump,
                     const std::vector<LumpsTexture>& textures)
{
    if (read.status == LumpsStatus::ok)
        return true;
    if (read.status == LumpsStatus::refused || lump.size < 4)
        return false;
    const uint32_t count = lump.data[0] | lump.data[1] << 8 | lump.data[2] << 16 |
                           static_cast<uint32_t>(lump.data[3]) << 24;
    bool badIndex = false;
    for (const LumpsTexture& texture : textures)
        for (const LumpsTexturePatch& patch : texture.patches)
            badIndex = badIndex || patch.indexOutsidePnames;
    return badIndex && count == textures.size();
}

bool KindOfEntry(const WadRecord& wad, int32_t index, Kind* kind);
void SetEditCommands(Kind kind);

// A picture's window takes the kind its entry has now (new bytes may make a picture a raw
// screen), with the edit commands for it when it is the active window; it never becomes a
// texture list, which has controls of its own.
void TakeKindOfEntry(HWND window, TextureWindow& w, int32_t index)
{
    Kind kind;
    if (KindOfEntry(*app.currentWad, index, &kind) && kind != Kind::textures)
        w.kind = kind;
    if (reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0)) == window)
        SetEditCommands(w.kind);
}

// After the document or the chosen IWAD changed: the entry found again and a texture lump read
// again (through the IWAD's PNAMES, when the document has none); what can no longer be shown
// gives way to a warning. The list keeps its selection, or takes select when there is one.
void ReadEntryAgain(HWND window, TextureWindow& w, const std::vector<int32_t>* select)
{
    w.unavailable.clear();
    w.patchesStale = true;
    const int32_t index = ResolveEntry(*app.currentWad, w.entry);
    CaptionWithEntryName(window, w.entry);
    if (index < 0) {
        w.unavailable = EntryGoneMessage(w.entry);
    } else if (w.kind != Kind::textures) {
        TakeKindOfEntry(window, w, index);
    } else {
        const LumpsResult read =
            LumpsReadTextureEntry(*app.currentWad, index, ChosenIwad(), &w.pnames, &w.textures);
        if (!CanShowTextures(read, LumpsEntryBytes(*app.currentWad, index), w.textures))
            w.unavailable = EntryName(w.entry) + " can no longer be read. " + read.reason;
    }
    if (w.list != nullptr) {
        if (!w.unavailable.empty())
            w.textures.clear();
        const LRESULT top = SendMessageA(w.list, LB_GETTOPINDEX, 0, 0);
        FillTextureList(w, select != nullptr ? *select : SelectedTextures(w), top);
        w.shownTexture = TextureToShow(w);
    }
    ShowPicture(window, w);
}

void ChangeZoom(HWND window, TextureWindow& w, int step)
{
    const int zoom = std::clamp(w.zoom + step, 1, kMaxZoom);
    if (zoom == w.zoom)
        return;
    // The point at the middle of the area stays there.
    const LONG halfWidth = (w.area.right - w.area.left) / 2;
    const LONG halfHeight = (w.area.bottom - w.area.top) / 2;
    w.scroll = {(w.scroll.x + halfWidth) * zoom / w.zoom - halfWidth,
                (w.scroll.y + halfHeight) * zoom / w.zoom - halfHeight};
    w.zoom = zoom;
    DrawCanvas(window, w);
}

// +1 for the plus keys (main keyboard and keypad), -1 for the minus keys, 0 for any other.
int ZoomStep(WPARAM key)
{
    switch (key) {
    case VK_ADD:
    case VK_OEM_PLUS:
        return 1;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        return -1;
    }
    return 0;
}

bool MakePng(const TextureWindow& w, std::vector<uint8_t>* png)
{
    png->clear();
    if (!w.unavailable.empty() || w.image.width <= 0 || w.image.height <= 0)
        return false;
    return LumpsEncodeIndexedPng(w.image, w.palette.colours, w.kind == Kind::picture, png);
}

void ExportPicture(HWND window, const TextureWindow& w)
{
    if (!w.unavailable.empty() || w.image.width <= 0) {
        Tell(app.frameWnd, "Unable to export. No picture is shown.", MB_ICONWARNING);
        return;
    }
    char path[kPathSize] = "";
    if (!ChoosePictureToExport(path))
        return;
    // The picture is the window's own: gone with it when it closed under the dialog.
    if (!IsWindow(window)) {
        Tell(app.frameWnd, kChangedUnderBox, MB_ICONWARNING);
        return;
    }
    std::vector<uint8_t> png;
    if (!MakePng(w, &png) || !FoskerSaveLump(png.data(), static_cast<int32_t>(png.size()), path))
        Tell(app.frameWnd, "Error saving file", MB_ICONWARNING);
}

// The list's edit commands are there in a texture lump's window only: in a picture's window
// they are greyed, and so are their keys.
void SetEditCommands(Kind kind)
{
    const UINT state = kind == Kind::textures ? MF_ENABLED : MF_GRAYED;
    for (UINT command : {IDM_CUT, IDM_COPY, IDM_PASTE, IDM_NEWENTRY, IDM_DELETEENTRY,
                         IDM_RENAMEENTRY, IDM_SELECTALL})
        EnableMenuItem(app.texMenu.menu, command, MF_BYCOMMAND | state);
    // An image goes into a picture, flat or screen; offsets belong to a picture alone.
    EnableMenuItem(app.texMenu.menu, IDM_IMPORTPICTURE,
                   MF_BYCOMMAND | (kind != Kind::textures ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(app.texMenu.menu, IDM_OFFSETS,
                   MF_BYCOMMAND | (kind == Kind::picture ? MF_ENABLED : MF_GRAYED));
}

// After the window's own change of its entry: the entry read again (its kind too, which an
// import may have changed), at the zoom it has, or at the one that fits when refit.
void ShowOwnChange(HWND window, TextureWindow& w, bool refit)
{
    const int32_t index = ResolveEntry(*app.currentWad, w.entry);
    if (index >= 0)
        TakeKindOfEntry(window, w, index);
    MakePicture(w);
    if (refit)
        w.zoom = FitZoom(w.image.width, w.image.height, w.area);
    DrawCanvas(window, w);
}

// The commands on the entry that a picture's window shows; false for any other command.
bool RunPictureCommand(HWND window, TextureWindow& w, int command)
{
    if (command != IDM_IMPORTPICTURE && command != IDM_OFFSETS)
        return false;
    const int32_t index = w.unavailable.empty() ? ResolveEntry(*app.currentWad, w.entry) : -1;
    if (Refused(w.kind == Kind::textures || index < 0,
                "Unable to change it. This window shows no picture of the WAD.", MB_ICONWARNING))
        return true;
    // After the dialog the window is drawn anew, when it is still there.
    if (command == IDM_IMPORTPICTURE && ImportPictureInto(window, index) && IsWindow(window))
        ShowOwnChange(window, w, true);
    if (command == IDM_OFFSETS && ChangeOffsetsOf(window, {index}) && IsWindow(window))
        ShowOwnChange(window, w, false);
    return true;
}

// Ctrl+arrow keys move the origin of the picture shown by one pixel, with Shift by eight: the
// cross goes the arrow's way. False for any other key.
bool NudgeShownOffsets(HWND window, TextureWindow& w, WPARAM key)
{
    if (GetKeyState(VK_CONTROL) >= 0 || w.kind != Kind::picture || !w.unavailable.empty())
        return false;
    const int32_t step = GetKeyState(VK_SHIFT) < 0 ? 8 : 1;
    int32_t dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT:
        dx = -step;
        break;
    case VK_RIGHT:
        dx = step;
        break;
    case VK_UP:
        dy = -step;
        break;
    case VK_DOWN:
        dy = step;
        break;
    default:
        return false;
    }
    const int32_t index = ResolveEntry(*app.currentWad, w.entry);
    if (index >= 0 && NudgeOffsets(window, index, dx, dy))
        ShowOwnChange(window, w, false);
    return true;
}

void OnCommand(HWND window, TextureWindow& w, WPARAM wParam, LPARAM lParam)
{
    if (w.list != nullptr && reinterpret_cast<HWND>(lParam) == w.list) {
        const auto code = static_cast<short>(HIWORD(wParam));  // LBN_ERRSPACE is negative
        if (code == LBN_ERRSPACE)
            FatalError("Memory allocation error");
        if (code == LBN_SELCHANGE && TextureToShow(w) != w.shownTexture) {
            w.shownTexture = TextureToShow(w);
            ShowPicture(window, w);
        }
        return;
    }
    const int command = LOWORD(wParam);
    switch (command) {
    case IDM_EXPORT:
        ExportPicture(window, w);
        return;
    case IDM_CLOSEWINDOW:
        SendMessageA(window, WM_CLOSE, 0, 0);
        return;
    case IDM_SELECTALL:
        if (w.list != nullptr)
            SendMessageA(w.list, LB_SETSEL, TRUE, -1);
        return;
    }
    if (RunPictureCommand(window, w, command))
        return;
    const int32_t index = ResolveEntry(*app.currentWad, w.entry);
    if (w.list == nullptr || !w.unavailable.empty() || index < 0)
        return;
    std::vector<int32_t> select;
    if (RunTextureCommand(window, command, {index, w.textures, w.pnames}, SelectedTextures(w),
                          &select))
        ReadEntryAgain(window, w, &select);
}

void ComputeLayout(HWND window, TextureWindow& w)
{
    TEXTMETRICA metrics = {};
    HDC dc = GetDC(window);
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(window, dc);
    const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    const int charWidth = metrics.tmAveCharWidth;
    w.infoHeight = lineHeight * 3 / 2;
    w.listWidth = w.kind == Kind::textures ? GetSystemMetrics(SM_CXVSCROLL) + 10 * charWidth : 0;
    // The smallest area shows a 320x200 screen at 1x.
    w.minArea = {std::max(64 * charWidth, 320), std::max(16 * lineHeight, 200)};
    RECT outer = {0, 0,
                  kMargin + (w.listWidth > 0 ? w.listWidth + kMargin : 0) + w.minArea.cx + kMargin,
                  w.infoHeight + 2 * kMargin + w.minArea.cy + kMargin};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    w.minTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
}

// The info line across the top, the list down the left and the picture's area in the rest.
void PlaceControls(HWND window, TextureWindow& w, int clientWidth, int clientHeight)
{
    const int top = w.infoHeight + 2 * kMargin;
    int areaLeft = kMargin;
    if (w.info != nullptr)
        MoveWindow(w.info, kMargin, kMargin, clientWidth - 2 * kMargin, w.infoHeight, TRUE);
    if (w.list != nullptr) {
        MoveWindow(w.list, kMargin, top, w.listWidth, clientHeight - top - kMargin, TRUE);
        areaLeft += w.listWidth + kMargin;
    }
    w.area = {areaLeft, top, std::max(areaLeft, clientWidth - kMargin),
              std::max(top, clientHeight - kMargin)};
    InvalidateRect(window, nullptr, FALSE);
    if (w.placing)
        return;  // the scroll bars came or went: the drawing follows when they are set
    w.zoom = FitZoom(w.image.width, w.image.height, w.area);
    DrawCanvas(window, w);
}

void OnSize(HWND window, WPARAM sizeType, int clientWidth, int clientHeight)
{
    TextureWindow* w = RecordOf<TextureWindow>(window);
    // The edit commands follow the active texture window, which need not be this one (Tile).
    const auto active = reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
    const TextureWindow* activeWindow = RecordOf<TextureWindow>(active, kTextureWindowClass);
    const TextureWindow* shown = activeWindow != nullptr ? activeWindow : w;
    if (shown != nullptr)
        SetEditCommands(shown->kind);
    SwitchMenuOnSize(window, sizeType, app.texMenu);
    if (w != nullptr && sizeType != SIZE_MINIMIZED)
        PlaceControls(window, *w, clientWidth, clientHeight);
}

// What the entry is for the window: a picture, flat or raw screen, or a texture lump; false for
// any other entry.
bool KindOfEntry(const WadRecord& wad, int32_t index, Kind* kind)
{
    switch (LumpsTypeEntry(wad, index)) {
    case LumpsType::picture:
        *kind = Kind::picture;
        return true;
    case LumpsType::flat:
        *kind = Kind::flat;
        return true;
    case LumpsType::rawScreen:
        *kind = Kind::rawScreen;
        return true;
    case LumpsType::textures:
        *kind = Kind::textures;
        return true;
    default:
        return false;
    }
}

// The window takes its entry, or refuses to open: for an entry of no kind it shows, and for a
// texture lump that cannot be read (the user is told why, before the window changes anything).
bool OnCreate(HWND window, LPARAM lParam)
{
    TextureWindow* w = AttachEntryRecord<TextureWindow>(window, lParam);
    if (w == nullptr)
        return false;
    const WadRecord& wad = *app.currentWad;
    const int32_t index = ResolveEntry(wad, w->entry);
    if (index < 0 || !KindOfEntry(wad, index, &w->kind))
        return false;
    if (w->kind == Kind::textures) {
        const LumpsResult read =
            LumpsReadTextureEntry(wad, index, ChosenIwad(), &w->pnames, &w->textures);
        if (!CanShowTextures(read, LumpsEntryBytes(wad, index), w->textures)) {
            Tell(app.frameWnd, "Cannot show " + EntryName(w->entry) + ". " + read.reason,
                 MB_ICONWARNING);
            return false;
        }
    }
    w->shownTexture = -1;
    w->patchesStale = true;
    w->zoom = 1;
    // The picture is painted around the controls, never under them.
    SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | WS_CLIPCHILDREN);
    w->font = CreateChildListFont();
    w->outlineBrush = CreateSolidBrush(RGB(255, 0, 0));
    ComputeLayout(window, *w);

    // The WM_SIZE of this move lays out the area before the controls exist.
    MoveWindow(window, 0, 0, w->minTrackSize.x, w->minTrackSize.y, FALSE);
    w->info = CreateChildControl(window, "static", kInfoStyle, IDC_TEXTUREINFO, 0, 0, 0, 0);
    if (w->kind == Kind::textures)
        w->list = CreateChildControl(window, "listbox", kListStyle, IDC_TEXTURELIST, 0, 0, 0, 0);
    if (w->info == nullptr || (w->kind == Kind::textures && w->list == nullptr))
        FatalError("Unable to create child window controls");
    for (HWND control : {w->info, w->list})
        if (control != nullptr)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(w->font), TRUE);
    if (w->list != nullptr) {
        FillTextureList(*w, {0}, 0);
        w->shownTexture = TextureToShow(*w);
    }
    MakePicture(*w);
    // Large enough to show the picture whole at 1:1 (the WM_SIZE places the controls).
    OpenAtSize(window, {w->minTrackSize.x + std::max<LONG>(0, w->image.width - w->minArea.cx),
                        w->minTrackSize.y + std::max<LONG>(0, w->image.height - w->minArea.cy)});
    RECT client;
    GetClientRect(window, &client);
    PlaceControls(window, *w, client.right, client.bottom);
    return true;
}

// A scroll bar's request: lines of 16 pixels, pages of the area, the thumb where it is dragged.
void OnScroll(HWND window, TextureWindow& w, int bar, WORD request)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    LONG& position = bar == SB_HORZ ? w.scroll.x : w.scroll.y;
    const LONG page = static_cast<LONG>(info.nPage);
    switch (request) {
    case SB_LINELEFT:
        position -= 16;
        break;
    case SB_LINERIGHT:
        position += 16;
        break;
    case SB_PAGELEFT:
        position -= page;
        break;
    case SB_PAGERIGHT:
        position += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_LEFT:
        position = 0;
        break;
    case SB_RIGHT:
        position = info.nMax;
        break;
    default:
        return;
    }
    DrawCanvas(window, w);
}

// Dragging with the left button moves a picture larger than its area with the pointer.
void OnDrag(HWND window, TextureWindow& w, UINT message, LPARAM lParam)
{
    const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (message == WM_LBUTTONDOWN && PtInRect(&w.area, at)) {
        SetCapture(window);
        w.dragging = true;
        w.dragFrom = at;
        w.dragScroll = w.scroll;
    } else if (message == WM_MOUSEMOVE && w.dragging) {
        const POINT scroll = {w.dragScroll.x - (at.x - w.dragFrom.x),
                              w.dragScroll.y - (at.y - w.dragFrom.y)};
        if (scroll.x != w.scroll.x || scroll.y != w.scroll.y) {
            w.scroll = scroll;
            DrawCanvas(window, w);
        }
    } else if (message == WM_LBUTTONUP && w.dragging) {
        ReleaseCapture();
    }
}

void OnPaint(HWND window, const TextureWindow& w)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    PaintPictureArea(dc, w.canvas, client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(window, &paint);
}

}  // namespace

int ShownZoom(HWND window)
{
    const TextureWindow* w = RecordOf<TextureWindow>(window, kTextureWindowClass);
    return w != nullptr ? w->zoom : 0;
}

bool ShownPicturePng(HWND window, std::vector<uint8_t>* png)
{
    const TextureWindow* w = RecordOf<TextureWindow>(window, kTextureWindowClass);
    png->clear();
    return w != nullptr && MakePng(*w, png);
}

LRESULT CALLBACK TextureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TextureWindow* w = RecordOf<TextureWindow>(window);
    // The list has the keyboard; a picture's window keeps it itself, for + and -.
    if (w != nullptr)
        PassFocusToControl(window, message, lParam, w->list != nullptr ? w->list : window);
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, lParam) ? 0 : -1;
    case WM_SIZE:
        OnSize(window, wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_GETMINMAXINFO:
        if (w != nullptr)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = w->minTrackSize;
        break;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT paints every pixel
    case WM_PAINT:
        if (w == nullptr)
            break;
        OnPaint(window, *w);
        return 0;
    case WM_MDIACTIVATE:
        if (w != nullptr && reinterpret_cast<HWND>(lParam) == window)
            SetEditCommands(w->kind);
        SwitchMenuOnActivate(window, lParam, app.texMenu);
        return 0;
    case WM_VKEYTOITEM:
        if (w != nullptr && ZoomStep(LOWORD(wParam)) != 0) {
            ChangeZoom(window, *w, ZoomStep(LOWORD(wParam)));
            return -2;
        }
        return -1;
    case WM_KEYDOWN:
        if (w != nullptr && NudgeShownOffsets(window, *w, wParam))
            return 0;
        if (w != nullptr && ZoomStep(wParam) != 0)
            ChangeZoom(window, *w, ZoomStep(wParam));
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (w != nullptr)
            OnScroll(window, *w, message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (w != nullptr)
            OnDrag(window, *w, message, lParam);
        break;
    case WM_CAPTURECHANGED:
        if (w != nullptr)
            w->dragging = false;
        break;
    case WM_COMMAND:
        if (w != nullptr)
            OnCommand(window, *w, wParam, lParam);
        break;
    case MSG_SHOWS_ENTRY:
        return w != nullptr &&
               ResolveEntry(*app.currentWad, w->entry) == static_cast<int32_t>(wParam);
    case MSG_DOCUMENT_CHANGED:
        if (w != nullptr)
            ReadEntryAgain(window, *w, nullptr);
        return 0;
    case WM_DESTROY:
        if (w != nullptr) {
            DeleteObject(w->font);
            DeleteObject(w->outlineBrush);
            ReleasePictureCanvas(w->canvas);
        }
        break;
    case WM_NCDESTROY:
        FreeRecord<TextureWindow>(window);
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

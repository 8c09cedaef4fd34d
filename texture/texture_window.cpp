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
#include "ui/window_record.h"

namespace {

enum class Kind : uint8_t { picture, flat, rawScreen, textures };

constexpr DWORD kInfoStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | SS_SUNKEN | SS_LEFT | SS_NOPREFIX;
// LBS_WANTKEYBOARDINPUT: the window hears of + and - through WM_VKEYTOITEM.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                             LBS_EXTENDEDSEL | LBS_DISABLENOSCROLL | LBS_WANTKEYBOARDINPUT;
constexpr int kMargin = 10;
constexpr int kMaxZoom = 8;
constexpr size_t kPaletteSize = 768;
constexpr size_t kNamedProblems = 4;  // patch problems named on the line; the rest are counted

// The palette a window draws with, and where it came from.
struct DisplayPalette {
    std::array<uint8_t, kPaletteSize> colours{};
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
};

bool PaletteFrom(const WadRecord* wad, DisplayPalette* palette)
{
    if (wad == nullptr)
        return false;
    const LumpsBytes bytes = LumpsEntryBytes(*wad, PellamGetEntryIndex(wad, "PLAYPAL"));
    if (bytes.size < kPaletteSize)
        return false;
    std::copy(bytes.data, bytes.data + kPaletteSize, palette->colours.begin());
    return true;
}

// Palette 0 of the document's PLAYPAL, else of the chosen IWAD's, else a ramp of greys.
DisplayPalette ChooseDisplayPalette()
{
    DisplayPalette palette;
    if (PaletteFrom(app.currentWad, &palette)) {
        palette.source = "this WAD";
    } else if (PaletteFrom(ChosenIwad(), &palette)) {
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

// The missing and damaged patches, the first few by name.
std::string PatchProblems(const std::vector<LumpsPatchProblem>& problems)
{
    std::string text;
    for (size_t i = 0; i < problems.size() && i < kNamedProblems; ++i)
        text += std::string(i == 0 ? "" : ", ") + (problems[i].missing ? "missing " : "damaged ") +
                LumpsNameText(problems[i].name);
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
        line += "  " + PatchProblems(w.problems);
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

void DrawCanvas(HWND window, TextureWindow& w)
{
    DrawPictureCanvas(w.canvas, w.bgra, w.image.width, w.image.height, w.zoom, w.area, w.problems,
                      w.outlineBrush);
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

// After the document or the chosen IWAD changed: the entry found again and a texture lump read
// again (through the IWAD's PNAMES, when the document has none); what can no longer be shown
// gives way to a warning. The list keeps its selection, or takes select when there is one.
void ReadEntryAgain(HWND window, TextureWindow& w, const std::vector<int32_t>* select)
{
    w.unavailable.clear();
    w.patchesStale = true;
    const int32_t index = ResolveEntry(*app.currentWad, w.entry);
    if (index < 0) {
        w.unavailable = EntryGoneMessage(w.entry);
    } else if (w.kind == Kind::textures) {
        const LumpsResult read =
            LumpsReadTextureEntry(*app.currentWad, index, ChosenIwad(), &w.pnames, &w.textures);
        if (read.status != LumpsStatus::ok)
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
    const std::vector<uint8_t> rgba =
        LumpsImageToRgba(w.image, w.palette.colours.data(), kPaletteSize);
    return LumpsEncodePng(rgba, w.image.width, w.image.height, png);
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
    const int areaWidth = std::max(64 * charWidth, 320);
    const int areaHeight = std::max(16 * lineHeight, 200);
    RECT outer = {0, 0,
                  kMargin + (w.listWidth > 0 ? w.listWidth + kMargin : 0) + areaWidth + kMargin,
                  w.infoHeight + 2 * kMargin + areaHeight + kMargin};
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
    SwitchMenuOnSize(sizeType, app.texMenu);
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
        if (read.status != LumpsStatus::ok) {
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
    RECT client;
    GetClientRect(window, &client);
    PlaceControls(window, *w, client.right, client.bottom);
    return true;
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
        if (w != nullptr && ZoomStep(wParam) != 0)
            ChangeZoom(window, *w, ZoomStep(wParam));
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

// The texture window: an MDI child that shows a picture (patch, sprite, flat or raw screen) of
// the document through its palette, or a TEXTURE1/TEXTURE2 lump as the list of its textures
// beside the selected one drawn from its patches.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// An entry window (CreateEntryWindow) on a picture, flat, raw screen or texture lump; it refuses
// any other entry, and a texture lump that cannot be read (the user is told why).
constexpr char kTextureWindowClass[] = "MDITextureChild";

LRESULT CALLBACK TextureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The zoom (1 to 8) at which a texture window draws its picture; 0 for any other window.
int ShownZoom(HWND window);

// The PNG file that Export Picture writes for what the window shows: the picture or the selected
// texture, 8-bit in the window's palette, transparent where there is no pixel, with a picture's
// offsets (LumpsEncodeIndexedPng). False when the window shows none.
bool ShownPicturePng(HWND window, std::vector<uint8_t>* png);

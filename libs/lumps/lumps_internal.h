// What the lump library's sources share: little-endian reads and writes, name keys, results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "lumps.h"

namespace lumps_internal {

inline uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline int16_t S16(const uint8_t* p)
{
    return static_cast<int16_t>(U16(p));
}

inline uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t S32(const uint8_t* p)
{
    return static_cast<int32_t>(U32(p));
}

inline void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

inline void PutName(std::vector<uint8_t>& out, const LumpsName& name)
{
    out.insert(out.end(), name.begin(), name.end());
}

// The name bytes up to the first NUL (at most 8), letters in upper case, as one number: names
// that the game takes for the same entry give the same key. Takes entry names and texts alike.
constexpr uint64_t NameKey(const char* name)
{
    uint64_t key = 0;
    for (int i = 0; i < 8 && name[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 'a' + 'A');
        key |= static_cast<uint64_t>(c) << (8 * i);
    }
    return key;
}

inline LumpsResult Refused(std::string reason)
{
    return {LumpsStatus::refused, std::move(reason)};
}

// Marks the result damaged, keeping the first reason found.
inline void Damage(LumpsResult& result, const std::string& reason)
{
    if (result.status == LumpsStatus::ok) {
        result.status = LumpsStatus::damaged;
        result.reason = reason;
    }
}

// The same for a fixed text, which then costs nothing once the result is damaged.
inline void Damage(LumpsResult& result, const char* reason)
{
    if (result.status == LumpsStatus::ok)
        Damage(result, std::string(reason));
}

// The result of a call that ran out of memory: the libraries refuse rather than throw (every
// public call catches std::bad_alloc). The text is short enough to need no allocation of its
// own, so that the refusal itself cannot fail.
inline LumpsResult OutOfMemory() noexcept
{
    return {LumpsStatus::refused, "Out of memory."};
}

// The number with a comma between each group of three digits ("65,535").
inline std::string Grouped(uint64_t value)
{
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// Grouped for a value that may be below zero ("-4,096").
inline std::string SignedGrouped(int64_t value)
{
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
    return (value < 0 ? "-" : "") + Grouped(magnitude);
}

// An image's size as the refusals give it ("5,000x300").
inline std::string SizeText(int64_t width, int64_t height)
{
    return SignedGrouped(width) + "x" + SignedGrouped(height);
}

// Where a picture is drawn: width x height pixels and their mask, row by row.
struct Canvas {
    uint8_t* pixels;
    uint8_t* mask;
    int32_t width, height;
};

// Sets image to width x height clear pixels and returns the canvas over it.
Canvas ClearImage(LumpsImage* image, int32_t width, int32_t height);

// How much of a picture DrawPicture goes through.
enum class Walk : uint8_t {
    whole,    // every column and post, so that the result says whether the picture is damaged
    visible,  // only the columns and posts that reach the canvas: a picture already judged
};

// Draws the picture (patch) at bytes into the canvas with its top-left corner at (x, y),
// clipped to the picture's own box and to the canvas. Refused when its header cannot be read;
// damaged as LumpsDecodePicture says (of what it went through). A column is gone through in
// at most twice the picture's height in steps (see DrawColumn), so the work is linear in the
// picture's size, whatever its lump holds.
LumpsResult DrawPicture(const uint8_t* bytes, size_t size, const Canvas& canvas, int32_t x,
                        int32_t y, Walk walk = Walk::whole);

// The picture's width and height, or false when its header cannot be read or is out of range.
bool PictureSize(const uint8_t* bytes, size_t size, int32_t* width, int32_t* height);

// The CRC-32 that a PNG chunk ends with, over its type and data (stb_image_write's).
uint32_t PngCrc(const uint8_t* bytes, size_t size);

// A picture's offsets must stay within this for typing to take the lump for a picture.
constexpr int32_t kMaxPictureOffset = 4095;

// Whether typing takes the lump for a picture (lump_types.cpp): its header in range and its
// column table inside the lump.
bool LooksLikePicture(const uint8_t* bytes, size_t size);

// Text lumps (text.cpp). Whether an entry of this name key is text whatever its first bytes.
bool IsTextName(uint64_t key);
// Whether the lump's first bytes are mostly text, and none of its bytes is NUL.
bool LooksLikeText(const uint8_t* bytes, size_t size);
// Whether none of the lump's bytes is NUL.
bool HasNoNul(const uint8_t* bytes, size_t size);

}  // namespace lumps_internal

// Image files built byte by byte for the picture import tests and the fuzzer's seeds: PNG chunks
// with their CRCs, rows deflated as stored (uncompressed) zlib blocks, and small GIF, TGA and
// BMP headers. Written apart from the library's PNG code, so that each checks the other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<uint8_t>;

inline void PutBig32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline uint32_t Crc32(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A zlib stream of stored blocks.
inline Bytes StoredZlib(const Bytes& raw)
{
    Bytes out = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t length = std::min<size_t>(raw.size() - at, 65535);
        out.push_back(at + length == raw.size() ? 1 : 0);
        out.insert(out.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)});
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, b << 16 | a);
    return out;
}

struct Chunk {
    std::string type;
    Bytes data;
};

inline Bytes PngOf(const std::vector<Chunk>& chunks)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Chunk& chunk : chunks) {
        PutBig32(out, static_cast<uint32_t>(chunk.data.size()));
        const size_t start = out.size();
        out.insert(out.end(), chunk.type.begin(), chunk.type.end());
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        PutBig32(out, Crc32(out.data() + start, out.size() - start));
    }
    return out;
}

inline Chunk Header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    Bytes data;
    PutBig32(data, width);
    PutBig32(data, height);
    data.insert(data.end(), {depth, colourType, 0, 0, 0});
    return {"IHDR", data};
}

inline Chunk Offsets(int32_t left, int32_t top)
{
    Bytes data;
    PutBig32(data, static_cast<uint32_t>(left));
    PutBig32(data, static_cast<uint32_t>(top));
    return {"grAb", data};
}

// Rows of samples of depth bits (1, 2, 4, 8 or 16), packed from the high bits, each row behind
// filter byte 0, as one stored IDAT.
inline Chunk Rows(uint32_t width, uint32_t height, int depth, const Bytes& samples)
{
    Bytes raw;
    const size_t perRow = samples.size() / height;
    for (uint32_t row = 0; row < height; ++row) {
        raw.push_back(0);
        uint32_t bits = 0, filled = 0;
        for (size_t i = 0; i < perRow; ++i) {
            if (depth == 16) {  // the sample as the high byte
                raw.insert(raw.end(), {samples[row * perRow + i], 0});
                continue;
            }
            bits = bits << depth | samples[row * perRow + i];
            filled += depth;
            if (filled == 8) {
                raw.push_back(static_cast<uint8_t>(bits));
                bits = filled = 0;
            }
        }
        if (filled > 0)
            raw.push_back(static_cast<uint8_t>(bits << (8 - filled)));
    }
    (void)width;
    return {"IDAT", StoredZlib(raw)};
}

// A paletted PNG: the colours (R, G, B triples), tRNS when alpha is not empty, grAb when given.
inline Bytes PalettedPng(uint32_t width, uint32_t height, const Bytes& colours, const Bytes& alpha,
                         const Bytes& indices, int depth = 8, const Chunk* offsets = nullptr)
{
    std::vector<Chunk> chunks = {Header(width, height, static_cast<uint8_t>(depth), 3)};
    if (offsets != nullptr)
        chunks.push_back(*offsets);
    chunks.push_back({"PLTE", colours});
    if (!alpha.empty())
        chunks.push_back({"tRNS", alpha});
    chunks.push_back(Rows(width, height, depth, indices));
    chunks.push_back({"IEND", {}});
    return PngOf(chunks);
}

// An 8-bit RGBA PNG (colour type 6), with grAb when given.
inline Bytes RgbaPng(uint32_t width, uint32_t height, const Bytes& rgba,
                     const Chunk* offsets = nullptr)
{
    std::vector<Chunk> chunks = {Header(width, height, 8, 6)};
    if (offsets != nullptr)
        chunks.push_back(*offsets);
    chunks.push_back(Rows(width, height, 8, rgba));
    chunks.push_back({"IEND", {}});
    return PngOf(chunks);
}

// Headers that claim a size, and nothing behind them.
inline Bytes GifHeader(uint16_t width, uint16_t height)
{
    return {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0, 0, 0};
}

inline Bytes TgaHeader(uint16_t width, uint16_t height)
{
    Bytes out(18, 0);
    out[2] = 2;  // true colour
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 32;
    return out;
}

// A 2x2 GIF of four colours: red, green, blue, white, row by row (LZW codes of 3 bits).
inline Bytes SmallGif()
{
    return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x81, 0, 0,
            255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255,  // global colour table
            ',', 0, 0, 0, 0, 2, 0, 2, 0, 0,                  // image descriptor
            2, 3, 0x44, 0x34, 0x05, 0,  // code size 2; clear, 0, 1, 2 in 3 bits, 3 and end in 4
            ';'};
}

}  // namespace imagetest

// PNG through stb_image_write, compiled into this library alone (its functions are static here)
// and without its file functions: the program writes files itself.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <new>

#include "lumps.h"

namespace {

constexpr int32_t kMaxPngSide = 8192;  // keeps stb_image_write's int sizes far from overflow

// Where stb_image_write hands its bytes; an allocation that fails is noted, not thrown
// through stb_image_write, which would then not free its own buffer.
struct PngOutput {
    std::vector<uint8_t>* png;
    bool failed;
};

void AppendToVector(void* context, void* data, int size)
{
    auto* out = static_cast<PngOutput*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    try {
        out->png->insert(out->png->end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        out->failed = true;
    }
}

}  // namespace

bool LumpsEncodePng(const std::vector<uint8_t>& rgba, int32_t width, int32_t height,
                    std::vector<uint8_t>* png)
{
    png->clear();
    if (width < 1 || width > kMaxPngSide || height < 1 || height > kMaxPngSide ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    PngOutput out = {png, false};
    if (stbi_write_png_to_func(AppendToVector, &out, width, height, 4, rgba.data(), width * 4) == 0 ||
        out.failed) {
        png->clear();
        return false;
    }
    return true;
}

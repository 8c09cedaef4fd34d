// stb_image and stb_image_write for the tests, apart from the library's own copies: to read back
// the PNG files the lump library writes, and to write the BMP, TGA and JPEG files it reads.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

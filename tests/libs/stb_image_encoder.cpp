// stb_image_write, apart from the library's own copy: to write the BMP, TGA and JPEG files that
// the picture import tests read.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

/* stb_image with only the formats the engine reads through it, its functions
   private to this file: PNG, JPEG, GIF and the rest have decoders of their
   own, and PNM, HDR and PIC are not read at all. */
#include <stddef.h>
#include <stdint.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 32768
/* Declared static, a few of its functions have no body without the formats
   they serve; the warning comes at the end of the file, so it stays off. */
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>

enum { kMaxPixelsPerByte = 64 };

uint8_t* KSDecodeStbImage(const uint8_t* bytes, int size, int maxDimension, uint64_t maxPixels, int* width,
                          int* height)
{
    int components = 0;
    if (stbi_info_from_memory(bytes, size, width, height, &components) == 0 || *width <= 0 || *height <= 0 ||
        *width > maxDimension || *height > maxDimension || (uint64_t)*width * (uint64_t)*height > maxPixels) {
        return NULL;
    }
    /* The run-length codes of these formats give at most 128 pixels for two
       bytes; a header claiming more than the data could hold would otherwise
       be filled from past the end, one pixel at a time. */
    if ((uint64_t)*width * (uint64_t)*height > (uint64_t)size * kMaxPixelsPerByte) {
        return NULL;
    }
    return stbi_load_from_memory(bytes, size, width, height, &components, 4);
}

int KSPeekStbImage(const uint8_t* bytes, int size, int* width, int* height)
{
    int components = 0;
    return stbi_info_from_memory(bytes, size, width, height, &components);
}

#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// Turns image file bytes into RGBA pixels, choosing the decoder by the
// bytes' content: PNG through libpng, JPEG through libjpeg-turbo, GIF (its
// first frame) through giflib, WebP through libwebp, and BMP, TGA and PSD
// through stb_image compiled with only those formats. Nothing else is read:
// PNM, HDR and the other formats stb_image knows are refused. Every decoder
// learns the size first, and a size beyond the bounds is refused before any
// pixel is allocated.
class ImageDecoder {
public:
    enum class Format : uint8_t { kUnknown, kPNG, kJPEG, kGIF, kWebP, kStb };
    // How the pixels must be freed: the C heap's free, or WebPFree.
    enum class Release : uint8_t { kFree, kWebP };

    struct Result {
        uint8_t* pixels = nullptr;  // width x height x 4, rows top to bottom; null on failure
        int32_t width = 0;
        int32_t height = 0;
        Release release = Release::kFree;
    };

    // Refused on decoding: a side beyond kMaxDimension or more than kMaxPixels pixels.
    static constexpr int32_t kMaxDimension = 32768;
    static constexpr uint64_t kMaxPixels = 1ull << 27;

    static Format Sniff(const uint8_t* bytes, size_t size);
    static bool IsSaneSize(int64_t width, int64_t height);
    // Null pixels when the format is not read or the bytes are damaged.
    static Result Decode(const uint8_t* bytes, size_t size);
    // The size Decode would give, from the header alone (the first bytes of
    // a file do for every format but a JPEG whose metadata comes first); false
    // when the header is not read or names a size Decode refuses.
    static bool PeekSize(const uint8_t* bytes, size_t size, int32_t* width, int32_t* height);

private:
    static Result DecodePNG(const uint8_t* bytes, size_t size);
    static Result DecodeJPEG(const uint8_t* bytes, size_t size);
    static Result DecodeGIF(const uint8_t* bytes, size_t size);
    static Result DecodeWebP(const uint8_t* bytes, size_t size);
};

// BMP, TGA and PSD through the stb_image of StbImageDecoder.c: malloc'd RGBA
// pixels, or null for other content, damaged bytes or a size beyond the bounds.
extern "C" uint8_t* KSDecodeStbImage(const uint8_t* bytes, int size, int maxDimension, uint64_t maxPixels,
                                     int* width, int* height);
// Their size from the header; 0 when stb_image reads none.
extern "C" int KSPeekStbImage(const uint8_t* bytes, int size, int* width, int* height);

} // namespace KS

/*
 * Turns the bytes of an image file into 8-bit RGBA pixels. Sniff picks the format from the leading
 * bytes, Decode passes the data to the matching library, and PeekSize finds the dimensions without
 * decoding the pixels. The PNG, JPEG, GIF and WebP paths check the dimensions with IsSaneSize
 * before they allocate the output. Failure shows as null pixels, and a successful result names the
 * function that must release its buffer.
 */
#include "assets/ImageDecoder.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

namespace KS {

namespace {

bool Starts(const uint8_t* bytes, size_t size, const char* magic, size_t length)
{
    return size >= length && std::memcmp(bytes, magic, length) == 0;
}

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the decode, whose frame holds nothing that needs destroying.
struct JpegError {
    // Has to stay the first member: JpegFail gets a pointer to the manager and casts it to the
    // whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// Errors jump back to the caller's setjmp, messages are dropped.
void RouteJpegErrors(jpeg_decompress_struct& info, JpegError& error)
{
    // Fills in the library's default handlers, so the two replacements must come after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JpegFail;
    error.manager.emit_message = &JpegQuiet;
}

struct GifSource {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

// Gives fewer bytes than asked for at the end of the data, which giflib takes as a read error:
// with 4 bytes left, a request for 10 returns 4. The position never passes the size, so the
// subtraction cannot wrap.
int ReadGif(GifFileType* file, GifByteType* into, int count)
{
    GifSource* source = static_cast<GifSource*>(file->UserData);
    const size_t wanted = count > 0 ? size_t(count) : 0;
    const size_t given = std::min(wanted, source->size - source->position);
    std::memcpy(into, source->bytes + source->position, given);
    source->position += given;
    return int(given);
}

} // namespace

ImageDecoder::Format ImageDecoder::Sniff(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr) {
        return Format::kUnknown;
    }
    if (Starts(bytes, size, "\x89PNG\r\n\x1a\n", 8)) {
        return Format::kPNG;
    }
    if (Starts(bytes, size, "\xFF\xD8\xFF", 3)) {
        return Format::kJPEG;
    }
    if (Starts(bytes, size, "GIF87a", 6) || Starts(bytes, size, "GIF89a", 6)) {
        return Format::kGIF;
    }
    // Bytes 4 to 7 hold the length of the RIFF container and are skipped. The size test comes
    // first because the second name is read at offset 8.
    if (size >= 13 && Starts(bytes, size, "RIFF", 4) && std::memcmp(bytes + 8, "WEBP", 4) == 0) {
        return Format::kWebP;
    }
    // BMP and PSD have magic bytes, TGA none: stb_image's own tests tell them apart.
    return Format::kStb;
}

// Takes 64-bit values so that unsigned 32-bit header fields arrive unchanged. Zero and negative
// sides are refused, and both sides are bounded before they are multiplied.
bool ImageDecoder::IsSaneSize(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           uint64_t(width) * uint64_t(height) <= kMaxPixels;
}

ImageDecoder::Result ImageDecoder::Decode(const uint8_t* bytes, size_t size)
{
    // Beyond this limit the cast to int for the stb_image call would not keep the size.
    if (size > size_t(INT_MAX)) {
        return Result();
    }
    switch (Sniff(bytes, size)) {
    case Format::kPNG:
        return DecodePNG(bytes, size);
    case Format::kJPEG:
        return DecodeJPEG(bytes, size);
    case Format::kGIF:
        return DecodeGIF(bytes, size);
    case Format::kWebP:
        return DecodeWebP(bytes, size);
    case Format::kStb: {
        Result result;
        result.pixels = KSDecodeStbImage(bytes, int(size), kMaxDimension, kMaxPixels, &result.width, &result.height);
        return result;
    }
    case Format::kUnknown:
        break;
    }
    return Result();
}

namespace {

// Its own frame, so that nothing of the caller's lives across the library's
// jump back; width and height stay as they were when the header does not read.
void PeekJPEG(const uint8_t* bytes, size_t size, int64_t* width, int64_t* height)
{
    jpeg_decompress_struct info;
    JpegError error;
    RouteJpegErrors(info, error);
    // The jump target is set before the first call that can report an error, because JpegFail may
    // jump as soon as the decompressor is being created.
    if (setjmp(error.back) != 0) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        *width = info.image_width;
        *height = info.image_height;
    }
    jpeg_destroy_decompress(&info);
}

} // namespace

// Each format fills w and h or leaves them at 0, which IsSaneSize refuses. The caller's variables
// are written only on success.
bool ImageDecoder::PeekSize(const uint8_t* bytes, size_t size, int32_t* width, int32_t* height)
{
    int64_t w = 0, h = 0;
    switch (size > size_t(INT_MAX) ? Format::kUnknown : Sniff(bytes, size)) {
    case Format::kPNG: {
        // The header chunk comes first: signature, length, "IHDR", width, height.
        if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
            return false;
        }
        // PNG stores numbers with the high byte first: 00 00 01 00 is 256. The bytes are widened
        // before the shift, since a high byte of 0x80 or more would overflow an int.
        const auto big = [bytes](size_t at) {
            return int64_t(bytes[at]) << 24 | int64_t(bytes[at + 1]) << 16 | int64_t(bytes[at + 2]) << 8 | bytes[at + 3];
        };
        w = big(16);
        h = big(20);
        break;
    }
    case Format::kJPEG:
        PeekJPEG(bytes, size, &w, &h);
        break;
    case Format::kGIF:
        // The logical screen, which Decode's canvas takes when it is set.
        if (size >= 10) {
            // GIF stores the low byte first: 40 01 is 64 + 256, or 320.
            w = int64_t(bytes[6]) | int64_t(bytes[7]) << 8;
            h = int64_t(bytes[8]) | int64_t(bytes[9]) << 8;
        }
        break;
    case Format::kWebP: {
        int webpWidth = 0, webpHeight = 0;
        if (WebPGetInfo(bytes, size, &webpWidth, &webpHeight) != 0) {
            w = webpWidth;
            h = webpHeight;
        }
        break;
    }
    case Format::kStb: {
        int stbWidth = 0, stbHeight = 0;
        if (KSPeekStbImage(bytes, int(size), &stbWidth, &stbHeight) != 0) {
            w = stbWidth;
            h = stbHeight;
        }
        break;
    }
    case Format::kUnknown:
        break;
    }
    if (!IsSaneSize(w, h)) {
        return false;
    }
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

ImageDecoder::Result ImageDecoder::DecodePNG(const uint8_t* bytes, size_t size)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    Result result;
    if (png_image_begin_read_from_memory(&image, bytes, size) == 0) {
        return result;
    }
    if (!IsSaneSize(image.width, image.height)) {
        png_image_free(&image);
        return result;
    }
    // Set after the header is read and before the pixels are: it asks the library to convert any
    // PNG layout to 8-bit RGBA, and PNG_IMAGE_SIZE is computed from it.
    image.format = PNG_FORMAT_RGBA;
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(PNG_IMAGE_SIZE(image)));
    // The row stride of 0 means tightly packed rows from top to bottom. If malloc failed, the read
    // never ran, so the image's internal state still has to be freed below.
    if (pixels == nullptr || png_image_finish_read(&image, nullptr, pixels, 0, nullptr) == 0) {
        std::free(pixels);
        png_image_free(&image);
        return result;
    }
    result = {pixels, int32_t(image.width), int32_t(image.height), Release::kFree};
    return result;
}

ImageDecoder::Result ImageDecoder::DecodeJPEG(const uint8_t* bytes, size_t size)
{
    jpeg_decompress_struct info;
    JpegError error;
    RouteJpegErrors(info, error);
    // Volatile: read after a jump back from the library.
    uint8_t* volatile pixels = nullptr;
    // Reached again by a jump from any library call below. pixels is still null if the error came
    // before the allocation, and free accepts that.
    if (setjmp(error.back) != 0) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return Result();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !IsSaneSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return Result();
    }
    // Must come after the header, which sets the default output, and before decompression starts.
    // This libjpeg-turbo colour space writes four bytes per pixel with alpha 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 4;
    pixels = static_cast<uint8_t*>(std::malloc(stride * info.output_height));
    if (pixels == nullptr || info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return Result();
    }
    // The library advances output_scanline itself, so the row pointer is worked out afresh for
    // each single-row read.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    Result result{pixels, int32_t(info.output_width), int32_t(info.output_height), Release::kFree};
    jpeg_destroy_decompress(&info);
    return result;
}

ImageDecoder::Result ImageDecoder::DecodeGIF(const uint8_t* bytes, size_t size)
{
    GifSource source{bytes, size, 0};
    int error = 0;
    GifFileType* file = DGifOpen(&source, &ReadGif, &error);
    if (file == nullptr) {
        return Result();
    }
    Result result;
    // No colour index is negative, so without a graphics control block no pixel is skipped as
    // transparent.
    int transparent = -1;
    // The first frame, over a transparent canvas of the screen's size.
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != TERMINATE_RECORD_TYPE;) {
        if (DGifGetRecordType(file, &record) == GIF_ERROR) {
            break;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(file, &code, &block) == GIF_ERROR) {
                break;
            }
            while (block != nullptr) {
                // A graphics control block: flags, delay, transparent index.
                if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4 && (block[1] & 1) != 0) {
                    transparent = block[4];
                }
                // Blocks that follow in the same extension are data, so they must not be read as
                // another graphics control block.
                code = CONTINUE_EXT_FUNC_CODE;
                if (DGifGetExtensionNext(file, &block) == GIF_ERROR) {
                    block = nullptr;
                    // Ends the outer loop as well, because the continue below goes on to its
                    // condition.
                    record = TERMINATE_RECORD_TYPE;
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(file) == GIF_ERROR) {
            continue;
        }
        const GifImageDesc& frame = file->Image;
        // A frame's own colour table takes precedence over the one for the whole file.
        const ColorMapObject* colors = frame.ColorMap != nullptr ? frame.ColorMap : file->SColorMap;
        const int64_t width = file->SWidth > 0 ? file->SWidth : frame.Width;
        const int64_t height = file->SHeight > 0 ? file->SHeight : frame.Height;
        if (colors == nullptr || !IsSaneSize(width, height) || !IsSaneSize(frame.Width, frame.Height)) {
            break;
        }
        // calloc leaves each pixel at alpha 0, so whatever the frame does not cover stays
        // transparent.
        uint8_t* pixels = static_cast<uint8_t*>(std::calloc(size_t(width) * size_t(height), 4));
        std::vector<GifPixelType> line(size_t(frame.Width));
        bool ok = pixels != nullptr;
        // Interlaced frames send rows in four passes.
        const int starts[4] = {0, 4, 2, 1};
        const int steps[4] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        // With 10 interlaced rows the passes fill 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7
        // and 9.
        for (int pass = 0; pass < passes && ok; ++pass) {
            const int step = frame.Interlace ? steps[pass] : 1;
            for (int row = frame.Interlace ? starts[pass] : 0; row < frame.Height && ok; row += step) {
                // Rows below the canvas are still read, because the compressed rows come in
                // sequence; only the drawing is clipped.
                ok = DGifGetLine(file, line.data(), frame.Width) != GIF_ERROR;
                const int64_t y = int64_t(frame.Top) + row;
                for (int column = 0; ok && column < frame.Width && y < height; ++column) {
                    const int64_t x = int64_t(frame.Left) + column;
                    const int index = line[size_t(column)];
                    // The colour table may be shorter than the index range, so the index is
                    // checked before it is used.
                    if (x >= width || index == transparent || index >= colors->ColorCount) {
                        continue;
                    }
                    uint8_t* at = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
                    at[0] = colors->Colors[index].Red;
                    at[1] = colors->Colors[index].Green;
                    at[2] = colors->Colors[index].Blue;
                    at[3] = 255;
                }
            }
        }
        // A frame that breaks off is discarded whole, without returning the rows read so far.
        if (ok) {
            result = {pixels, int32_t(width), int32_t(height), Release::kFree};
        } else {
            std::free(pixels);
        }
        break;
    }
    DGifCloseFile(file, &error);
    return result;
}

// The header is read first so that the size is checked before the library allocates the output.
// That buffer belongs to the WebP library, hence the release kind; null pixels mean that decoding
// failed.
ImageDecoder::Result ImageDecoder::DecodeWebP(const uint8_t* bytes, size_t size)
{
    Result result;
    if (WebPGetInfo(bytes, size, &result.width, &result.height) == 0 || !IsSaneSize(result.width, result.height)) {
        return Result();
    }
    result.pixels = WebPDecodeRGBA(bytes, size, &result.width, &result.height);
    result.release = Release::kWebP;
    return result;
}

} // namespace KS

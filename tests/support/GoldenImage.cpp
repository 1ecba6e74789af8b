/*
 * Checks the image's size, optionally writes it as the new golden, then loads the golden and
 * compares the two byte by byte. Each stage returns its own failure message, and the later ones
 * rely on the earlier: the comparison indexes both buffers with one counter, which needs equal
 * dimensions and four channels on both sides.
 */
#include "support/GoldenImage.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/PngImageWriter.h"

testing::AssertionResult GoldenImage::Matches(const std::string& goldenPath, const std::vector<uint8_t>& rgba,
                                              int width, int height, Tolerance tolerance)
{
    if (width < 1 || height < 1 || rgba.size() != size_t(width) * size_t(height) * 4) {
        return testing::AssertionFailure() << "the image holds " << rgba.size() << " bytes, not " << width << " x "
                                           << height << " RGBA pixels";
    }
    const char* write = std::getenv("KS_WRITE_GOLDEN");
    // Only the exact value "1" writes. The comparison still follows, so the file just written is
    // read back and checked too.
    if (write != nullptr && std::strcmp(write, "1") == 0) {
        std::string error;
        if (!KS::PngImageWriter::Write(goldenPath, rgba.data(), width, height, error)) {
            return testing::AssertionFailure() << "cannot write " << goldenPath << ": " << error;
        }
    }
    int goldenWidth = 0, goldenHeight = 0, channels = 0;
    // The last argument asks for four channels whatever the file stores, to match the RGBA input.
    // The deleter frees the pixels on every return below.
    std::unique_ptr<unsigned char, void (*)(void*)> golden(
        stbi_load(goldenPath.c_str(), &goldenWidth, &goldenHeight, &channels, 4), stbi_image_free);
    if (golden == nullptr) {
        return testing::AssertionFailure() << "no golden image " << goldenPath
                                           << " (run with KS_WRITE_GOLDEN=1 to write it)";
    }
    if (goldenWidth != width || goldenHeight != height) {
        return testing::AssertionFailure() << "the image is " << width << " x " << height << ", the golden "
                                           << goldenWidth << " x " << goldenHeight;
    }
    int worst = 0;
    size_t off = 0;
    size_t firstOff = rgba.size();
    for (size_t at = 0; at < rgba.size(); ++at) {
        int difference = std::abs(int(rgba[at]) - int(golden.get()[at]));
        // A difference equal to the tolerance passes: with the default of 8, a 9 is the first to
        // count.
        if (difference > tolerance.difference) {
            firstOff = std::min(firstOff, at);
            ++off;
        }
        worst = std::max(worst, difference);
    }
    // Channel values are counted, not pixels: by default 24 pass and 25 fail, and a pixel wrong in
    // all four channels uses up four.
    if (off > tolerance.values) {
        // Four bytes make a pixel: in an image 100 wide, byte 1234 lies in pixel 308, which is x
        // 8, y 3.
        size_t pixel = firstOff / 4;
        return testing::AssertionFailure() << off << " channel values differ from " << goldenPath << " by more than "
                                           << tolerance.difference << " (worst " << worst << "; the first at x "
                                           << pixel % size_t(width) << ", y " << pixel / size_t(width) << ")";
    }
    return testing::AssertionSuccess();
}

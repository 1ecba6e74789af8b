#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ByteBuffer.h"

namespace KS {

// The flipbook frame stream: 32-bit little-endian words, row by row. A
// control word holds an operation in its top byte and a pixel count in the
// low 24 bits; literal words are followed by that many pixels, a run by one.
class RLECodec {
public:
    static constexpr uint32_t kLiteral = 0x01000000;
    static constexpr uint32_t kRun = 0x02000000;
    static constexpr uint32_t kSkip = 0x04000000;  // pixels unchanged from the previous frame
    static constexpr uint32_t kEndOfRow = 0x08000000;
    static constexpr uint32_t kOperationMask = 0xFF000000;
    static constexpr uint32_t kCountMask = 0x00FFFFFF;
    static constexpr size_t kMaxWidth = kCountMask;  // a count must fit its 24 bits
    static constexpr size_t kMinSpan = 4;            // shorter runs and skips stay literal
    static constexpr float kDefaultTolerance = 0.7f; // stands for a negative tolerance

    // The longest stream the encoder writes for a frame of that size: a row
    // costs at most one word per pixel, a literal word and an end-of-row
    // word. 0 for an empty or negative size.
    static uint64_t MaxStreamBytes(int64_t width, int64_t height)
    {
        if (width <= 0 || height <= 0 || width > int64_t(kMaxWidth) || height > int64_t(kMaxWidth)) {
            return 0;
        }
        return (uint64_t(width) + 2) * uint64_t(height) * 4;
    }
};

// Encodes width x height RGBA pixels; previous (the frame before, the same
// size) may be null, and then the stream holds no skips. A negative tolerance
// means 0.7, 0 means exact. Empty for a row wider than a count can hold or
// when memory runs out.
ByteBuffer EncodeRLE(const uint8_t* pixels, size_t width, size_t height, float tolerance, const uint8_t* previous);
// Applies a stream to a destination that holds the previous frame. Every read
// stays inside the stream and every write inside the destination, so a
// damaged stream updates part of the frame and nothing else.
void DecodeRLE(const uint8_t* stream, size_t streamLength, uint8_t* destination, size_t destinationLength);

} // namespace KS

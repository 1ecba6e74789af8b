#pragma once

#include <cstdint>
#include <string>

namespace KS {

class Asset;

// What one decode of a file may cost: bytes it makes (inflated frames and
// cels, copied streams) and pixels it composites. A small file can ask for
// gigabytes or hours of either; once a limit is passed the decode stops, says
// so once in the designer log naming the file, and keeps what it made before.
class DecodeBudget {
public:
    static constexpr uint64_t kMaxDecodedBytes = 1ull << 30;
    static constexpr uint64_t kMaxCompositedPixels = 4ull << 30;

    explicit DecodeBudget(const Asset& asset, uint64_t maxBytes = kMaxDecodedBytes,
                          uint64_t maxPixels = kMaxCompositedPixels);

    // False, and the decode should stop, once the total passes its limit;
    // the first refusal is reported.
    bool SpendBytes(uint64_t count) { return Spend(mBytes, count, mMaxBytes, "bytes of decoded data"); }
    bool SpendPixels(uint64_t count) { return Spend(mPixels, count, mMaxPixels, "composited pixels"); }
    bool Exhausted() const { return mExhausted; }
    uint64_t BytesSpent() const { return mBytes; }
    uint64_t PixelsSpent() const { return mPixels; }

private:
    bool Spend(uint64_t& total, uint64_t count, uint64_t limit, const char* what);
    void Report(uint64_t limit, const char* what) const;

    const Asset& mAsset;
    uint64_t mMaxBytes;
    uint64_t mMaxPixels;
    uint64_t mBytes = 0;   // decoded so far
    uint64_t mPixels = 0;  // composited so far
    bool mExhausted = false;
};

} // namespace KS

#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/SoundAsset.h"

namespace KS {

// Re-encodes a sound's bytes as MP3 for export: decoded to 16-bit stereo at
// 48000 Hz and encoded with shine at 128 kbit/s. Main thread; needs no mixer.
class MP3Encoder {
public:
    static constexpr int32_t kBitRate = 128;  // kbit/s

    // bytes := a new array the caller frees with delete[], size := its length;
    // null and 0, with a log line naming the sound, when it cannot be decoded
    // or encoded.
    static void Encode(const SoundAsset::EncodedData& encoded, const char* name, uint8_t** bytes, size_t* size);
};

} // namespace KS

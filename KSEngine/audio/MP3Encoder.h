#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/SoundAsset.h"
#include "core/ByteBuffer.h"

namespace KS {

// Re-encodes a sound's bytes as MP3 for export: decoded to 16-bit stereo at
// 48000 Hz and encoded with shine at 128 kbit/s. Main thread; needs no mixer.
class MP3Encoder {
public:
    static constexpr int32_t kBitRate = 128;  // kbit/s

    // A new owned encoding; empty, with a log line naming the sound, when it
    // cannot be decoded or encoded.
    static ByteBuffer Encode(const SoundAsset::EncodedData& encoded, const char* name);
};

} // namespace KS

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "assets/Asset.h"
#include "core/ObjectMutex.h"

namespace KS {

// One sound file (wav, mp3, flac or ogg) kept as its encoded bytes; the sound
// mixer decodes them while the sound plays, and an export re-encodes them as MP3.
class SoundAsset : public Asset {
public:
    // The file's bytes, shared by the asset and every decoder playing them, so
    // a discard or reload while a channel plays frees nothing under the mixer.
    struct EncodedData {
        std::shared_ptr<uint8_t[]> bytes;  // null when not loaded
        size_t size = 0;
    };

    // Keeps the bytes as they are and answers 0: the asset frees them. No
    // bytes (or none of them) is the failed state.
    int32_t DecodeRawData(uint8_t* data, int32_t length) override;
    void Discard() override;
    bool Loaded() const override;
    // Not for export: the asset's own bytes, kept by the asset (true). For
    // export: a new MP3 encoding that the caller frees (false); null and 0
    // when the bytes cannot be decoded.
    bool GetRawData(uint8_t** data, size_t& length, bool forExport) override;

    EncodedData GetEncodedData() const;

private:
    EncodedData mEncoded;  // guarded by mEncodedMutex: decoded on a worker, read on the main thread
    mutable ObjectMutex mEncodedMutex;
};

} // namespace KS

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "assets/Asset.h"
#include "core/ByteBuffer.h"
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

    // Takes the bytes as they are out of the buffer: the asset frees them. No
    // bytes (or none of them) is the failed state.
    void DecodeRawData(ByteBuffer& bytes) override;
    void Discard() override;
    bool Loaded() const override;
    // Not for export: the asset's own bytes, borrowed. For export: a new MP3
    // encoding owned by the caller; null and 0 when the bytes cannot be decoded.
    ByteBuffer GetRawData(bool forExport) override;

    EncodedData GetEncodedData() const;

    // Turns a sound's bytes into the MP3 an export writes; empty when they
    // cannot be decoded. The sound layer, above this floor, provides it.
    using ExportEncoder = ByteBuffer (*)(const EncodedData& encoded, const char* name);
    // Installed once at start-up; until then an export of a sound writes nothing and says so.
    static void SetExportEncoder(ExportEncoder encoder);

private:
    EncodedData mEncoded;  // guarded by mEncodedMutex: decoded on a worker, read on the main thread
    mutable ObjectMutex mEncodedMutex;
};

} // namespace KS

#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/Asset.h"
#include "core/Archive.h"
#include "core/GuardedHandle.h"
#include "core/Handle.h"

namespace KS {

// An asset whose content is one archive (save-game slots). The archive adopts
// the file's bytes, so decoding copies nothing.
class ArchiveAsset : public Asset {
public:
    // A damaged file leaves the entries read before the damage; no bytes (or an
    // empty file) is the failed state, with no archive.
    int32_t DecodeRawData(uint8_t* data, int32_t length) override;
    void Discard() override;
    bool Loaded() const override;
    // The encoded archive, which the caller frees; null and 0 when not loaded.
    bool GetRawData(uint8_t** data, size_t& length, bool forExport) override;

    // Null while not loaded.
    Handle<Archive> GetArchive() const;
    // The content to save; a null handle discards.
    void SetArchive(const Handle<Archive>& archive);

private:
    GuardedHandle<Archive> mArchive;  // decoded on a worker, read on the main thread
};

} // namespace KS

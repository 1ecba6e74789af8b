#pragma once

#include "assets/ContentAsset.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"

namespace KS {

// An asset whose content is one archive (save-game slots). The archive adopts
// the file's bytes, so decoding copies nothing.
class ArchiveAsset : public ContentAsset<Archive> {
public:
    // A damaged file leaves the entries read before the damage; no bytes (or an
    // empty file) is the failed state, with no archive.
    void DecodeRawData(ByteBuffer& bytes) override;

    // Null while not loaded.
    Handle<Archive> GetArchive() const { return GetContent(); }
    // The content to save; a null handle discards.
    void SetArchive(const Handle<Archive>& archive) { SetContent(archive); }

protected:
    // The encoded archive, owned by the caller.
    ByteBuffer ContentBytes(const Archive& archive, bool forExport) const override;
};

} // namespace KS

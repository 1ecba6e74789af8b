#include "assets/ArchiveAsset.h"

#include <utility>

#include "core/ObjectTracker.h"

namespace KS {

void ArchiveAsset::DecodeRawData(ByteBuffer& bytes)
{
    Discard();
    SetLoadFailed(false);
    if (bytes.Empty()) {
        SetLoadFailed(true);
        return;
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(GetPool()));
    // Adopts the bytes whatever the outcome; a damaged file keeps what was read.
    archive->DecodeBuffer(std::move(bytes));
    SetArchive(archive);
}

ByteBuffer ArchiveAsset::ContentBytes(const Archive& archive, bool forExport) const
{
    (void)forExport;
    return archive.Encode();
}

} // namespace KS

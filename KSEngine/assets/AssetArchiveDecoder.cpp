#include "assets/AssetArchiveDecoder.h"

#include <utility>

#include "assets/Asset.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"

namespace KS {

Handle<Archive> AssetArchiveDecoder::Decode(Asset& asset, ByteBuffer& bytes, const char* kind)
{
    asset.SetLoadFailed(false);
    Handle<Archive> archive;
    if (bytes.Data() != nullptr && bytes.Empty()) {
        // A failed read has said why already; an empty file (one cut short to nothing, say) says so here.
        KS_ERROR("%s file %s is empty and was not loaded", kind, asset.GetPathCopy().c_str());
    } else if (!bytes.Empty()) {
        archive = ObjectTracker::GetInstance()->CreateObject<Archive>(asset.GetPool());
        // The archive adopts the bytes whatever the outcome.
        if (!archive->DecodeBuffer(std::move(bytes))) {
            KS_ERROR("%s file %s is damaged and was not loaded", kind, asset.GetPathCopy().c_str());
            archive.Clear();
        }
    }
    if (!archive.Valid()) {
        asset.SetLoadFailed(true);
    }
    return archive;
}

Handle<Archive> AssetArchiveDecoder::DecodeWhatRemains(Asset& asset, ByteBuffer& bytes, const char* kind)
{
    if (bytes.Data() == nullptr) {
        return Handle<Archive>();
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(asset.GetPool()));
    // A borrowed buffer is copied by the archive, an owned one adopted.
    if (!archive->DecodeBuffer(std::move(bytes))) {
        KS_ERROR("%s file %s is damaged; only what came before the damage was read", kind,
                 asset.GetPathCopy().c_str());
    }
    return archive;
}

} // namespace KS

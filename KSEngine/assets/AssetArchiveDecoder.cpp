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
    if (!bytes.Empty()) {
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

} // namespace KS

#include "assets/AssetArchiveDecoder.h"

#include "assets/Asset.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"

namespace KS {

Handle<Archive> AssetArchiveDecoder::Decode(Asset& asset, uint8_t* data, int32_t length, const char* kind,
                                            bool& adopted)
{
    asset.SetLoadFailed(false);
    adopted = false;
    Handle<Archive> archive;
    if (data != nullptr && length > 0) {
        archive = ObjectTracker::GetInstance()->CreateObject<Archive>(asset.GetPool());
        // The archive adopts the bytes whatever the outcome.
        adopted = true;
        if (!archive->DecodeBuffer(data, size_t(length))) {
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

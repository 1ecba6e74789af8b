#include "assets/AssetArchiveDecoder.h"

#include <cstring>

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
        const size_t size = bytes.Size();
        if (!archive->DecodeBuffer(bytes.Release(), size)) {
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
    const size_t size = bytes.Size();
    uint8_t* adopted = bytes.Owned() ? bytes.Release() : ByteBuffer::Allocate(size).Release();
    if (adopted != nullptr && adopted != bytes.Data() && bytes.Data() != nullptr) {
        std::memcpy(adopted, bytes.Data(), size);
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(asset.GetPool()));
    if (!archive->DecodeBuffer(adopted, adopted != nullptr ? size : 0)) {
        KS_ERROR("%s file %s is damaged; only what came before the damage was read", kind,
                 asset.GetPathCopy().c_str());
    }
    return archive;
}

} // namespace KS

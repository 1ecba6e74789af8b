#include "assets/ArchiveAsset.h"

#include "core/ObjectTracker.h"

namespace KS {

int32_t ArchiveAsset::DecodeRawData(uint8_t* data, int32_t length)
{
    Discard();
    SetLoadFailed(false);
    if (length < 1) {
        SetLoadFailed(true);
        return 1;  // an empty file still comes as an array to free
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(GetPool()));
    // Adopts the bytes whatever the outcome; a damaged file keeps what was read.
    archive->DecodeBuffer(data, size_t(length));
    SetArchive(archive);
    return 0;
}

void ArchiveAsset::Discard()
{
    SetArchive(Handle<Archive>());
}

bool ArchiveAsset::Loaded() const
{
    return mArchive.Valid();
}

bool ArchiveAsset::GetRawData(uint8_t** data, size_t& length, bool forExport)
{
    (void)forExport;
    *data = nullptr;
    length = 0;
    Handle<Archive> archive = GetArchive();
    if (archive.Valid()) {
        archive->EncodeBuffer(data, length);
    }
    return false;
}

Handle<Archive> ArchiveAsset::GetArchive() const
{
    return mArchive.Get();
}

void ArchiveAsset::SetArchive(const Handle<Archive>& archive)
{
    mArchive.Set(archive);
}

} // namespace KS

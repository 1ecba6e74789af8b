#include "assets/SoundAsset.h"

#include <utility>

#include "audio/MP3Encoder.h"

namespace KS {

int32_t SoundAsset::DecodeRawData(uint8_t* data, int32_t length)
{
    EncodedData encoded;
    encoded.bytes.reset(data);
    encoded.size = data != nullptr && length > 0 ? size_t(length) : 0;
    SetLoadFailed(encoded.size == 0);
    {
        ScopedObjectMutex lock(mEncodedMutex);
        std::swap(mEncoded, encoded);
    }
    return 0;
}

void SoundAsset::Discard()
{
    EncodedData released;
    ScopedObjectMutex lock(mEncodedMutex);
    std::swap(mEncoded, released);
}

bool SoundAsset::Loaded() const
{
    ScopedObjectMutex lock(mEncodedMutex);
    return mEncoded.size > 0;
}

bool SoundAsset::GetRawData(uint8_t** data, size_t& length, bool forExport)
{
    if (forExport) {
        MP3Encoder::Encode(GetEncodedData(), GetPath(), data, &length);
        return false;
    }
    ScopedObjectMutex lock(mEncodedMutex);
    *data = mEncoded.bytes.get();
    length = mEncoded.size;
    return true;
}

SoundAsset::EncodedData SoundAsset::GetEncodedData() const
{
    ScopedObjectMutex lock(mEncodedMutex);
    return mEncoded;
}

} // namespace KS

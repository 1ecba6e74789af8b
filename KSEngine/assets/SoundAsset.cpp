#include "assets/SoundAsset.h"

#include <utility>

#include "audio/MP3Encoder.h"

namespace KS {

void SoundAsset::DecodeRawData(ByteBuffer& bytes)
{
    EncodedData encoded;
    encoded.size = bytes.Size();
    encoded.bytes.reset(bytes.Release());
    SetLoadFailed(encoded.size == 0);
    {
        ScopedObjectMutex lock(mEncodedMutex);
        std::swap(mEncoded, encoded);
    }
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

ByteBuffer SoundAsset::GetRawData(bool forExport)
{
    if (forExport) {
        uint8_t* mp3 = nullptr;
        size_t size = 0;
        MP3Encoder::Encode(GetEncodedData(), GetPath(), &mp3, &size);
        return ByteBuffer::Adopt(mp3, size);
    }
    ScopedObjectMutex lock(mEncodedMutex);
    return ByteBuffer::Borrow(mEncoded.bytes.get(), mEncoded.size);
}

SoundAsset::EncodedData SoundAsset::GetEncodedData() const
{
    ScopedObjectMutex lock(mEncodedMutex);
    return mEncoded;
}

} // namespace KS

/*
 * Keeps a sound's encoded bytes behind one mutex and gives them out as shared copies, as a
 * borrowed view, or as MP3 through an encoder function installed at run time.
 */
#include "assets/SoundAsset.h"

#include <atomic>
#include <utility>

#include "core/Log.h"

namespace KS {

namespace {

std::atomic<SoundAsset::ExportEncoder> sExportEncoder{nullptr};

} // namespace

void SoundAsset::SetExportEncoder(ExportEncoder encoder)
{
    sExportEncoder.store(encoder, std::memory_order_release);
}

void SoundAsset::DecodeRawData(ByteBuffer& bytes)
{
    EncodedData encoded;
    // Read before Release gives the memory away.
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
    // Declared before the lock, so destroyed after it: if this was the last share, the bytes are
    // freed with the mutex already open.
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
        const ExportEncoder encoder = sExportEncoder.load(std::memory_order_acquire);
        if (encoder == nullptr) {
            KS_ERROR("Sound %s not encoded as MP3: no encoder installed", GetPath());
            return ByteBuffer();
        }
        // The encoder works on a shared copy, so the mutex is not held while it runs.
        return encoder(GetEncodedData(), GetPath());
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

#pragma once

#include <atomic>
#include <cstdint>

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetImportSettings.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "core/Job.h"

namespace KS {

// Decodes one read's bytes on a worker, then has the change announced on the
// main thread. A decoder dropped or aborted before it ran frees the bytes and
// clears the asset's load-pending flag.
class AssetDatabase::DecoderJob : public Job {
public:
    void Init() override;
    void Shutdown() override;

    // Takes the bytes; settings may be null.
    void Setup(const Handle<AssetDatabase>& database, const Handle<Asset>& asset, ByteBuffer bytes,
               const Handle<AssetImportSettings>& settings);

    void ProcessSingleItem() override;
    bool Done() const override { return mDone.load(std::memory_order_acquire) || IsAborted(); }
    float PrecentComplete() const override { return 0.0f; }

private:
    // Once: frees unconsumed bytes, clears the flag, queues the notification
    // when announcing, and takes the decode off the count.
    void Finish(bool announce);

    Handle<AssetDatabase> mDatabase;
    Handle<Asset> mAsset;
    Handle<AssetImportSettings> mImportSettings;
    ByteBuffer mBytes;      // held until the decode takes them
    bool mFinished = true;  // false from Setup until Finish
    std::atomic<bool> mDone{false};
};

} // namespace KS

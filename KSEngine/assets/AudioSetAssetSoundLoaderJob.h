#pragma once

#include <atomic>

#include "assets/AudioSetAsset.h"
#include "core/Handle.h"
#include "core/Job.h"

namespace KS {

// Requests an audio set's sounds on the main thread once the set decoded on a
// worker: the requests touch the asset database's registry.
class AudioSetAsset::SoundLoaderJob : public Job {
public:
    void Setup(const Handle<AudioSetAsset>& audioSet);
    void ProcessSingleItem() override;
    bool Done() const override { return mDone.load(std::memory_order_acquire) || IsAborted(); }
    float PrecentComplete() const override { return 0.0f; }

private:
    Handle<AudioSetAsset> mAudioSet;
    std::atomic<bool> mDone{false};
};

} // namespace KS

#pragma once

#include <atomic>
#include <cstdint>

#include "core/Job.h"

namespace KS {

// Carries a platform's ad answer to the main thread, where it reaches the
// show ad action with that unique id, if the action still exists.
class ShowAdCompletionJob : public Job {
public:
    void Init() override;
    void Setup(uint64_t actionID, bool rewarded);

    void ProcessSingleItem() override;
    bool Done() const override { return mDone.load(std::memory_order_acquire) || IsAborted(); }
    float PrecentComplete() const override { return Done() ? 1.0f : 0.0f; }

private:
    uint64_t mActionID = 0;
    bool mRewarded = false;
    std::atomic<bool> mDone{false};
};

} // namespace KS

#pragma once

#include <atomic>
#include <string>

#include "actions/TypedAction.h"

namespace KS {

class ActionSequence;

// Asks the root's platform layer to show a video ad for a placement and, once
// it answers, runs the reward sequence (ad fully viewed) or the other one
// (cancelled or failed) in the same invocation. The answer may come on any
// thread: it is carried to the main thread as a job, which finds the action by
// its unique id, so an action destroyed meanwhile is never reached.
class ShowAdAction : public TypedAction<ShowAdAction, 'ATSA'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override;
    bool Complete() const override;
    void Stop() override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    // The completion handed to the platform; any thread. Takes and frees userData.
    static void OnAdCompleted(bool rewarded, void* userData);
    // The answer on the main thread.
    void ReceiveAdResult(bool rewarded);

    void SetPlacement(const std::string& name) { mPlacement = name; }
    void SetWait(bool wait) { mWait = wait; }
    const Handle<ActionSequence>& GetRewardSequence() const { return mReward; }
    const Handle<ActionSequence>& GetElseSequence() const { return mElse; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<ActionSequence> mReward;  // run when the ad was viewed fully
    Handle<ActionSequence> mElse;    // run on cancel or error
    std::string mPlacement;
    bool mWait = true;
    // Written by the answer and read by the sequence; result pending last.
    std::atomic<bool> mWaitingForAd{false};
    std::atomic<bool> mResultPending{false};
    std::atomic<bool> mRewarded{false};
};

} // namespace KS

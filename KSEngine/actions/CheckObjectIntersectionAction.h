#pragma once

#include <cstdint>
#include <vector>

#include "actions/BranchPair.h"
#include "actions/SensingTag.h"
#include "actions/TypedAction.h"

namespace KS {

class ActionSequence;
class GameObjectReference;

// Branches on whether a first object's world bounds overlap a second
// object's, any tagged object's, or those of one of a list of objects (each
// with a sequence of its own); can hand the overlapping object on through a
// channel or as the current object. Waits for its own two sequences.
class CheckObjectIntersectionAction : public TypedAction<CheckObjectIntersectionAction, 'ATCO'> {
public:
    enum CompareTo : int32_t { kSpecificObject = 0, kAnyTaggedObject = 1, kMultipleObjects = 2 };

    // One element of the list form: run sequence when object overlaps.
    struct ObjectTest {
        Handle<ActionSequence> sequence;
        Handle<GameObjectReference> object;
    };

    static const ActionDescription sDescription;
    static constexpr int32_t kMaxShownTests = 256;  // what the list cells hold
    // The earlier record form: two u64 references and the wait byte.
    static constexpr size_t kRecordSize = 17;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    bool Blocking() const override { return true; }
    // Once both of the action's own sequences are idle.
    bool Complete() const override;
    void Stop() override;

    // Children 'WAIT', 'OBJ1', 'OBJ2', 'CHAN', 'COUL', 'COTY', 'CTAG' (with a
    // tag), 'ACTN' (both sequences), 'COMO' (a 'CAVR' per test).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Also reads the earlier record form.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    static bool CheckOverlap(const Handle<GameObject>& a, const Handle<GameObject>& b);

    const Handle<ActionSequence>& GetOverlapActions() const { return mBranches.passed; }
    const Handle<ActionSequence>& GetNotOverlappingActions() const { return mBranches.failed; }
    const Handle<GameObjectReference>& GetFirst() const { return mFirst; }
    const Handle<GameObjectReference>& GetSecond() const { return mSecond; }
    const SensingTag& GetTag() const { return mTag; }
    void SetTag(const char* text) { mTag.SetFromEditor(text, GetPool()); }
    const std::vector<ObjectTest>& GetTests() const { return mTests; }
    // A new test of the object with its own empty sequence; its sequence.
    Handle<ActionSequence> AddTest(uint64_t objectReference);
    int32_t GetChannel() const { return mChannel; }
    void SetChannel(int32_t channel) { mChannel = channel; }
    bool GetRespectLayerOrder() const { return mRespectLayerOrder; }
    void SetRespectLayerOrder(bool respect) { mRespectLayerOrder = respect; }
    int32_t GetCompareTo() const { return mCompareTo; }
    void SetCompareTo(int32_t mode) { mCompareTo = mode; }
    bool GetWait() const { return mWait; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Brings the list to count tests; when it shrinks, each cell names the sequence its test keeps.
    void ResizeTests(const FieldInstance& actions, size_t count);
    // What the tagged search finds for the first object.
    Handle<GameObject> FindTagged(const Handle<GameObject>& first) const;
    void ReadRecord(const Handle<Archive>& archive, int32_t entry);
    void ReadTests(const Archive& archive, const Handle<Archive>& handle, int32_t entry);

    BranchPair mBranches;  // passed: overlapping; failed: not overlapping
    Handle<GameObjectReference> mFirst;
    Handle<GameObjectReference> mSecond;
    SensingTag mTag;
    std::vector<ObjectTest> mTests;
    int32_t mChannel = 0;
    bool mRespectLayerOrder = false;
    int32_t mCompareTo = kSpecificObject;
    bool mWait = false;
};

} // namespace KS

#pragma once

#include <cstdint>

#include "actions/BranchPair.h"
#include "actions/SensingTag.h"
#include "actions/TypedAction.h"

namespace KS {

class GameObjectReference;

// Branches on a tag: on the object's own tags, or on those of the top-most
// tagged object lying under it (overlapping it on a lower layer), which it
// can hand on through a channel or as the current object. Waits for its two
// sequences.
class CheckTagUnderObjectAction : public TypedAction<CheckTagUnderObjectAction, 'ATCT'> {
public:
    enum Mode : int32_t { kUnderObject = 0, kOwnTags = 1 };

    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    bool Blocking() const override { return true; }
    bool Complete() const override;
    void Stop() override;

    // Children 'WAIT', 'OBJ1', 'CHAN', 'MODE', 'CTAG' (with a tag), 'ACTN'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    static bool CheckOverlap(const Handle<GameObject>& a, const Handle<GameObject>& b);

    const Handle<ActionSequence>& GetFoundActions() const { return mBranches.passed; }
    const Handle<ActionSequence>& GetNotFoundActions() const { return mBranches.failed; }
    const Handle<GameObjectReference>& GetObject() const { return mObject; }
    const SensingTag& GetTag() const { return mTag; }
    void SetTag(const char* text) { mTag.SetFromEditor(text, GetPool()); }
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetChannel() const { return mChannel; }
    void SetChannel(int32_t channel) { mChannel = channel; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Whether the tag is found, assigning the object found under in mode 0.
    bool Find(const Handle<GameObject>& object) const;

    BranchPair mBranches;  // passed: found; failed: not found
    Handle<GameObjectReference> mObject;
    SensingTag mTag;
    int32_t mMode = kUnderObject;
    int32_t mChannel = 0;
    bool mWait = false;
};

} // namespace KS

#pragma once

#include <cstdint>

#include "actions/TypedAction.h"

namespace KS {

class GameObjectReference;

// Holds its sequence while a tween that plays once is still running on the
// target (or, when asked, on any of its descendants); looping and stopped
// tweens never hold it.
class WaitForAnimation : public TypedAction<WaitForAnimation, 'ATWA'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override {}
    bool Blocking() const override { return true; }
    // Looks at the tweens afresh each time; true for a target that does not resolve.
    bool Complete() const override;

    // Children 'TARG' and 'SRCH'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Wait for animations in %s to complete." or "... in %s and children to complete."
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    bool GetIncludeChildren() const { return mIncludeChildren; }
    void SetIncludeChildren(bool include) { mIncludeChildren = include; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mTarget;  // monitored
    bool mIncludeChildren = false;
};

} // namespace KS

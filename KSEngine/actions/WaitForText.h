#pragma once

#include "actions/TypedAction.h"
#include "data/GameObjectReference.h"

namespace KS {

// Holds its sequence until the target text box has typed out its current
// page. The typewriter runs in the drawing phase, after the actions of the
// frame, so the wait ends in the frame after the last glyph appeared.
class WaitForText : public TypedAction<WaitForText, 'ATWX'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override {}
    bool Blocking() const override { return true; }
    // The box's page is complete; true at once for a target without a text box.
    bool Complete() const override;

    // An entry with a one-byte payload and the target as its 'TARG' child.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mTarget;  // monitored
};

} // namespace KS

#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "scene/TypedComponent.h"

namespace KS {

class ActionSequence;

// Makes its object react to the mouse: one trigger (a click, a press, a
// hover...) and the sequences the click processor starts when it happens.
// An object carries one clickable per trigger it answers.
class ClickableComponent : public TypedComponent<'CLIK'> {
public:
    // The trigger, in the inspector's order; stored as its number.
    enum Trigger : int32_t {
        kClick = 0,
        kDoubleClick = 1,
        kButtonDown = 2,
        kButtonUp = 3,
        kHoverOn = 4,
        kHoverOff = 5,
        kDrag = 6,
        kTriggerCount = 7,
    };

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    // The entry holds the trigger as its payload and the three sequences as children.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    int32_t GetTrigger() const { return mTrigger; }
    // A value outside the table is kept, and matches no trigger.
    void SetTrigger(int32_t trigger) { mTrigger = trigger; }

    // Run for every trigger but the start and end of a drag; never replaced, only refilled.
    const Handle<ActionSequence>& GetActions() const { return mActions; }
    const Handle<ActionSequence>& GetDragStartActions() const { return mDragStartActions; }
    const Handle<ActionSequence>& GetDragEndActions() const { return mDragEndActions; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<ActionSequence> mActions;
    Handle<ActionSequence> mDragStartActions;
    Handle<ActionSequence> mDragEndActions;
    int32_t mTrigger = kClick;
};

} // namespace KS

#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "data/GameObjectReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class ActionSequence;

// Lets the player pick its object up with the primary button and carry it,
// optionally held inside the bounds of a region object; the drag processor
// moves it and starts its scripts.
class DraggableComponent : public TypedComponent<'DRAG'> {
public:
    // The region picker offers special references too ("(parent object)"...).
    static constexpr uint32_t kRegionPickerBehaviour = 3;

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    FieldInstance* GetInfo(bool copy) override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // Also reads the older form without a region.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Run when a drag starts and when it ends; never replaced, only refilled.
    const Handle<ActionSequence>& GetStartActions() const { return mStartActions; }
    const Handle<ActionSequence>& GetEndActions() const { return mEndActions; }
    // Monitored; resolved relative to the dragged object, 0 for none.
    const Handle<GameObjectReference>& GetKeepWithinRegion() const { return mRegion; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<ActionSequence> mStartActions;
    Handle<ActionSequence> mEndActions;
    Handle<GameObjectReference> mRegion;
};

} // namespace KS

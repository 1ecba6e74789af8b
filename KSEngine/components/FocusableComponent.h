#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "scene/TypedComponent.h"

namespace KS {

class ActionSequence;

// Takes part in keyboard focus: names its neighbours by persistent
// identifier and holds the sequences run when it gains and loses focus. Tab
// follows the next neighbour, Shift+Tab the previous one; the four
// directional neighbours are kept for the designer but move nothing.
class FocusableComponent : public TypedComponent<'FOCS'> {
public:
    // In the stored order.
    enum Neighbour : int32_t { kNext = 0, kPrevious, kUp, kDown, kLeft, kRight, kNeighbourCount };

    // The neighbour pickers offer scene objects only.
    static constexpr uint32_t kNeighbourPickerBehaviour = 2;

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    FieldInstance* GetInfo(bool copy) override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Run when the object gains and loses the focus; never replaced, only refilled.
    const Handle<ActionSequence>& GetAcquiredActions() const { return mAcquiredActions; }
    const Handle<ActionSequence>& GetLostActions() const { return mLostActions; }
    // Persistent identifiers, 0 for none; not rewritten when identifiers change.
    uint64_t GetNeighbour(Neighbour neighbour) const { return mNeighbours[neighbour]; }
    void SetNeighbour(Neighbour neighbour, uint64_t identifier) { mNeighbours[neighbour] = identifier; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<ActionSequence> mAcquiredActions;
    Handle<ActionSequence> mLostActions;
    uint64_t mNeighbours[kNeighbourCount] = {};
};

} // namespace KS

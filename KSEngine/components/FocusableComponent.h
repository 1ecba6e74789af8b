#pragma once

#include <cstdint>

#include "core/Object.h"
#include "scene/TypedComponent.h"

namespace KS {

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
    const StructDescription* Describe() const override;
    FieldInstance* GetInfo(bool copy) override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Persistent identifiers, 0 for none; not rewritten when identifiers change.
    uint64_t GetNeighbour(Neighbour neighbour) const { return mNeighbours[neighbour]; }
    void SetNeighbour(Neighbour neighbour, uint64_t identifier) { mNeighbours[neighbour] = identifier; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    uint64_t mNeighbours[kNeighbourCount] = {};
};

} // namespace KS

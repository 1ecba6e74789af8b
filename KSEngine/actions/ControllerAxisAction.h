#pragma once

#include <cstdint>

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

// Reads the current value of one of the project's virtual axes (a stick, a
// trigger or the mouse) into a variable, so scripts steer with analogue
// input. Finishes inside Run; with no axis chosen it changes nothing.
class ControllerAxisAction : public TypedAction<ControllerAxisAction, 'ACAX'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;

    // The entry with the axis and the variable's value record as children.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Read only when the entry has an axis child.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // "Read %s into %s..." with the axis's and the variable's names, "????" for either missing.
    Handle<StringObject> GetSummary() override;
    // Offers the project's present virtual axes before describing the fields.
    const ActionInfo* GetActionInfo() const override;

    uint64_t GetAxis() const { return mAxis; }
    void SetAxis(uint64_t axis) { mAxis = axis; }
    const ValueReference& GetStoreInVariable() const { return mStore; }
    void SetStoreInVariable(const ValueReference& store) { mStore = store; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    uint64_t mAxis = 0;    // a registered virtual axis's id; 0 for none
    ValueReference mStore; // meant to name a variable; a constant only changes itself
};

} // namespace KS

#pragma once

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class GameObjectReference;

// Prepares one slot's part of a save menu from the slot's meta data in the
// save-game manager: enables the "filled" or the "empty" object and shows the
// time of saving in a text box. The flags are written directly, so no enabled
// or disabled events are sent.
class SetupSaveGameUIAction : public TypedAction<SetupSaveGameUIAction, 'SVUI'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // "Setup UI for slot %d (enable %s, disable %s) ".
    Handle<StringObject> GetSummary() override;

    void SetSlot(const ValueReference& slot) { mSlot = slot; }
    const Handle<GameObjectReference>& GetFilledObject() const { return mFilled; }
    const Handle<GameObjectReference>& GetEmptyObject() const { return mEmpty; }
    const Handle<GameObjectReference>& GetDateObject() const { return mDate; }

    // The save time as the menu shows it: month/day/year hour:minute:second
    // in local time, without leading zeros.
    static std::string FormatSaveTime(int64_t secondsSince1970);

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    ValueReference mSlot;
    Handle<GameObjectReference> mFilled;  // enabled when the slot holds a save
    Handle<GameObjectReference> mEmpty;   // enabled when it holds none
    Handle<GameObjectReference> mDate;    // its text box shows the save time
};

} // namespace KS

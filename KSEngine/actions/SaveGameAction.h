#pragma once

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

// Saves the project's global variables into a numbered slot, restores them,
// reads a slot's meta data for a save menu, or deletes the slot, all through
// the root's save-game manager and all inside Run.
class SaveGameAction : public TypedAction<SaveGameAction, 'SAVE'> {
public:
    enum Operation : int32_t { kSave = 0, kRestore = 1, kLoadMetaData = 2, kDelete = 3 };

    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override { return mComplete; }
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    void SetOperation(int32_t operation) { mOperation = operation; }
    void SetSlot(const ValueReference& slot) { mSlot = slot; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    ValueReference mSlot;  // truncated toward zero when used
    bool mWait = true;
    bool mComplete = true;  // the last run has finished
    int32_t mOperation = kSave;
};

} // namespace KS

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "actions/TypedAction.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"

namespace KS {

// Drives the dialog flow of its target object: picks one of the current
// block's choices, jumps to a label, starts (or resumes) the dialog, or
// pauses it. Completes within Run.
class DialogAction : public TypedAction<DialogAction, 'DIAL'> {
public:
    enum Operation : int32_t {
        kSelectChoice = 0,
        kJumpToLabel = 1,
        kStartDialog = 2,
        kPauseDialog = 3,
    };

    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;

    // A one-byte entry with one child per setting; the label only when set and not empty.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    int32_t GetOperation() const { return mOperation; }
    void SetOperation(int32_t operation) { mOperation = operation; }
    ValueReference& GetChoice() { return mChoice; }
    // Unset until SetLabel: a jump then restarts the dialog at its first block.
    const std::optional<std::string>& GetLabel() const { return mLabel; }
    void SetLabel(const char* label) { mLabel = std::string(label != nullptr ? label : ""); }
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    int32_t mOperation = kSelectChoice;  // an Operation; files may hold others, which do nothing
    ValueReference mChoice;              // 0-based, truncated toward zero
    std::optional<std::string> mLabel;
    Handle<GameObjectReference> mTarget;  // monitored
    std::string mSummaryText;             // kept for operations that have no summary of their own
};

} // namespace KS

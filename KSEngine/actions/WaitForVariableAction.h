#pragma once

#include "actions/TypedAction.h"
#include "actions/VariableComparison.h"

namespace KS {

// Holds its sequence until a variable satisfies a comparison, tested at every
// poll: a condition that holds when the action runs lets the sequence go on
// at once, and one that holds only between two polls is missed.
class WaitForVariableAction : public TypedAction<WaitForVariableAction, 'ATWV'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override {}
    bool Blocking() const override { return true; }
    bool Complete() const override;

    // The 40-byte comparison record as the payload; no children.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // A shorter, older record gives what lies within it.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Wait until '%s' = %g" for every method; empty while the variable is a constant.
    Handle<StringObject> GetSummary() override;

    VariableComparison::Record& GetComparison() { return mComparison; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    VariableComparison::Record mComparison;
};

} // namespace KS

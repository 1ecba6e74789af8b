#pragma once

#include "actions/TypedAction.h"
#include "actions/VariableComparison.h"

namespace KS {

class ActionSequence;

// The designer's if-else on numbers: compares a variable with a value and
// runs the match or the no-match branch in the calling invocation, waiting
// until both branches are idle.
class CheckVariableAction : public TypedAction<CheckVariableAction, 'ATCV'> {
public:
    static const ActionDescription sDescription;
    static constexpr size_t kRecordSize = 48;  // the comparison record, the stored flag at 40, fill
    static constexpr int32_t kElseTag = 'ELSE';

    void Init() override;
    void Run() override;
    bool Blocking() const override { return true; }
    bool Complete() const override;
    void Stop() override;

    // The 48-byte record as the payload; then the match branch's 'ATSQ' and
    // an 'ELSE' child holding the no-match branch's.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // A shorter, older record gives what lies within it.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "'%s' Is %s '%s'?", "'%s' Is %s %g?" or empty, by which operands name a variable.
    Handle<StringObject> GetSummary() override;

    VariableComparison::Record& GetComparison() { return mComparison; }
    const Handle<ActionSequence>& GetMatch() const { return mMatch; }
    const Handle<ActionSequence>& GetNoMatch() const { return mNoMatch; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<ActionSequence> mMatch;
    Handle<ActionSequence> mNoMatch;
    VariableComparison::Record mComparison;
    uint8_t mStoredFlag = 0;  // kept from the record for the next write
};

} // namespace KS

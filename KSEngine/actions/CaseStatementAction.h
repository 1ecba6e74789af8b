#pragma once

#include <vector>

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class ActionSequence;

// Compares one number with a list of case values and runs the branch of the
// first case that matches (equal within the designer tolerance in single
// precision), or the "Otherwise" branch when none does; waits for the branch.
class CaseStatementAction : public TypedAction<CaseStatementAction, 'ATSW'> {
public:
    struct Case {
        Handle<ActionSequence> sequence;  // null only after an editor edit named a sequence that is gone
        ValueReference value;
    };

    static const ActionDescription sDescription;
    static constexpr int32_t kMaxShownCases = 256;  // what the field cells hold
    static constexpr int32_t kOtherwiseTag = 'CSOW';
    static constexpr int32_t kCasesTag = 'CASE';
    static constexpr int32_t kCaseTag = 'CAVR';

    void Init() override;
    void Run() override;
    bool Blocking() const override { return true; }
    // False before the first run; then whether the chosen branch is idle.
    bool Complete() const override;
    void Stop() override;

    // Children 'CSTV', 'CSOW' (the otherwise branch) and 'CASE', which holds
    // one 'CAVR' per case: its value record, and its branch as its child.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Case Check '%s' (%g)"; empty while the variable is a constant.
    Handle<StringObject> GetSummary() override;

    const ValueReference& GetVariable() const { return mVariable; }
    void SetVariable(const ValueReference& variable) { mVariable = variable; }
    const std::vector<Case>& GetCases() const { return mCases; }
    // A new case with its own empty branch; its branch.
    Handle<ActionSequence> AddCase(const ValueReference& value);
    const Handle<ActionSequence>& GetOtherwise() const { return mOtherwise; }
    // The branch the last run started; null before any.
    const Handle<ActionSequence>& GetChosen() const { return mChosen; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Case i's branch after an edit named the sequence with that unique id.
    Handle<ActionSequence> TakeEditedSequence(size_t index, uint64_t uniqueID) const;

    ValueReference mVariable;  // the number compared
    std::vector<Case> mCases;
    Handle<ActionSequence> mOtherwise;
    Handle<ActionSequence> mChosen;
    bool mRan = false;
};

} // namespace KS

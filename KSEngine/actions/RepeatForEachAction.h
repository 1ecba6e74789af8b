#pragma once

#include <string>

#include "actions/TypedAction.h"
#include "data/ListReference.h"
#include "data/ValueReference.h"

namespace KS {

class ActionSequence;
class GameObjectReference;

// Runs its sequence once per row of a list, or once per child of an object,
// one run after the other, writing the 1-based position into a variable; in
// child mode each run has that child as its current object.
//
// The row count and the child list are read again at every step, so rows or
// children the runs add or remove count from the next step on. Within one
// step the count is taken once: runs that finish at once and add rows or
// children cannot keep a step going, and a position past the current end
// ends the iteration instead of reading there.
class RepeatForEachAction : public TypedAction<RepeatForEachAction, 'ATRL'> {
public:
    enum Mode : int32_t { kEachRow = 0, kEachChild = 1 };

    static const ActionDescription sDescription;
    static constexpr int32_t kSequenceTag = 'ACTN';
    static constexpr const char* kRunName = "Repeat For Each";

    void Init() override;
    // Starts at the first row or child and runs every step that finishes at once.
    void Run() override;
    // Starts the next runs once the previous one has ended.
    void Update() override;
    bool Blocking() const override { return true; }
    bool Complete() const override;
    void Stop() override;

    // Children 'WAIT', 'RPVA', 'RPLT', 'MODE', 'RPOB' and 'ACTN' (holding the sequence).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Names the parent object or the list when they can be found; otherwise
    // the text it had before.
    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetSequence() const { return mSequence; }
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    void SetList(const ListReference& list) { mList = list; }
    const Handle<GameObjectReference>& GetParentObject() const { return mParent; }
    void SetIndexVariable(const ValueReference& variable) { mIndexVariable = variable; }
    // 0-based row or child of the current run; -1 when not iterating.
    int32_t GetPosition() const { return mPosition; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    void StepRows();
    void StepChildren();

    Handle<ActionSequence> mSequence;
    int32_t mMode = kEachRow;
    ListReference mList;
    Handle<GameObjectReference> mParent;  // monitored
    ValueReference mIndexVariable;        // receives position + 1
    bool mWait = true;                    // kept for the editor; the action always blocks
    int32_t mPosition = -1;
    std::string mSummaryText;             // kept while nothing can be named
};

} // namespace KS

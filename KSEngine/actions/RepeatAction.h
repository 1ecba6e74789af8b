#pragma once

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class ActionSequence;

// Runs its sequence a number of times, one run after the other, and waits for
// the last. The count is read again before every run, so a linked variable
// lowered while repeating ends the repeat early; the first run always starts,
// whatever the count. Runs that end at once follow each other inside one
// step, at most kMaxRunsPerStep of them: a huge count from a variable or a
// file carries on over the next frames instead of stalling the game.
class RepeatAction : public TypedAction<RepeatAction, 'ATRP'> {
public:
    static const ActionDescription sDescription;
    static constexpr int32_t kCountTag = 'RCNT';   // the 'RPCT' field's archive tag
    static constexpr int32_t kSequenceTag = 'ACTN';
    static constexpr int64_t kMaxRunsPerStep = 100000;

    void Init() override;
    // Starts counting from 0 and runs as many runs as finish at once.
    void Run() override;
    // Starts the next runs once the previous one has ended.
    void Update() override;
    bool Blocking() const override { return true; }
    // The sequence is idle and the count is at most the runs started.
    bool Complete() const override;
    void Stop() override;

    // Children 'WAIT', 'RCNT' and 'ACTN' (holding the sequence).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // A missing 'RCNT' gives a count of 0, so one run.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Repeat %d times...".
    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetSequence() const { return mSequence; }
    const ValueReference& GetCount() const { return mCount; }
    void SetCount(const ValueReference& count) { mCount = count; }
    int64_t GetRunsStarted() const { return mRunsStarted; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Starts one run, then more while the count allows and each ends at once.
    void StartRuns();

    Handle<ActionSequence> mSequence;
    ValueReference mCount;     // runs wanted, read before each run
    bool mWait = true;         // kept for the editor; the action always blocks
    int64_t mRunsStarted = 0;  // since the last Run
};

} // namespace KS

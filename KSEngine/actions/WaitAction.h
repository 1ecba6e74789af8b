#pragma once

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

// Holds its sequence for a number of seconds of the invocation's clock, so
// the clock's scale and pausing apply; the seconds are read at every poll, so
// a linked variable changed during the wait counts.
class WaitAction : public TypedAction<WaitAction, 'ATWT'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    // Notes the clock's time, narrowed to single precision.
    void Run() override;
    bool Blocking() const override { return true; }
    // Once the clock reads at least the start time plus the seconds.
    bool Complete() const override;
    // The start time plus the seconds, while they are a constant; a linked
    // variable may change at any frame, so such a wait is polled.
    bool GetClockDeadline(double& deadline) const override;

    // A packed record: the entry's payload is the seconds' 16-byte value record.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // An entry without a whole record keeps the seconds.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Wait %g seconds".
    Handle<StringObject> GetSummary() override;

    const ValueReference& GetSeconds() const { return mSeconds; }
    void SetSeconds(const ValueReference& seconds);
    // The clock's time at the last Run; -1 before any.
    float GetStartTime() const { return mStartTime; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    double ClockTime() const;
    // The clock time at which the wait is over.
    double EndTime() const;

    ValueReference mSeconds;  // seconds of the invocation's clock
    float mStartTime = -1.0f; // single precision: far into a game the wait rounds to what it can hold
};

} // namespace KS

#pragma once

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class Project;

// Changes the time scale of one of the project's clocks in the running root,
// so every object bound to it speeds up, slows down or freezes. The default
// clock is never changed, and neither are the project's own clock records.
class SetClockAction : public TypedAction<SetClockAction, 'CLOK'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;

    // Children 'CLTP' (u64 clock id) and 'CLTS' (the scale's value record).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // A missing 'CLTS' gives the scale 0.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Set %s clock's time scale to %g".
    Handle<StringObject> GetSummary() override;

    // The clock field's options are the project's clock names, "None" without a project.
    const StructDescription* Describe() const override;

    uint64_t GetClock() const { return mClock; }
    void SetClock(uint64_t clock) { mClock = clock; }
    void SetTimeScale(const ValueReference& scale) { mTimeScale = scale; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<Project> FindProject() const;

    uint64_t mClock = 0;  // persistent id of a project clock; 0 the default clock
    ValueReference mTimeScale;
};

} // namespace KS

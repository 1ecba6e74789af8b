#pragma once

#include <cstdint>

#include "actions/FlagRecord.h"
#include "actions/TypedAction.h"
#include "core/FieldInstance.h"

namespace KS {

// Base of the actions whose one setting is a flag, set after Init, shown as
// a choice of two options (0 for set, 1 for clear) and stored as the entry's
// one payload byte. Derived names its summaries kSetSummary and kClearSummary.
template <typename Derived, int32_t TypeIdentifier>
class FlagChoiceAction : public TypedAction<Derived, TypeIdentifier> {
public:
    void Init() override { mFlag = true; }

    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override
    {
        (void)exportFlag;
        return FlagRecord::Write(archive, TypeIdentifier, parent, mFlag);
    }
    // An entry without a payload keeps the flag.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override
    {
        mFlag = FlagRecord::Read(archive, entry, mFlag);
    }
    Handle<StringObject> GetSummary() override
    {
        return this->FormatSummary("%s", mFlag ? Derived::kSetSummary : Derived::kClearSummary);
    }

protected:
    void FillFields(FieldInstance* cells) override { cells[0].value.intValue = mFlag ? 0 : 1; }
    void ApplyFields(const FieldInstance* cells) override { mFlag = cells[0].value.intValue == 0; }

    bool mFlag = true;
};

} // namespace KS

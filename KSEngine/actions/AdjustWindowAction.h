#pragma once

#include "actions/TypedAction.h"

namespace KS {

// Asks the host to show the game full screen or in a window; a host without
// a window-mode service ignores it.
class AdjustWindowAction : public TypedAction<AdjustWindowAction, 'ATAW'> {
public:
    static const ActionDescription sDescription;

    void Init() override { mWindowMode = 0; }
    void Run() override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    // 0 full screen, any other value windowed.
    void SetWindowMode(int32_t mode) { mWindowMode = mode; }

protected:
    void FillFields(FieldInstance* cells) override { cells[0].value.intValue = mWindowMode; }
    void ApplyFields(const FieldInstance* cells) override { mWindowMode = cells[0].value.intValue; }

private:
    int32_t mWindowMode = 0;
};

} // namespace KS

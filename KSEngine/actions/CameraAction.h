#pragma once

#include "actions/TypedAction.h"

namespace KS {

// Kept so that older scenes load, save and show it: running it does nothing.
class CameraAction : public TypedAction<CameraAction, 'ATCM'> {
public:
    static const ActionDescription sDescription;

    void Run() override {}
    // Any payload or children: the same inert action.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // Made once, never reformatted.
    Handle<StringObject> GetSummary() override;

protected:
    void FillFields(FieldInstance* cells) override;

private:
    Handle<StringObject> mSummary;
};

} // namespace KS

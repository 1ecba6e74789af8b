#pragma once

#include "actions/TypedAction.h"

namespace KS {

// Brings the platform layer up to date with the project's achievements:
// those whose variable reached 1 unlock, and the progress of every one not
// unlocked before is reported through the root's platform services.
class SyncAchievementsAction : public TypedAction<SyncAchievementsAction, 'SACH'> {
public:
    static const ActionDescription sDescription;

    void Run() override;
    Handle<StringObject> GetSummary() override;
};

} // namespace KS

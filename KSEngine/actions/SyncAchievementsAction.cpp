/*
 * Asks the root's achievement manager to sync all achievements when the action runs, and does
 * nothing if the root has no such manager.
 */
#include "actions/SyncAchievementsAction.h"

#include "core/RootServices.h"
#include "project/AchievementManager.h"

namespace KS {

const ActionDescription SyncAchievementsAction::sDescription('SACH', "Validates the progress of all achievements.", {});

void SyncAchievementsAction::Run()
{
    const Handle<AchievementManager> achievements = RootServices(GetPool()).Get<AchievementManager>();
    if (achievements.Valid()) {
        achievements->SyncAchievements();
    }
}

Handle<StringObject> SyncAchievementsAction::GetSummary()
{
    return FormatSummary("Sync Achievements");
}

} // namespace KS

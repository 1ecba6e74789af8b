/*
 * Gives plain C callers access to the achievements of the current root. Each call fetches the
 * manager again and forwards to it; when there is none, queries answer zero or null and changes do
 * nothing. Achievements are addressed by a 64-bit identifier, which a caller gets from an index or
 * from adding one.
 */
#include "api/AchievementCommands.h"

#include "core/RootServices.h"
#include "data/VariableDatabase.h"
#include "project/AchievementManager.h"
#include "project/Project.h"

namespace {

using KS::AchievementManager;
using KS::Handle;

Handle<AchievementManager> Achievements()
{
    return KS::RootServices::Current().Get<AchievementManager>();
}

} // namespace

extern "C" {

int GetAchievementCount(void)
{
    Handle<AchievementManager> achievements = Achievements();
    return achievements.Valid() ? achievements->GetAchievementCount() : 0;
}

uint64_t GetAchievementID(int index)
{
    Handle<AchievementManager> achievements = Achievements();
    return achievements.Valid() ? achievements->GetAchievement(index) : 0;
}

const char* GetAchievementName(uint64_t achievementID)
{
    Handle<AchievementManager> achievements = Achievements();
    return achievements.Valid() ? achievements->GetAchievementName(achievementID) : nullptr;
}

void SetAchievementName(uint64_t achievementID, const char* name)
{
    Handle<AchievementManager> achievements = Achievements();
    // A null name is ignored, so the existing name is kept; it does not act as a request to clear
    // it.
    if (name != nullptr && achievements.Valid()) {
        achievements->SetAchievementName(achievementID, name);
    }
}

int GetAchievementType(uint64_t achievementID)
{
    Handle<AchievementManager> achievements = Achievements();
    return achievements.Valid() ? achievements->GetAchievementType(achievementID) : 0;
}

void SetAchievementType(uint64_t achievementID, int type)
{
    if (Handle<AchievementManager> achievements = Achievements(); achievements.Valid()) {
        achievements->SetAchievementType(achievementID, type);
    }
}

uint64_t AddAchievement(const char* name)
{
    Handle<AchievementManager> achievements = Achievements();
    // A new achievement starts with the ALL_OR_NOTHING type, which SetAchievementType can change
    // afterwards. Zero means there was no manager to create it.
    return achievements.Valid() ? achievements->CreateNewAchievement(name, AchievementManager::ALL_OR_NOTHING) : 0;
}

void DeleteAchievement(uint64_t achievementID)
{
    if (Handle<AchievementManager> achievements = Achievements(); achievements.Valid()) {
        achievements->DeleteAchievement(achievementID);
    }
}

const char* GetAchievementVariableName(uint64_t achievementID)
{
    Handle<AchievementManager> achievements = Achievements();
    Handle<KS::Project> project = KS::RootServices::Current().Get<KS::Project>();
    // The name needs two sources, the manager for the achievement's value and the project for its
    // variable database, so both must exist. A negative index marks an unknown identifier and is
    // ruled out before the value is requested.
    if (!achievements.Valid() || !project.Valid() || !project->mVariables.Valid() ||
        achievements->GetAchievementIndex(achievementID) < 0) {
        return nullptr;
    }
    const uint64_t variable = achievements->GetAchievementValue(achievementID).GetVariableIdentifier();
    // A variable identifier of zero means that no variable is linked, which gives null without
    // searching the database.
    return variable != 0 ? project->mVariables->GetName(variable) : nullptr;
}

} // extern "C"

#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/StringObject.h"
#include "data/ValueReference.h"

namespace KS {

class Archive;

// The achievements of one root: named goals whose progress is a global
// variable of the root's project, so game logic raises them like any other
// variable. An achievement's id is its variable's id. Main thread only.
class AchievementManager : public Object {
public:
    enum AchievementType : int32_t { ALL_OR_NOTHING = 0, PERCENTAGE = 1, INCREMENTAL = 2 };

    // Copies share the name.
    struct AchievementRecord {
        ValueReference value;  // bound to the achievement's variable, no owner
        Handle<StringObject> name;
        int32_t type = ALL_OR_NOTHING;
        bool unlocked = false;  // reported as reached; never saved
    };

    static constexpr int32_t kListTag = 'ACHM';

    // An existing achievement of that name (ignoring case) is returned as it is;
    // otherwise a new project variable "Ach_<name>" backs the new one.
    uint64_t CreateNewAchievement(const char* name, int32_t type);
    // Removes the achievement and its variable.
    void DeleteAchievement(uint64_t id);
    // 0 when none has the name, ignoring case.
    uint64_t GetAchievementID(const char* name) const;
    // -1 when none has the id.
    int32_t GetAchievementIndex(uint64_t id) const;
    // 0 outside the list.
    uint64_t GetAchievement(int32_t index) const;
    int32_t GetAchievementCount() const { return int32_t(mRecords.size()); }
    // Null when none has the id.
    const char* GetAchievementName(uint64_t id) const;
    // Also renames the variable to "Ach: <name>".
    void SetAchievementName(uint64_t id, const char* name);
    int32_t GetAchievementType(uint64_t id) const;  // 0 when none has the id
    void SetAchievementType(uint64_t id, int32_t type);
    // An unbound constant 0 when none has the id.
    ValueReference GetAchievementValue(uint64_t id) const;
    // Progress only rises: a value at or below the current one changes nothing.
    void SetAchievementValue(uint64_t id, float value);
    // Reports each achievement not yet unlocked to the root's platform, and
    // unlocks those that reached 1.
    void SyncAchievements();

    // Adds the list entry under parent.
    void Serialize(const Handle<Archive>& archive, int32_t parent) const;
    // Without a list entry under parent the achievements stay as they are.
    void Deserialize(const Archive& archive, int32_t parent);
    // The other manager's achievements in place of these.
    void Duplicate(const Handle<AchievementManager>& other);

private:
    AchievementRecord* Find(uint64_t id);
    const AchievementRecord* Find(uint64_t id) const;
    // Of this pool's project; null without one.
    Handle<VariableDatabase> Variables() const;

    std::vector<AchievementRecord> mRecords;  // creation order
};

} // namespace KS

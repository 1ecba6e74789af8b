#pragma once

#include <cstdint>

#include "core/StructDescription.h"

namespace KS {

// The palette group of an action type.
enum ActionCategory : int32_t {
    kActionCategoryNone = 0,
    kActionCategoryAnimation = 1,
    kActionCategorySound = 2,
    kActionCategoryVisual = 3,
    kActionCategoryInteraction = 4,
    kActionCategoryControl = 5,
    kActionCategorySensing = 6,
    kActionCategoryLogic = 7,
    kActionCategoryPlatform = 8,
};

// "NONE" to "PLATFORM"; null for a value outside 0 to 8.
const char* GetCategoryName(int32_t category);

// How the editor presents an action's waiting. Only Blocking and Complete
// count at run time; a configurable type keeps its choice in a hidden 'WAIT' flag.
enum ActionWaitType : int32_t {
    kActionAlwaysWaits = 0,
    kActionNeverWaits = 1,
    kActionWaitConfigurable = 2,
};

// The static description an action type publishes.
struct ActionInfo {
    ActionWaitType waitType = kActionAlwaysWaits;
    const StructDescription* description = nullptr;  // the type's fields; its name is the inspector name
    ActionCategory category = kActionCategoryNone;
};

} // namespace KS

/*
 * Turns a category number into its name by array position, so kNames must follow the order of
 * ActionCategory: 8 gives "PLATFORM", 9 null.
 */
#include "actions/ActionInfo.h"

namespace KS {

const char* GetCategoryName(int32_t category)
{
    static const char* const kNames[] = {"NONE",        "ANIMATION", "SOUND", "VISUAL",  "INTERACTION",
                                         "CONTROL",     "SENSING",   "LOGIC", "PLATFORM"};
    constexpr int32_t kCount = int32_t(sizeof(kNames) / sizeof(kNames[0]));
    return category >= 0 && category < kCount ? kNames[category] : nullptr;
}

} // namespace KS

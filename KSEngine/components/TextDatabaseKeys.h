#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "data/TextDatabase.h"

namespace KS {

struct FieldInfo;

// What text boxes and the actions that fill them ask of the pool's current
// text database.
class TextDatabaseKeys {
public:
    // Null when the pool's root has no text database manager.
    static Handle<TextDatabase> Current(int32_t pool);
    // Points the field's options at the current database's keys; none when it has none.
    static void FillOptions(FieldInfo& field, int32_t pool);
};

} // namespace KS

/*
 * Finds a field's index by id with a linear scan, treating a null description, a missing field
 * array or a non-positive count as having no fields.
 */
#include "core/StructDescription.h"

namespace KS {

bool HasNoFields(const StructDescription* description)
{
    return description == nullptr || description->fieldCount <= 0 || description->fields == nullptr;
}

int32_t GetFieldIndex(const StructDescription* description, uint32_t id)
{
    if (HasNoFields(description)) {
        return -1;
    }
    for (int32_t i = 0; i < description->fieldCount; ++i) {
        if (description->fields[i].id == id) {
            return i;
        }
    }
    return -1;
}

} // namespace KS

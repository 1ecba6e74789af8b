/*
 * Looks up the selection manager and returns it as an ObjectSelection handle.
 */
#include "components/ObjectSelection.h"

#include "core/RootServices.h"

namespace KS {

Handle<ObjectSelection> SelectionOf(int32_t pool)
{
    return Handle<ObjectSelection>(RootServices::Found(pool).GetAs<SelectionManager, ObjectSelection>());
}

} // namespace KS

#include "components/ObjectSelection.h"

#include "core/RootServices.h"

namespace KS {

Handle<ObjectSelection> SelectionOf(int32_t pool)
{
    return RootServices(pool).GetAs<SelectionManager, ObjectSelection>();
}

} // namespace KS

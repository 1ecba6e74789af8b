/*
 * Looks up the root's UndoManager and returns it as an EditHistory.
 */
#include "components/EditHistory.h"

#include "core/RootServices.h"

namespace KS {

Handle<EditHistory> EditHistoryOf(int32_t pool)
{
    return Handle<EditHistory>(RootServices::Found(pool).GetAs<UndoManager, EditHistory>());
}

} // namespace KS

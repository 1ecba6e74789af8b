/*
 * Joins an action class's fields and text with its catalogue row; without a row it logs an error
 * and uses an empty name.
 */
#include "actions/ActionDescription.h"

#include "actions/ActionCatalogue.h"
#include "core/Log.h"

namespace KS {

ActionDescription::ActionDescription(int32_t typeID, const char* text, std::span<const FieldInfo> fields)
{
    const ActionCatalogueEntry* entry = ActionCatalogue::Find(typeID);
    if (entry == nullptr) {
        KS_ERROR("ActionDescription: type 0x%08X is not in the catalogue", uint32_t(typeID));
    }
    mDescription = StructDescription{uint32_t(typeID), entry != nullptr ? entry->inspectorName : "", text,
                                     int32_t(fields.size()), fields.empty() ? nullptr : fields.data()};
    // Points at the neighbouring mDescription, so a copied object would still refer to the
    // original's member.
    mInfo = ActionInfo{entry != nullptr ? entry->waitType : kActionAlwaysWaits, &mDescription,
                       entry != nullptr ? entry->category : kActionCategoryNone};
}

} // namespace KS

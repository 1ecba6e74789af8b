/*
 * Scans the list from the front, so the first of several objects sharing an identifier wins;
 * identifier 0 finds nothing without a scan.
 */
#include "scene/GameObjectListFinder.h"

#include "scene/GameObject.h"

namespace KS {

Handle<GameObject> GameObjectListFinder::FindByIdentifier(uint64_t identifier) const
{
    if (identifier == 0) {
        return Handle<GameObject>();
    }
    for (const Handle<GameObject>& object : mObjects) {
        if (object.Valid() && object->GetIdentifier() == identifier) {
            return object;
        }
    }
    return Handle<GameObject>();
}

} // namespace KS

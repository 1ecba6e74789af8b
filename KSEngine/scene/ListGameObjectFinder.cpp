/*
 * Keeps the valid handles of a list sorted by identifier, so that each lookup is a binary search
 * relying on the order the constructor set up.
 */
#include "scene/ListGameObjectFinder.h"

#include <algorithm>

#include "scene/GameObject.h"

namespace KS {

bool IdentifierSort(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    return a->GetIdentifier() < b->GetIdentifier();
}

ListGameObjectFinder::ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects)
{
    mObjects.reserve(objects.size());
    for (const Handle<GameObject>& object : objects) {
        if (object.Valid()) {
            mObjects.push_back(object);
        }
    }
    // Stable, so of two objects with identifier 7 the one listed first stays in front, and
    // lower_bound, which stops at the first 7, returns it.
    std::stable_sort(mObjects.begin(), mObjects.end(), &IdentifierSort);
}

Handle<GameObject> ListGameObjectFinder::FindByIdentifier(uint64_t identifier) const
{
    auto found = std::lower_bound(mObjects.begin(), mObjects.end(), identifier,
                                  [](const Handle<GameObject>& object, uint64_t value) {
                                      return object->GetIdentifier() < value;
                                  });
    if (found == mObjects.end() || (*found)->GetIdentifier() != identifier) {
        return Handle<GameObject>();
    }
    return *found;
}

} // namespace KS

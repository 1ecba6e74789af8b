#include "scene/ListGameObjectFinder.h"

#include "scene/GameObject.h"

namespace KS {

ListGameObjectFinder::ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects)
{
    mObjects.reserve(objects.size());
    for (const Handle<GameObject>& object : objects) {
        if (object.Valid() && object->GetIdentifier() != 0) {
            mObjects.emplace(object->GetIdentifier(), object);
        }
    }
}

Handle<GameObject> ListGameObjectFinder::FindByIdentifier(uint64_t identifier) const
{
    auto found = mObjects.find(identifier);
    return found != mObjects.end() ? found->second : Handle<GameObject>();
}

} // namespace KS

#include "scene/GameObjectIdentifierIndex.h"

#include "scene/GameObject.h"

namespace KS {

GameObjectIdentifierIndex::GameObjectIdentifierIndex() : mChangeCount(GameObject::GetIdentifierChangeCount()) {}

bool GameObjectIdentifierIndex::IsCurrent() const
{
    return mChangeCount == GameObject::GetIdentifierChangeCount();
}

void GameObjectIdentifierIndex::Add(const Handle<GameObject>& object)
{
    // A stale index is rebuilt whole at the next lookup anyway.
    if (IsCurrent()) {
        mObjects.emplace(object->GetIdentifier(), object);
    }
}

void GameObjectIdentifierIndex::Remove(const Handle<GameObject>& object)
{
    if (!IsCurrent()) {
        return;
    }
    auto [first, last] = mObjects.equal_range(object->GetIdentifier());
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second.Equal(object)) {
            mObjects.erase(entry);
            return;
        }
    }
}

Handle<GameObject> GameObjectIdentifierIndex::Find(uint64_t identifier, const ObjectSet& objects)
{
    if (!IsCurrent()) {
        Rebuild(objects);
    }
    auto [first, last] = mObjects.equal_range(identifier);
    const Handle<GameObject>* earliest = nullptr;
    for (auto entry = first; entry != last; ++entry) {
        if (earliest == nullptr || entry->second < *earliest) {
            earliest = &entry->second;
        }
    }
    return earliest != nullptr ? *earliest : Handle<GameObject>();
}

void GameObjectIdentifierIndex::Rebuild(const ObjectSet& objects)
{
    mObjects.clear();
    mObjects.reserve(objects.size());
    for (const Handle<GameObject>& object : objects) {
        mObjects.emplace(object->GetIdentifier(), object);
    }
    mChangeCount = GameObject::GetIdentifierChangeCount();
}

} // namespace KS

/*
 * Exposes an object's transform as numbered variables through one table of member pointers. The
 * name set shared by a pool carries the Get and Set accessors as callbacks; these turn the owner
 * reference into an object of the pool's current scene and hand it to the Read and Write
 * functions, which pick the row by id and call the object's own getters and setters. An unknown
 * id, or an owner that leads to no object, reads as 0 and writes nothing.
 */
#include "scene/GameObjectProxyVariables.h"

#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "data/SharedVariableNames.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// One row per id from 1: either an axis of a vector pair or a rotation.
struct ProxyVariable {
    const char* name;
    Vector2 (GameObject::*getVector)() const;  // null for a rotation
    void (GameObject::*setVector)(const Vector2&);
    // Picks x or y out of the vector. Null for a rotation, so the rotation pointers have to be
    // tested before this one is used.
    float Vector2::*axis;
    float (GameObject::*getRotation)() const;  // null for a vector axis
    void (GameObject::*setRotation)(float);
};

// A row's place decides its id: id 5 is index 4, "This/Rotation". Moving a row changes what the
// ids already in use refer to.
constexpr ProxyVariable kProxyVariables[] = {
    {"This/X Position", &GameObject::GetPosition, &GameObject::SetPosition, &Vector2::x, nullptr, nullptr},
    {"This/Y Position", &GameObject::GetPosition, &GameObject::SetPosition, &Vector2::y, nullptr, nullptr},
    {"This/X Scale", &GameObject::GetScale, &GameObject::SetScale, &Vector2::x, nullptr, nullptr},
    {"This/Y Scale", &GameObject::GetScale, &GameObject::SetScale, &Vector2::y, nullptr, nullptr},
    {"This/Rotation", nullptr, nullptr, nullptr, &GameObject::GetRotation, &GameObject::SetRotation},
    {"This/Local X Position", &GameObject::GetLocalPosition, &GameObject::SetLocalPosition, &Vector2::x, nullptr,
     nullptr},
    {"This/Local Y Position", &GameObject::GetLocalPosition, &GameObject::SetLocalPosition, &Vector2::y, nullptr,
     nullptr},
    {"This/Local X Scale", &GameObject::GetLocalScale, &GameObject::SetLocalScale, &Vector2::x, nullptr, nullptr},
    {"This/Local Y Scale", &GameObject::GetLocalScale, &GameObject::SetLocalScale, &Vector2::y, nullptr, nullptr},
    {"This/Local Rotation", nullptr, nullptr, nullptr, &GameObject::GetLocalRotation, &GameObject::SetLocalRotation},
};
// Catches a row added or dropped without the id range following, but not two rows that changed
// places.
static_assert(std::size(kProxyVariables) == GameObject::kLastProxyVariable - GameObject::kFirstProxyVariable + 1);

const ProxyVariable* FindProxyVariable(uint64_t id)
{
    // Both ends are checked before the subtraction below, which would wrap for an unsigned id
    // under the first one.
    if (id < GameObject::kFirstProxyVariable || id > GameObject::kLastProxyVariable) {
        return nullptr;
    }
    return &kProxyVariables[id - GameObject::kFirstProxyVariable];
}

// The scene comes from the pool passed in, not from the reference's own. The owner's value goes
// straight to the identifier lookup, without the handling of reserved values that
// ResolveGameObjectReference does.
Handle<GameObject> FindOwnerObject(const Handle<GameObjectReference>& owner, int32_t pool)
{
    if (!owner.Valid() || owner->GetValue() == 0) {
        return Handle<GameObject>();
    }
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
    return scene.Valid() ? scene->FindObjectByIdentifier(owner->GetValue()) : Handle<GameObject>();
}

} // namespace

const char* GetGameObjectProxyVariableName(uint64_t id)
{
    const ProxyVariable* proxy = FindProxyVariable(id);
    return proxy != nullptr ? proxy->name : nullptr;
}

const SharedVariableNames& GetGameObjectProxyVariableNames(int32_t pool)
{
    // Objects may be made on loader threads; the set of a pool is made once.
    static std::mutex sMutex;
    static std::map<int32_t, std::unique_ptr<SharedVariableNames>> sNamesByPool;
    std::lock_guard<std::mutex> lock(sMutex);
    // The first request for a pool creates a null entry, which is the sign to build the set. The
    // lock covers the whole build, so a second thread waits and then finds it finished. The
    // returned reference stays good after the lock is released, because the set sits on the heap
    // and its entry is not replaced.
    std::unique_ptr<SharedVariableNames>& names = sNamesByPool[pool];
    if (names == nullptr) {
        std::vector<SharedVariableNames::Variable> variables;
        for (uint64_t id = GameObject::kFirstProxyVariable; id <= GameObject::kLastProxyVariable; ++id) {
            variables.push_back(
                {id, GetGameObjectProxyVariableName(id), GetGameObjectProxyVariable, SetGameObjectProxyVariable});
        }
        names = std::make_unique<SharedVariableNames>(variables, pool);
    }
    return *names;
}

double ReadGameObjectProxyVariable(const GameObject& object, uint64_t id)
{
    const ProxyVariable* proxy = FindProxyVariable(id);
    if (proxy == nullptr) {
        return 0.0;
    }
    if (proxy->getRotation != nullptr) {
        return (object.*proxy->getRotation)();
    }
    return (object.*proxy->getVector)().*proxy->axis;
}

void WriteGameObjectProxyVariable(GameObject& object, uint64_t id, double value)
{
    const ProxyVariable* proxy = FindProxyVariable(id);
    if (proxy == nullptr) {
        return;
    }
    if (proxy->setRotation != nullptr) {
        (object.*proxy->setRotation)(float(value));
        return;
    }
    // The setter takes both axes, so the current vector is read first to keep the other one:
    // writing 7 to "This/Y Position" of an object at (3, 4) sets (3, 7).
    Vector2 vector = (object.*proxy->getVector)();
    vector.*proxy->axis = float(value);
    (object.*proxy->setVector)(vector);
}

double GetGameObjectProxyVariable(uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool)
{
    Handle<GameObject> object = FindOwnerObject(owner, pool);
    return object.Valid() ? ReadGameObjectProxyVariable(*object, id) : 0.0;
}

void SetGameObjectProxyVariable(double value, uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool)
{
    Handle<GameObject> object = FindOwnerObject(owner, pool);
    if (object.Valid()) {
        WriteGameObjectProxyVariable(*object, id, value);
    }
}

} // namespace KS

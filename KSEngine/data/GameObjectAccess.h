#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class GameObject;
class GameObjectReference;
class ListDatabase;
class RootServices;
class StringObject;
class VariableDatabase;

// What the floors below the scene ask of game objects, scenes and the
// project's channel names, which all sit above them. The scene floor installs
// its answers once, from type registration; until then objects answer as null
// ones and no scene is current.
class GameObjectAccess {
public:
    virtual ~GameObjectAccess() = default;

    // The installed answers; null ones before Install.
    static const GameObjectAccess& Get();
    // Null restores the null answers. The access must outlive every caller.
    static void Install(const GameObjectAccess* access);

    // The object with that persistent identifier in the current scene of the
    // root's scene manager; null without a root, manager, scene or object.
    virtual Handle<GameObject> FindInCurrentScene(const RootServices& root, uint64_t identifier) const = 0;
    // Registers the reference with the current reference monitor of the
    // root's scene manager, so a copy made under it can point the reference at
    // the copies; nothing without one.
    virtual void MonitorReference(const RootServices& root, const Handle<GameObjectReference>& reference) const = 0;
    // The name the root's project gives a project channel (0 is the first);
    // null without a project or name.
    virtual Handle<StringObject> GetChannelName(const RootServices& root, int32_t channel) const = 0;

    // An object's own parts; null (or 0) for a null object. References stay
    // valid while the caller holds the object.
    virtual const Handle<GameObject>& GetParent(const Handle<GameObject>& object) const = 0;
    virtual uint64_t GetIdentifier(const Handle<GameObject>& object) const = 0;
    virtual const Handle<StringObject>& GetName(const Handle<GameObject>& object) const = 0;
    virtual const Handle<VariableDatabase>& GetVariables(const Handle<GameObject>& object) const = 0;
    virtual const Handle<ListDatabase>& GetLists(const Handle<GameObject>& object) const = 0;
    // The persistent identifier of a live object when it is a game object; 0
    // otherwise. Called with the object tracker's lock held.
    virtual uint64_t GetIdentifierOf(const Object& object) const = 0;

protected:
    // What a part of a null object is.
    template <typename T>
    static const Handle<T>& None()
    {
        static const Handle<T> sNone;
        return sNone;
    }
};

} // namespace KS

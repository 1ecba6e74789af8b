#pragma once

#include "data/GameObjectAccess.h"

namespace KS {

// The scene floor's answers to what lower floors ask of game objects and scenes.
class SceneObjectAccess final : public GameObjectAccess {
public:
    // Installs the one instance as the GameObjectAccess; later calls change nothing.
    static void Install();

    Handle<GameObject> FindInCurrentScene(const RootServices& root, uint64_t identifier) const override;
    void MonitorReference(const RootServices& root, const Handle<GameObjectReference>& reference) const override;
    Handle<StringObject> GetChannelName(const RootServices& root, int32_t channel) const override;

    const Handle<GameObject>& GetParent(const Handle<GameObject>& object) const override;
    uint64_t GetIdentifier(const Handle<GameObject>& object) const override;
    const Handle<StringObject>& GetName(const Handle<GameObject>& object) const override;
    const Handle<VariableDatabase>& GetVariables(const Handle<GameObject>& object) const override;
    const Handle<ListDatabase>& GetLists(const Handle<GameObject>& object) const override;
    uint64_t GetIdentifierOf(const Object& object) const override;
};

} // namespace KS

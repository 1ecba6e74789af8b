/*
 * Routes questions about game objects from lower layers to one installed answerer, held in an
 * atomic pointer that every Get call reads afresh. While that pointer is null, Get hands out a
 * shared object whose answers are empty handles and 0, so callers need no check of their own.
 */
#include "data/GameObjectAccess.h"

#include <atomic>

namespace KS {

namespace {

// What every object and root answers while no scene floor is installed.
class NullGameObjectAccess final : public GameObjectAccess {
public:
    Handle<GameObject> FindInCurrentScene(const RootServices&, uint64_t) const override { return {}; }
    void MonitorReference(const RootServices&, const Handle<GameObjectReference>&) const override {}
    Handle<StringObject> GetChannelName(const RootServices&, int32_t) const override { return {}; }
    // Returns a reference, so it needs the lasting static handle of None; a temporary {} would
    // dangle.
    const Handle<GameObject>& GetParent(const Handle<GameObject>&) const override { return None<GameObject>(); }
    uint64_t GetIdentifier(const Handle<GameObject>&) const override { return 0; }
    const Handle<StringObject>& GetName(const Handle<GameObject>&) const override { return None<StringObject>(); }
    const Handle<VariableDatabase>& GetVariables(const Handle<GameObject>&) const override
    {
        return None<VariableDatabase>();
    }
    const Handle<ListDatabase>& GetLists(const Handle<GameObject>&) const override { return None<ListDatabase>(); }
    uint64_t GetIdentifierOf(const Object&) const override { return 0; }
};

// Never destroyed: objects may still ask while static destructors run.
const GameObjectAccess* NullAccess()
{
    static const GameObjectAccess* sNull = new NullGameObjectAccess();
    return sNull;
}

std::atomic<const GameObjectAccess*> sInstalled{nullptr};

} // namespace

const GameObjectAccess& GameObjectAccess::Get()
{
    // Pairs with the release store in Install, so a thread that sees the pointer also sees the
    // fully built object behind it.
    const GameObjectAccess* access = sInstalled.load(std::memory_order_acquire);
    return access != nullptr ? *access : *NullAccess();
}

void GameObjectAccess::Install(const GameObjectAccess* access)
{
    sInstalled.store(access, std::memory_order_release);
}

} // namespace KS

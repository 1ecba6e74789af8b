#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "scene/GameObjectReference.h"

namespace KS {

// Records the object references created while objects are copied or loaded,
// and the identifier changes the copies get, so the references can be pointed
// at the copies afterwards. The scene manager keeps a stack of them.
class ReferenceMonitor : public Object {
public:
    void RegisterReference(const Handle<GameObjectReference>& reference);
    // A later change of the same old identifier replaces the earlier one.
    void IdentifierChanged(uint64_t oldIdentifier, uint64_t newIdentifier);
    // Takes over the other's references and changes; where both changed the
    // same old identifier, this monitor's change stays.
    void AddAll(const Handle<ReferenceMonitor>& other);
    // One lookup per reference: chains of changes are not followed.
    void BringReferencesUpToDate();

    const std::vector<Handle<GameObjectReference>>& GetReferences() const { return mReferences; }
    const std::map<uint64_t, uint64_t>& GetChanges() const { return mChanges; }

private:
    std::vector<Handle<GameObjectReference>> mReferences;  // registration order
    std::map<uint64_t, uint64_t> mChanges;                 // old identifier -> new identifier
};

} // namespace KS

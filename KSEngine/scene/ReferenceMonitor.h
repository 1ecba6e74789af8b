#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "data/GameObjectReference.h"

namespace KS {

// Collects the references created while objects are copied and the identifier
// changes the copies receive, then points the references at the copies.
class ReferenceMonitor : public Object {
public:
    void RegisterReference(const Handle<GameObjectReference>& reference);
    // A later change of the same old identifier replaces the earlier one.
    void IdentifierChanged(uint64_t oldIdentifier, uint64_t newIdentifier);
    // Takes over the other's references; where both changed the same old
    // identifier, this monitor's entry stands.
    void AddAll(const Handle<ReferenceMonitor>& other);
    // One lookup per reference: chains (a to b, b to c) are not followed.
    void BringReferencesUpToDate();

    const std::vector<Handle<GameObjectReference>>& GetReferences() const { return mReferences; }
    const std::map<uint64_t, uint64_t>& GetChanges() const { return mChanges; }

private:
    std::vector<Handle<GameObjectReference>> mReferences;  // registration order
    std::map<uint64_t, uint64_t> mChanges;                 // old identifier -> new
};

} // namespace KS

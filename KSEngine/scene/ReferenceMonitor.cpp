/*
 * Gathers references and a map from old to new identifiers, then rewrites each reference whose
 * value is a key; what is registered after the update is missed until the next one.
 */
#include "scene/ReferenceMonitor.h"

namespace KS {

void ReferenceMonitor::RegisterReference(const Handle<GameObjectReference>& reference)
{
    mReferences.push_back(reference);
}

void ReferenceMonitor::IdentifierChanged(uint64_t oldIdentifier, uint64_t newIdentifier)
{
    mChanges[oldIdentifier] = newIdentifier;
}

void ReferenceMonitor::AddAll(const Handle<ReferenceMonitor>& other)
{
    if (!other.Valid() || other.Get() == this) {
        return;
    }
    mReferences.insert(mReferences.end(), other->mReferences.begin(), other->mReferences.end());
    mChanges.insert(other->mChanges.begin(), other->mChanges.end());  // keeps existing keys
}

void ReferenceMonitor::BringReferencesUpToDate()
{
    const size_t count = mReferences.size();
    for (size_t i = 0; i < count; ++i) {
        const Handle<GameObjectReference>& reference = mReferences[i];
        if (!reference.Valid()) {
            continue;
        }
        // With changes 5 to 9 and 9 to 12, a reference holding 5 becomes 9; a second call would
        // make it 12.
        auto change = mChanges.find(reference->GetValue());
        if (change != mChanges.end()) {
            reference->SetValue(change->second);
        }
    }
}

} // namespace KS

#pragma once

#include <cstdint>

#include "core/EventManager.h"
#include "core/Handle.h"
#include "data/TextDatabase.h"

namespace KS {

// In the editor, reloads its database when the database's asset changes (the
// file changed on disk, or a path remapping re-read it).
//
// The database owns this receiver, so the receiver keeps only a checked,
// non-owning reference back: a counted one would keep both alive for ever.
class TextDatabase::TextUpdatedEventReceiver : public EventManager::EventReceiver {
public:
    // The asset's unique id while subscribed, else 0.
    uint64_t GetEventIdentifier() const override { return mIdentifier; }
    // Loads the owner from the changed asset when it is a text asset.
    void ReceiveEvent(const Handle<Event>& event) override;

    // Null detaches.
    void SetOwner(TextDatabase* owner);
    void SetIdentifier(uint64_t identifier) { mIdentifier = identifier; }

private:
    TextDatabase* mOwner = nullptr;
    uint64_t mOwnerID = kNullObjectID;  // checked before mOwner is used
    uint64_t mIdentifier = 0;
};

} // namespace KS

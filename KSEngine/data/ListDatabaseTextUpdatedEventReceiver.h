#pragma once

#include <cstdint>

#include "core/Event.h"
#include "core/EventManager.h"
#include "core/Handle.h"
#include "data/ListDatabase.h"
#include "data/ListReference.h"

namespace KS {

// Reloads a linked list from its CSV text asset whenever the asset database
// reports that the asset changed. Subscribed under the asset's unique id, so
// it hears only that asset. The database is found afresh from the list
// reference on every change.
class ListDatabase::TextUpdatedEventReceiver : public EventManager::EventReceiver {
public:
    // linkingDatabase: the unique id of the database that made and subscribed it.
    void Setup(const ListReference& listReference, uint64_t listID, uint64_t eventIdentifier,
               uint64_t linkingDatabase);

    uint64_t GetEventIdentifier() const override { return mEventIdentifier; }
    void ReceiveEvent(const Handle<Event>& event) override;

    const ListReference& GetListReference() const { return mListReference; }
    uint64_t GetListID() const { return mListID; }
    uint64_t GetLinkingDatabase() const { return mLinkingDatabase; }

private:
    ListReference mListReference;   // which database holds the list; empty until set up
    uint64_t mListID = 0;
    uint64_t mEventIdentifier = 0;  // the asset's unique id; 0 for an invalid asset
    uint64_t mLinkingDatabase = kNullObjectID;
};

} // namespace KS

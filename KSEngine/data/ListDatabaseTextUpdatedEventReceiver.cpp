/*
 * Turns an asset change into a reload of one linked list: Setup stores the target, then each event
 * resolves database and owner before LoadFromAsset replaces the rows.
 */
#include "data/ListDatabaseTextUpdatedEventReceiver.h"

#include "assets/AssetChangedEvent.h"
#include "core/RootServices.h"
#include "data/TextAsset.h"

namespace KS {

// Belongs before subscribing, as GetEventIdentifier answers 0 until then.
void ListDatabase::TextUpdatedEventReceiver::Setup(const ListReference& listReference, uint64_t listID,
                                                    uint64_t eventIdentifier, uint64_t linkingDatabase)
{
    mListReference = listReference;
    mListID = listID;
    mEventIdentifier = eventIdentifier;
    mLinkingDatabase = linkingDatabase;
}

void ListDatabase::TextUpdatedEventReceiver::ReceiveEvent(const Handle<Event>& event)
{
    Handle<ListDatabase> database = mListReference.GetSourceDatabase(GetPool());
    // Only asset-changed events carry this identifier; the cast checks anyway.
    AssetChangedEvent* changed = event.Valid() ? dynamic_cast<AssetChangedEvent*>(event.Get()) : nullptr;
    TextAsset* text = changed != nullptr ? dynamic_cast<TextAsset*>(changed->GetAsset().Get()) : nullptr;
    // With the database gone or an asset that is not text, the list keeps its current rows.
    if (!database.Valid() || text == nullptr || !changed->GetAsset().Valid()) {
        return;
    }
    // Variable names in the CSV are looked up from this object's point of view.
    Handle<GameObject> owner = mListReference.FindOwnerObject(GetPool());
    database->LoadFromAsset(mListID, Handle<TextAsset>(text), owner);
}

} // namespace KS

#include "data/TextDatabaseTextUpdatedEventReceiver.h"

#include "assets/AssetChangedEvent.h"
#include "core/ObjectTracker.h"

namespace KS {

void TextDatabase::TextUpdatedEventReceiver::SetOwner(TextDatabase* owner)
{
    mOwner = owner;
    mOwnerID = owner != nullptr ? owner->GetUniqueID() : kNullObjectID;
}

void TextDatabase::TextUpdatedEventReceiver::ReceiveEvent(const Handle<Event>& event)
{
    auto* changed = dynamic_cast<AssetChangedEvent*>(event.Get());
    if (changed == nullptr || mOwner == nullptr || !ObjectTracker::GetInstance()->IsValid(mOwnerID)) {
        return;
    }
    auto* text = dynamic_cast<TextAsset*>(changed->GetAsset().Get());
    if (text == nullptr) {
        return;
    }
    // Held for the length of the load, which may end in the last release elsewhere.
    Handle<TextDatabase> owner(mOwner);
    owner->Load(Handle<TextAsset>(text));
}

} // namespace KS

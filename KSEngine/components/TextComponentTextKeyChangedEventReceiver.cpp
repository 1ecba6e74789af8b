#include "components/TextComponentTextKeyChangedEventReceiver.h"

#include "data/TextKeyChangedEvent.h"

namespace KS {

void TextComponent::TextKeyChangedEventReceiver::ReceiveEvent(const Handle<Event>& event)
{
    Handle<TextComponent> box = TextComponent::FindByUniqueID(mComponentId);
    if (!box.Valid() || !event.Valid()) {
        return;
    }
    // A literal text has no key to read again; a language switch must not blank it.
    if (box->GetTextKey().empty()) {
        return;
    }
    const auto* changed = dynamic_cast<const TextKeyChangedEvent*>(event.Get());
    if (changed != nullptr && changed->GetKey().Valid() && box->GetTextKey() != changed->GetKey()->CString()) {
        return;
    }
    const std::string key = box->GetTextKey();
    box->SetTextKey(key.c_str());
}

} // namespace KS

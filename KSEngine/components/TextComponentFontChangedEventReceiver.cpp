/*
 * Finds the text box by its unique id at each event, so one that has gone is skipped.
 */
#include "components/TextComponentFontChangedEventReceiver.h"

namespace KS {

void TextComponent::FontChangedEventReceiver::ReceiveEvent(const Handle<Event>&)
{
    Handle<TextComponent> box = TextComponent::FindByUniqueID(mComponentId);
    if (box.Valid()) {
        box->FontChanged();
    }
}

} // namespace KS

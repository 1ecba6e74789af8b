/*
 * Creates a text change event in the given pool and broadcasts it through the event manager of
 * that pool's root, or logs an error when there is none.
 */
#include "data/TextKeyChangedEvent.h"

#include "core/EventManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"

namespace KS {

void TextKeyChangedEvent::Shutdown()
{
    mKey.Clear();
}

void TextKeyChangedEvent::Queue(int32_t pool, const char* key)
{
    Handle<EventManager> events = RootServices::Of<EventManager>(pool);
    if (!events.Valid()) {
        KS_ERROR("No event manager in pool %d; change of text \"%s\" not announced", pool,
                 key != nullptr ? key : "(all)");
        return;
    }
    Handle<TextKeyChangedEvent> event(ObjectTracker::GetInstance()->CreateObject<TextKeyChangedEvent>(pool));
    // Without a key SetKey is skipped, and the null that GetKey then returns tells listeners to
    // reread everything.
    if (key != nullptr) {
        event->SetKey(StringObject::CreateFromCString(key, pool));
    }
    events->BroadcastEvent(event);
}

} // namespace KS

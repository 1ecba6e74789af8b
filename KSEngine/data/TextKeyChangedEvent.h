#pragma once

#include <cstdint>

#include "core/Event.h"
#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

// A text of the current text database changed; text boxes and other readers
// of texts listen for it under 'TKCE'.
class TextKeyChangedEvent : public Event {
public:
    void Shutdown() override;
    uint64_t GetEventIdentifier() const override { return 'TKCE'; }

    // Null when the whole database may have changed.
    const Handle<StringObject>& GetKey() const { return mKey; }
    void SetKey(const Handle<StringObject>& key) { mKey = key; }

    // Queues the event with the event manager of the pool's root, carrying a
    // copy of key (null: everything may have changed).
    static void Queue(int32_t pool, const char* key);

private:
    Handle<StringObject> mKey;
};

} // namespace KS

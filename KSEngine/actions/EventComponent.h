#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "scene/TypedComponent.h"

namespace KS {

class ActionSequence;

// One action sequence tied to one kind of event: the scene starting, every
// frame, a trigger, the object being enabled or disabled, or a multiplayer
// session event. The event processor starts all kinds but Trigger, which
// whoever sends the trigger runs. Main thread only.
class EventComponent : public TypedComponent<'EVNT'> {
public:
    enum EventType : int32_t {
        kStart = 0,
        kIdle = 1,
        kTrigger = 2,
        kEnabled = 3,
        kDisabled = 4,
        kSessionStarted = 5,
        kSessionEnded = 6,
        kPlayerJoined = 7,
        kPlayerLeft = 8,
        kInviteReceived = 9,
    };
    static constexpr int32_t kEventTypeCount = 10;

    static Object* Factory(int32_t pool);

    // Makes the empty sequence.
    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;

    int32_t GetEventType() const { return mEventType; }
    void SetEventType(int32_t type) { mEventType = type; }
    const Handle<ActionSequence>& GetSequence() const { return mSequence; }
    // Set once the processor handled the Start event; never saved.
    bool GetStarted() const { return mStarted; }
    void SetStarted(bool started) { mStarted = started; }
    // The object's enabled state as last seen by the processor or the set-enabled action.
    bool GetLastEnabled() const { return mLastEnabled; }
    void SetLastEnabled(bool enabled) { mLastEnabled = enabled; }

    // 'EVNT' holding the event type as an int32, with the sequence's 'ATSQ' under it.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // A missing or short payload keeps the event type; the sequence from the first 'ATSQ' child.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<ActionSequence> mSequence;
    int32_t mEventType = kStart;  // an EventType; files may hold others, which nothing raises
    bool mStarted = false;
    bool mLastEnabled = false;  // false at first, so an Enabled receiver runs on its first frame
};

} // namespace KS

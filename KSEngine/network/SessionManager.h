#pragma once

#include <cstdint>
#include <deque>

#include "core/Object.h"

namespace KS {

class Transport;

// The multiplayer session of a player root, driven once per root frame over
// whichever transport it was given.
class SessionManager : public Object {
public:
    enum class Role : int32_t { kNone = 0, kHost = 1, kClient = 2 };

    enum EventType : int32_t {
        kEventNone = 0,
        kEventSessionStarted = 1,
        kEventSessionEnded = 2,
        kEventRejected = 3,
        kEventPeerJoined = 4,
        kEventPeerLeft = 5,
        kEventData = 6,
        kEventInviteReceived = 7,
    };

    // What happened to the session, for the scene's event receivers.
    struct Event {
        EventType kind = kEventNone;
        uint32_t peerID = 0;        // the peer joined or left; 0 for session-wide events
        uint32_t rejectReason = 0;  // kEventRejected only
    };

    void Init() override;
    // Leaves the session when there is one.
    void Shutdown() override;

    // Not owned: the root keeps the transport and detaches it before releasing it.
    // Ignored while in a session (role not None); null detaches.
    void SetTransport(Transport* transport);
    Transport* GetTransport() const { return mTransport; }
    Role GetRole() const { return mRole; }

    // Drains the transport's pending events.
    void Update();

    // The oldest queued event, removed; kind kEventNone when none is queued.
    Event PollEvent();
    // Appends an event for PollEvent; the session's own steps queue theirs here.
    void QueueEvent(const Event& event) { mEvents.push_back(event); }

    // A role is set and the host has given this peer its id.
    bool IsInSession() const { return mRole != Role::kNone && mLocalID != 0; }
    // The local id minus 1 in a session, -1 otherwise.
    int32_t GetLocalSlot() const { return IsInSession() ? int32_t(mLocalID) - 1 : -1; }
    // The player slot of a peer (its id minus 1) in a session, -1 otherwise.
    int32_t GetSlotForPeer(uint32_t peerID) const { return IsInSession() ? int32_t(peerID) - 1 : -1; }

private:
    Transport* mTransport = nullptr;
    Role mRole = Role::kNone;
    uint32_t mLocalID = 0;  // 0 until the host assigns one
    std::deque<Event> mEvents;
};

} // namespace KS

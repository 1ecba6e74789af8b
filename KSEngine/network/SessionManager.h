#pragma once

#include <cstdint>

#include "core/Object.h"

namespace KS {

class Transport;

// The multiplayer session of a player root, driven once per root frame over
// whichever transport it was given.
class SessionManager : public Object {
public:
    enum class Role : int32_t { kNone = 0, kHost = 1, kClient = 2 };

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

private:
    Transport* mTransport = nullptr;
    Role mRole = Role::kNone;
};

} // namespace KS

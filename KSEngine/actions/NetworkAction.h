#pragma once

#include <cstdint>
#include <string>

#include "actions/TypedAction.h"

namespace KS {

class SessionManager;

// Starts or ends a multiplayer session through the root's session manager:
// hosts on a port, joins the project's join endpoint, leaves, accepts the
// pending invitation or asks the platform for its invitation screen. A join
// stays pending until the session is established or has failed; with wait
// on the sequence holds there until then.
class NetworkAction : public TypedAction<NetworkAction, 'NETA'> {
public:
    enum Mode : int32_t { kHost = 0, kJoin = 1, kLeave = 2, kAcceptInvite = 3, kShowInviteUI = 4 };

    static constexpr int32_t kDefaultPort = 5000;
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override { return mComplete; }

    // 'MODE' and 'PORT' (int32) and 'WAIT' (1 byte) under the entry.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // An unknown mode keeps the last summary.
    Handle<StringObject> GetSummary() override;

    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetPort() const { return mPort; }
    void SetPort(int32_t port) { mPort = port; }
    bool GetWait() const { return mWait; }
    void SetWait(bool wait) { mWait = wait; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // True when a connection attempt to the endpoint started.
    static bool StartJoin(SessionManager* session, const char* endpoint);

    int32_t mMode = kHost;   // other values do nothing
    int32_t mPort = kDefaultPort;  // stored as given; hosting takes it modulo 65536
    bool mWait = false;
    bool mComplete = true;
    std::string mSummaryText;  // the last mode's summary
};

} // namespace KS

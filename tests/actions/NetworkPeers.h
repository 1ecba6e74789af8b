#pragma once

#include <memory>
#include <vector>

#include "actions/ActionTestSupport.h"
#include "app/AppRoot.h"
#include "app/FrameDriver.h"
#include "network/ActionRPCManager.h"
#include "network/LoopbackBus.h"
#include "network/LoopbackTransport.h"
#include "network/NetworkSync.h"
#include "network/SessionManager.h"

// Player roots with sessions on a loopback bus of their own, each frame run
// as the host's RunFrame runs it: the bus clock first, then every root's
// frame with its pool current (session, shared variables, remote triggers,
// then the scene).
namespace NetworkTest {

using KS::Handle;

struct Peer {
    Peer(KS::LoopbackBus& bus)
    {
        transport = scene.Make<KS::LoopbackTransport>();
        transport->SetBus(&bus);
        transport->Initialize();
        scene.Root().Set<KS::Transport>(transport);
        session = scene.Make<KS::SessionManager>();
        session->SetTransport(transport.Get());
        scene.Root().Set<KS::SessionManager>(session);
        rpc = scene.Make<KS::ActionRPCManager>();
        rpc->SetSessionManager(session);
        scene.Root().Set<KS::ActionRPCManager>(rpc);
        sync = scene.Make<KS::NetworkSync>();
        sync->SetSessionManager(session);
        scene.Root().Set<KS::NetworkSync>(sync);
    }
    ~Peer()
    {
        rpc->SetSessionManager(Handle<KS::SessionManager>());
        sync->SetSessionManager(Handle<KS::SessionManager>());
        session->Shutdown();
        session->SetTransport(nullptr);
        transport->Shutdown();
    }

    ActionTest::ActionScene scene;
    Handle<KS::LoopbackTransport> transport;
    Handle<KS::SessionManager> session;
    Handle<KS::ActionRPCManager> rpc;
    Handle<KS::NetworkSync> sync;
};

class Peers {
public:
    Peer& Add()
    {
        mPeers.push_back(std::make_unique<Peer>(mBus));
        return *mPeers.back();
    }
    Peer& At(int index) const { return *mPeers[size_t(index)]; }
    const KS::LoopbackBus& Bus() const { return mBus; }

    void RunFrame()
    {
        mTimeMs += 250;
        mBus.SetCurrentTimeMs(mTimeMs);
        for (std::unique_ptr<Peer>& peer : mPeers) {
            KS::PushCurrentPool(peer->scene.Pool());
            KS::FrameDriver::RunFrameForCurrentRoot(false, false);
            KS::PopCurrentPool();
        }
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }

private:
    KS::LoopbackBus mBus;  // outlives the peers' transports
    uint64_t mTimeMs = 0;
    std::vector<std::unique_ptr<Peer>> mPeers;
};

// The packets waiting on the bus after a frame in which the first client of
// a fresh Session(1) sent the host a snapshot request once, 1,000 times in
// one payload and once in each of 1,000 payloads.
template <typename Session>
std::vector<size_t> WaitingAfterRepeatedRequests(uint8_t channel, uint8_t request)
{
    struct Case {
        size_t payloads;
        size_t requestsEach;
    };
    const Case cases[] = {{1, 1}, {1, 1000}, {1000, 1}};
    std::vector<size_t> waiting;
    for (const Case& c : cases) {
        Session session(1);
        const std::vector<uint8_t> requests(c.requestsEach, request);
        for (size_t p = 0; p < c.payloads; ++p) {
            EXPECT_TRUE(session.peers.At(1).session->SendOnChannel(1, channel, requests.data(), requests.size(),
                                                                   KS::Transport::DeliveryMethod::kReliable));
        }
        session.peers.RunFrame();  // the host answers; the answers wait on the bus for the next frame
        waiting.push_back(session.peers.Bus().GetPendingCount());
    }
    return waiting;
}

} // namespace NetworkTest

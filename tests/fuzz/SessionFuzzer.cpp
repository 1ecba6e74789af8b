// Session packets from peers, read by a host and by a joining client as
// their sessions read what arrives on the loopback bus.
#include "FuzzSessionPackets.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "network/LoopbackBus.h"
#include "network/LoopbackTransport.h"
#include "network/SessionManager.h"

namespace {

// Receives channel 2 for both the host and the client session, which share one instance.
class NullChannel : public KS::SessionManager::SystemChannelHandler {
public:
    void OnSystemMessage(uint32_t, const uint8_t* data, uint64_t length, KS::Transport::DeliveryMethod) override
    {
        // Touches every byte it was given, so a payload past its packet is seen.
        for (uint64_t i = 0; i < length; ++i) {
            sum += data[i];
        }
    }
    uint64_t sum = 0;
};

// The transport is given the bus by address, so the bus must outlive it.
KS::Handle<KS::LoopbackTransport> MakeTransport(KS::LoopbackBus& bus)
{
    KS::Handle<KS::LoopbackTransport> transport(KS::ObjectTracker::GetInstance()->CreateObject<KS::LoopbackTransport>(0));
    transport->SetBus(&bus);
    transport->Initialize();
    return transport;
}

KS::Handle<KS::SessionManager> MakeSession(KS::LoopbackTransport& transport, NullChannel& channel)
{
    KS::Handle<KS::SessionManager> session(KS::ObjectTracker::GetInstance()->CreateObject<KS::SessionManager>(0));
    session->SetTransport(&transport);
    session->RegisterSystemChannel(2, &channel);
    return session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bus and channel are declared before the handles that use them, so they are destroyed
    // after them. A new bus for each input keeps ports and connections from carrying over.
    KS::LoopbackBus bus;
    NullChannel channel;
    KS::Handle<KS::LoopbackTransport> hostTransport = MakeTransport(bus);
    KS::Handle<KS::LoopbackTransport> clientTransport = MakeTransport(bus);
    KS::Handle<KS::LoopbackTransport> joined = MakeTransport(bus);
    KS::Handle<KS::LoopbackTransport> stranger = MakeTransport(bus);
    KS::Handle<KS::LoopbackTransport> rawHost = MakeTransport(bus);
    KS::Handle<KS::SessionManager> host = MakeSession(*hostTransport, channel);
    KS::Handle<KS::SessionManager> client = MakeSession(*clientTransport, channel);
    // Both listeners are up before anyone connects to their ports.
    host->Host(5000);
    rawHost->StartListening(6000);
    client->Join("6000");
    const uint64_t joinedConnection = joined->Connect("5000");
    const uint64_t strangerConnection = stranger->Connect("5000");
    uint64_t time = 0;
    const auto frame = [&] {
        // Time moves one millisecond per frame instead of following the real clock, so a run
        // repeats exactly. Ten packets end at 13: two frames before them, ten for them and one
        // after.
        bus.SetCurrentTimeMs(++time);
        host->Update();
        client->Update();
        while (host->PollEvent().kind != KS::SessionManager::kEventNone) {
        }
        while (client->PollEvent().kind != KS::SessionManager::kEventNone) {
        }
    };
    frame();
    // Same layout as the hello in PeerFuzzer.cpp, written as plain numbers. Only the joined peer
    // sends it; the stranger stays silent until the input speaks for it.
    const uint8_t hello[] = {0, 1, 0, 0, 0};
    joined->Send(joinedConnection, hello, sizeof(hello), KS::Transport::DeliveryMethod::kReliable);
    frame();
    uint64_t rawHostConnection = 0;
    // A listener gets no connection number from a Connect call, so it is taken from the event the
    // client's Join caused.
    for (KS::Transport::Event event = rawHost->Poll(); event.type != KS::Transport::Event::kNone; event = rawHost->Poll()) {
        if (event.type == KS::Transport::Event::kConnected) {
            rawHostConnection = event.connection;
        }
    }

    // The order must follow Route, since Deliver indexes this array by the route byte. For
    // example, 0x85 asks for unreliable delivery, and its remaining 5 is capped to 2, the raw
    // host.
    const FuzzSession::RawPeer peers[FuzzSession::kRouteCount] = {
        {joined.Get(), joinedConnection}, {stranger.Get(), strangerConnection}, {rawHost.Get(), rawHostConnection}};
    FuzzSession::Deliver(data, size, peers, frame);
    frame();
    // Sessions shut down and let go of their transports before the transports themselves are shut
    // down.
    for (KS::Handle<KS::SessionManager>* session : {&host, &client}) {
        (*session)->Shutdown();
        (*session)->SetTransport(nullptr);
    }
    for (KS::Handle<KS::LoopbackTransport>* transport : {&hostTransport, &clientTransport, &joined, &stranger, &rawHost}) {
        (*transport)->Shutdown();
    }
    return 0;
}

// A hostile network peer against play roots. Play-mode instance 0 plays the
// peer scene and hosts a session, to which a client that said a valid Hello
// and a stranger write; instance 1 plays the same scene as the client of a
// host that is raw bytes. The input is what those peers send (the session
// target's packets, FuzzSessionPackets.h): session messages, and system data
// on channels 1, 2 and 3 for NetworkSync, ActionRPCManager and
// NetworkProcessor over networked objects of several owners whose library
// commands spawn, destroy and re-parent. A frame follows each packet.
#include <string>

#include "FuzzPeerScene.h"
#include "FuzzProject.h"
#include "FuzzSessionPackets.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "core/ObjectTracker.h"
#include "network/LoopbackTransport.h"
#include "network/SessionManager.h"

namespace {

constexpr uint16_t kHostPort = 5000;
constexpr uint16_t kHostilePort = 6000;

KS::Handle<KS::LoopbackTransport> MakeTransport()
{
    KS::Handle<KS::LoopbackTransport> transport(KS::ObjectTracker::GetInstance()->CreateObject<KS::LoopbackTransport>(0));
    transport->Initialize();
    return transport;
}

KS::Handle<KS::SessionManager> SessionOf(int instance)
{
    KS::Handle<KS::AppRoot> root = KS::GetEditorPlayerRoot(false, instance);
    return root.Valid() ? root->Get<KS::SessionManager>() : KS::Handle<KS::SessionManager>();
}

// What the raw peers hear is dropped; the host's connection is noted once it is made.
void Drain(KS::LoopbackTransport& transport, uint64_t* connected)
{
    for (KS::Transport::Event event = transport.Poll(); event.type != KS::Transport::Event::kNone;
         event = transport.Poll()) {
        if (connected != nullptr && event.type == KS::Transport::Event::kConnected) {
            *connected = event.connection;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    project.Reload();
    static const bool sWritten = FuzzPeerScene::Write(project);
    if (!sWritten) {
        return 0;
    }
    const std::string scene = project.Folder() + FuzzPeerScene::kScenePath;
    StartPlayerInstance(0, scene.c_str());
    StartPlayerInstance(1, scene.c_str());
    KS::Handle<KS::SessionManager> host = SessionOf(0);
    KS::Handle<KS::SessionManager> client = SessionOf(1);
    KS::Handle<KS::LoopbackTransport> rawHost = MakeTransport();
    KS::Handle<KS::LoopbackTransport> joined = MakeTransport();
    KS::Handle<KS::LoopbackTransport> stranger = MakeTransport();
    if (host.Valid() && client.Valid() && host->Host(kHostPort) && rawHost->StartListening(kHostilePort) &&
        client->Join(std::to_string(kHostilePort).c_str())) {
        const uint64_t joinedConnection = joined->Connect(std::to_string(kHostPort).c_str());
        const uint64_t strangerConnection = stranger->Connect(std::to_string(kHostPort).c_str());
        uint64_t rawHostConnection = 0;
        const auto frame = [&] {
            RunFrame();
            Drain(*rawHost, &rawHostConnection);
            Drain(*joined, nullptr);
            Drain(*stranger, nullptr);
        };
        frame();
        const uint8_t hello[] = {KS::SessionManager::kMessageHello, KS::SessionManager::kProtocolVersion, 0, 0, 0};
        joined->Send(joinedConnection, hello, sizeof(hello), KS::Transport::DeliveryMethod::kReliable);
        frame();

        const FuzzSession::RawPeer peers[FuzzSession::kRouteCount] = {
            {joined.Get(), joinedConnection}, {stranger.Get(), strangerConnection}, {rawHost.Get(), rawHostConnection}};
        FuzzSession::Deliver(data, size, peers, frame);
        frame();
    }
    DisposePlayerInstance(1);
    DisposePlayerInstance(0);
    for (KS::Handle<KS::LoopbackTransport>* transport : {&rawHost, &joined, &stranger}) {
        (*transport)->Shutdown();
    }
    project.Settle();
    return 0;
}

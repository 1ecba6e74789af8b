#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/AppRoot.h"
#include "app/FrameDriver.h"
#include "app/RegisterTypes.h"
#include "components/NetworkComponent.h"
#include "core/ByteOrder.h"
#include "core/ObjectTracker.h"
#include "network/LoopbackBus.h"
#include "network/LoopbackTransport.h"
#include "network/NetworkBuffer.h"
#include "network/SessionManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kClients = 3;

// One player root with its session on the shared bus and the same scene of
// kObjects networked objects, all owned by the host.
struct Peer {
    explicit Peer(KS::LoopbackBus& bus) : root(KS::AppRoot::kModePlayer)
    {
        transport = root.Make<KS::LoopbackTransport>();
        transport->SetBus(&bus);
        transport->Initialize();
        root.Root().Set<KS::Transport>(transport);
        session = root.Make<KS::SessionManager>();
        session->SetTransport(transport.Get());
        root.Root().Set<KS::SessionManager>(session);
        scene = root.MakeCurrentScene();
        for (int i = 0; i < kObjects; ++i) {
            KS::Handle<KS::GameObject> object = root.AddObject(*scene);
            object->SetIdentifier(uint64_t(i) + 1);
            object->AddComponent<KS::NetworkComponent>()->SetOwnerSlot(0);
            objects.push_back(object);
        }
    }
    ~Peer()
    {
        session->Shutdown();
        session->SetTransport(nullptr);
        transport->Shutdown();
    }

    SceneTest::SceneTestRoot root;
    KS::Handle<KS::LoopbackTransport> transport;
    KS::Handle<KS::SessionManager> session;
    KS::Handle<KS::Scene> scene;
    std::vector<KS::Handle<KS::GameObject>> objects;
};

class ReplicationBench {
public:
    ReplicationBench()
    {
        KS::RegisterTypes();
        for (int i = 0; i <= kClients; ++i) {
            mPeers.push_back(std::make_unique<Peer>(mBus));
        }
        mPeers[0]->session->Host(5000);
        for (int i = 1; i <= kClients; ++i) {
            mPeers[size_t(i)]->session->Join("5000");
        }
        for (int i = 0; i < 8; ++i) {
            Frame();
        }
    }

    // The host moves every object, then every root runs its frame.
    void Step()
    {
        ++mStep;
        for (int i = 0; i < kObjects; ++i) {
            mPeers[0]->objects[size_t(i)]->SetPosition({float(mStep), float(i)});
        }
        Frame();
    }
    float ClientPosition() const { return mPeers.back()->objects.back()->GetPosition().x; }
    const std::vector<KS::Handle<KS::GameObject>>& HostObjects() const { return mPeers[0]->objects; }

private:
    void Frame()
    {
        mTimeMs += 16;
        mBus.SetCurrentTimeMs(mTimeMs);
        for (std::unique_ptr<Peer>& peer : mPeers) {
            KS::PushCurrentPool(peer->root.Pool());
            KS::FrameDriver::RunFrameForCurrentRoot(false, false);
            KS::PopCurrentPool();
        }
    }

    KS::LoopbackBus mBus;  // outlives the peers' transports
    std::vector<std::unique_ptr<Peer>> mPeers;
    uint64_t mTimeMs = 0;
    int mStep = 0;
};

// A frame of the session: the host's changed records to three clients, each applying them.
void BM_ReplicateMovingObjects(benchmark::State& state)
{
    ReplicationBench bench;
    for (auto _ : state) {
        bench.Step();
    }
    benchmark::DoNotOptimize(bench.ClientPosition());
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReplicateMovingObjects)->Unit(benchmark::kMicrosecond);

// A transform as a client of the second floor keeps it: a plain struct.
struct PlainTransform {
    uint64_t identifier = 0;
    float values[5] = {};
};
constexpr size_t kPackedSize = 28;  // an identifier and five floats

// Floors: the same objects moved, their transforms packed into one buffer and
// copied once per client; with unpack, each client also reads every record
// back into a plain struct of its own, which applies it without an object.
void RunFloor(benchmark::State& state, bool unpack)
{
    ReplicationBench bench;
    KS::NetworkBuffer packed;
    std::vector<std::vector<uint8_t>> clients(kClients);
    std::vector<std::vector<PlainTransform>> applied(kClients, std::vector<PlainTransform>(kObjects));
    int step = 0;
    for (auto _ : state) {
        ++step;
        packed.Reset();
        int i = 0;
        for (const KS::Handle<KS::GameObject>& object : bench.HostObjects()) {
            object->SetPosition({float(step), float(i++)});
            const KS::GameObject::WorldTransform world = object->GetWorldTransform();
            packed.WriteU64(object->GetIdentifier());
            packed.WriteF32(world.position.x);
            packed.WriteF32(world.position.y);
            packed.WriteF32(world.rotation);
            packed.WriteF32(world.scale.x);
            packed.WriteF32(world.scale.y);
        }
        for (size_t c = 0; c < clients.size(); ++c) {
            std::vector<uint8_t>& client = clients[c];
            client.resize(packed.Size());
            std::memcpy(client.data(), packed.Data(), packed.Size());
            benchmark::DoNotOptimize(client.data());
            if (!unpack) {
                continue;
            }
            const uint8_t* record = client.data();
            for (PlainTransform& transform : applied[c]) {
                transform.identifier = KS::LoadLittleEndian64(record);
                for (size_t v = 0; v < 5; ++v) {
                    const uint32_t bits = KS::LoadLittleEndian32(record + 8 + 4 * v);
                    std::memcpy(&transform.values[v], &bits, sizeof(bits));
                }
                record += kPackedSize;
            }
            benchmark::DoNotOptimize(applied[c].data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ReplicateMovingObjectsFloor(benchmark::State& state)
{
    RunFloor(state, false);
}
BENCHMARK(BM_ReplicateMovingObjectsFloor)->Unit(benchmark::kMicrosecond);

// The second floor: as the first, with every client also unpacking and keeping each transform.
void BM_ReplicateMovingObjectsUnpackFloor(benchmark::State& state)
{
    RunFloor(state, true);
}
BENCHMARK(BM_ReplicateMovingObjectsUnpackFloor)->Unit(benchmark::kMicrosecond);

} // namespace

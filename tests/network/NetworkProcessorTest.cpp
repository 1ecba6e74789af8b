#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/AppRoot.h"
#include "app/FrameDriver.h"
#include "app/RegisterTypes.h"
#include "components/NetworkComponent.h"
#include "core/ByteOrder.h"
#include "core/ObjectTracker.h"
#include "network/LoopbackTransport.h"
#include "network/NetworkProcessor.h"
#include "network/SessionManager.h"
#include "network/SessionTestNetwork.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"

// What a host's transform walk puts on the wire, seen by a bare client
// session that keeps every channel-3 payload it is sent.
namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

class PayloadLog : public KS::SessionManager::SystemChannelHandler {
public:
    void OnSystemMessage(uint32_t, const uint8_t* data, uint64_t length, KS::Transport::DeliveryMethod) override
    {
        payloads.emplace_back(data, data + length);
    }
    // Records of the identifier in the payloads kept.
    int RecordsOf(uint64_t identifier) const
    {
        int count = 0;
        for (const std::vector<uint8_t>& payload : payloads) {
            for (size_t at = 0; at + KS::NetworkProcessor::kRecordSize <= payload.size();
                 at += KS::NetworkProcessor::kRecordSize) {
                EXPECT_EQ(payload[at], KS::NetworkProcessor::kTransformOp);
                count += KS::LoadLittleEndian64(payload.data() + at + 1) == identifier ? 1 : 0;
            }
        }
        return count;
    }

    std::vector<std::vector<uint8_t>> payloads;
};

struct HostAndListener {
    HostAndListener() : root(KS::AppRoot::kModePlayer), client(network.AddSession())
    {
        KS::RegisterTypes();
        hostTransport = root.Make<KS::LoopbackTransport>();
        hostTransport->SetBus(&network.bus);
        hostTransport->Initialize();
        root.Root().Set<KS::Transport>(hostTransport);
        host = root.Make<KS::SessionManager>();
        host->SetTransport(hostTransport.Get());
        root.Root().Set<KS::SessionManager>(host);
        scene = root.MakeCurrentScene();

        client.RegisterSystemChannel(KS::NetworkProcessor::kChannel, &log);
        EXPECT_TRUE(host->Host(SessionTestNetwork::kPort));
        EXPECT_TRUE(client.Join("5000"));
        Frames(4);
    }
    ~HostAndListener()
    {
        client.UnregisterSystemChannel(KS::NetworkProcessor::kChannel);
        host->Shutdown();
        host->SetTransport(nullptr);
        hostTransport->Shutdown();
    }

    Handle<GameObject> AddOwned(uint64_t identifier)
    {
        Handle<GameObject> object = root.AddObject(*scene);
        object->SetIdentifier(identifier);
        object->AddComponent<KS::NetworkComponent>()->SetOwnerSlot(0);
        return object;
    }
    // The host's frame, then the bus clock and the client's session: a batch
    // arrives a frame after it was sent.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            KS::PushCurrentPool(root.Pool());
            KS::FrameDriver::RunFrameForCurrentRoot(false, false);
            KS::PopCurrentPool();
            network.Frame();
        }
    }

    SessionTestNetwork network;  // its bus outlives the host's transport
    SceneTest::SceneTestRoot root;
    Handle<KS::LoopbackTransport> hostTransport;
    Handle<KS::SessionManager> host;
    Handle<KS::Scene> scene;
    KS::SessionManager& client;
    PayloadLog log;
};

struct Placement {
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale{1.0f, 1.0f};
};

void Place(GameObject& object, const Placement& placement)
{
    object.SetPosition(placement.position);
    object.SetRotation(placement.rotation);
    object.SetScale(placement.scale);
}

// An object is sent again exactly when one of the five truncated products
// r x 100, x x 1000, y x 10000, sx x 100000 and sy x 1000000 moves their
// sum; a product that does not fit the limit of 9.2e18 (or is not a number)
// counts as 0, also where a 64-bit conversion would still hold it.
struct DirtyCase {
    const char* name;
    Placement from;
    Placement to;
    bool sent;
};

TEST(NetworkProcessorTest, AnObjectIsSentAgainExactlyWhenItsFingerprintChanges)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const Placement start{{1.0f, 2.0f}, 10.0f, {1.0f, 1.0f}};
    const DirtyCase cases[] = {
        {"Unchanged", start, start, false},
        {"UnderAThousandthInX", start, {{1.0004f, 2.0f}, 10.0f, {1.0f, 1.0f}}, false},
        {"TwoThousandthsInX", start, {{1.002f, 2.0f}, 10.0f, {1.0f, 1.0f}}, true},
        {"UnderATenThousandthInY", start, {{1.0f, 2.00004f}, 10.0f, {1.0f, 1.0f}}, false},
        {"TwoTenThousandthsInY", start, {{1.0f, 2.0002f}, 10.0f, {1.0f, 1.0f}}, true},
        {"UnderAHundredthOfADegree", start, {{1.0f, 2.0f}, 10.004f, {1.0f, 1.0f}}, false},
        {"TwoHundredthsOfADegree", start, {{1.0f, 2.0f}, 10.02f, {1.0f, 1.0f}}, true},
        {"ScaleXMirrored", start, {{1.0f, 2.0f}, 10.0f, {-1.0f, 1.0f}}, true},
        {"ScaleYByTwoMillionths", start, {{1.0f, 2.0f}, 10.0f, {1.0f, 1.000002f}}, true},
        {"TermsThatCancel", start, {{1.5f, 2.0f}, 5.0f, {1.0f, 1.0f}}, false},
        {"OutOfRangeToOutOfRange", {{1e17f, 2.0f}, 10.0f, {1.0f, 1.0f}}, {{2e17f, 2.0f}, 10.0f, {1.0f, 1.0f}},
         false},
        {"OutOfRangeToJustPastTheLimit", {{1e17f, 2.0f}, 10.0f, {1.0f, 1.0f}},
         {{9.21e15f, 2.0f}, 10.0f, {1.0f, 1.0f}}, false},
        {"OutOfRangeToJustPastTheNegativeLimit", {{1e17f, 2.0f}, 10.0f, {1.0f, 1.0f}},
         {{-9.21e15f, 2.0f}, 10.0f, {1.0f, 1.0f}}, false},
        {"OutOfRangeToJustInsideTheLimit", {{1e17f, 2.0f}, 10.0f, {1.0f, 1.0f}},
         {{9.1e15f, 2.0f}, 10.0f, {1.0f, 1.0f}}, true},
        {"YPastTheLimit", {{1.0f, 0.0f}, 10.0f, {1.0f, 1.0f}}, {{1.0f, 9.21e14f}, 10.0f, {1.0f, 1.0f}}, false},
        {"ZeroToInfinity", {{0.0f, 2.0f}, 10.0f, {1.0f, 1.0f}}, {{kInfinity, 2.0f}, 10.0f, {1.0f, 1.0f}}, false},
        {"ZeroToNotANumber", {{1.0f, 2.0f}, 0.0f, {1.0f, 1.0f}}, {{1.0f, 2.0f}, kNaN, {1.0f, 1.0f}}, false},
        {"InfinityToAFiniteValue", {{kInfinity, 2.0f}, 10.0f, {1.0f, 1.0f}}, start, true},
    };
    constexpr uint64_t kMoved = 0x51;
    for (const DirtyCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostAndListener peers;
        Handle<GameObject> object = peers.AddOwned(kMoved);
        Place(*object, c.from);
        peers.Frames(3);
        ASSERT_EQ(peers.log.RecordsOf(kMoved), 1);
        peers.log.payloads.clear();
        Place(*object, c.to);
        peers.Frames(3);
        EXPECT_EQ(peers.log.RecordsOf(kMoved), c.sent ? 1 : 0);
    }
}

// The walk trusts the owned roots it found alive while no object anywhere is
// destroyed; after a destruction it checks them again and still sends them,
// and a root that left the scene is no longer sent.
TEST(NetworkProcessorTest, OwnedRootsAreSentAfterADestructionAndNotAfterLeaving)
{
    HostAndListener peers;
    std::vector<Handle<GameObject>> owned;
    for (uint64_t identifier = 1; identifier <= 3; ++identifier) {
        owned.push_back(peers.AddOwned(identifier));
    }
    peers.Frames(3);
    ASSERT_EQ(peers.log.RecordsOf(2), 1);

    // An object outside the scene destroyed: every root is checked again, and is still there.
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    const uint64_t destructions = tracker->GetDestructions();
    Handle<GameObject>(tracker->CreateObject<GameObject>(peers.root.Pool())).Clear();
    ASSERT_GT(tracker->GetDestructions(), destructions);
    for (size_t i = 0; i < owned.size(); ++i) {
        owned[i]->SetPosition({float(i) + 5.0f, 0.0f});
    }
    peers.log.payloads.clear();
    peers.Frames(2);
    for (uint64_t identifier = 1; identifier <= 3; ++identifier) {
        EXPECT_EQ(peers.log.RecordsOf(identifier), 1) << identifier;
    }

    peers.scene->RemoveObject(owned[1]);
    for (const Handle<GameObject>& object : owned) {
        object->SetPosition({7.0f, 7.0f});
    }
    peers.log.payloads.clear();
    peers.Frames(2);
    EXPECT_EQ(peers.log.RecordsOf(1), 1);
    EXPECT_EQ(peers.log.RecordsOf(2), 0);
    EXPECT_EQ(peers.log.RecordsOf(3), 1);
}

} // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "actions/NetworkPeers.h"
#include "components/NetworkComponent.h"
#include "network/NetworkBuffer.h"
#include "network/NetworkProcessor.h"
#include "scene/GameObject.h"

// Networked objects' transforms, layers and parents between player roots in
// one session on the loopback bus, every frame run as the host's RunFrame runs it.
namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;
using NetworkTest::Peer;
using NetworkTest::Peers;

constexpr uint64_t kHero = 0x100;   // the first client's (slot 1)
constexpr uint64_t kSword = 0x101;  // the hero's child
constexpr uint64_t kCrate = 0x200;  // the host's
constexpr uint64_t kRival = 0x300;  // the second client's (slot 2)
constexpr uint64_t kShelf = 0x400;  // nobody's

// Every root has loaded the same scene.
struct Room {
    explicit Room(Peer& peer) : scene(peer.scene.GetScene())
    {
        Handle<GameObject> hero = Add(peer, "Hero", kHero, 1);
        Handle<GameObject> sword = Add(peer, "Sword", kSword, -1);
        sword->SetParent(hero, -1);
        sword->SetLocalPosition({1.0f, 0.0f});
        Add(peer, "Crate", kCrate, 0);
        Add(peer, "Rival", kRival, 2);
        Add(peer, "Shelf", kShelf, -1);
    }
    static Handle<GameObject> Add(Peer& peer, const char* name, uint64_t identifier, int32_t owner)
    {
        Handle<GameObject> object = peer.scene.AddObject(name);
        object->SetIdentifier(identifier);
        if (owner >= 0) {
            object->AddComponent<KS::NetworkComponent>()->SetOwnerSlot(owner);
        }
        return object;
    }
    Handle<GameObject> Get(uint64_t identifier) const { return scene.FindObjectByIdentifier(identifier); }

    KS::Scene& scene;
};

struct Session {
    explicit Session(int clientCount)
    {
        for (int i = 0; i <= clientCount; ++i) {
            rooms.emplace_back(std::make_unique<Room>(peers.Add()));
        }
        EXPECT_TRUE(peers.At(0).session->Host(5000));
        for (int i = 1; i <= clientCount; ++i) {
            EXPECT_TRUE(peers.At(i).session->Join("5000"));
        }
        peers.RunFrames(6);
    }
    Handle<GameObject> Get(int root, uint64_t identifier) const { return rooms[size_t(root)]->Get(identifier); }

    Peers peers;
    std::vector<std::unique_ptr<Room>> rooms;
};

uint64_t ParentOf(const GameObject& object)
{
    return object.GetParent().Valid() ? object.GetParent()->GetIdentifier() : 0;
}

void ExpectPlaced(const GameObject& object, Vector2 position, float rotation, int32_t layer, uint64_t parent)
{
    EXPECT_FLOAT_EQ(object.GetPosition().x, position.x);
    EXPECT_FLOAT_EQ(object.GetPosition().y, position.y);
    EXPECT_FLOAT_EQ(object.GetRotation(), rotation);
    EXPECT_EQ(object.GetLayer(), layer);
    EXPECT_EQ(ParentOf(object), parent);
}

TEST(NetworkTransformTest, OwnedObjectsFollowTheirOwnerOnEveryOtherRoot)
{
    Session session(3);

    // The first client moves, turns, re-layers and re-parents its hero; the sword comes along.
    Handle<GameObject> hero = session.Get(1, kHero);
    hero->SetPosition({10.0f, 20.0f});
    hero->SetRotation(90.0f);
    hero->SetLayer(3);
    session.peers.RunFrames(3);
    hero->SetParent(session.Get(1, kShelf), -1);
    session.Get(0, kCrate)->SetPosition({-4.0f, 5.0f});
    session.peers.RunFrames(3);
    const Vector2 sword = session.Get(1, kSword)->GetPosition();
    const int32_t crateLayer = session.Get(0, kCrate)->GetLayer();
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ExpectPlaced(*session.Get(i, kHero), {10.0f, 20.0f}, 90.0f, 3, kShelf);
        EXPECT_NEAR(session.Get(i, kSword)->GetPosition().x, sword.x, 1e-4f);
        EXPECT_NEAR(session.Get(i, kSword)->GetPosition().y, sword.y, 1e-4f);
        ExpectPlaced(*session.Get(i, kCrate), {-4.0f, 5.0f}, 0.0f, crateLayer, 0);
    }

    // Back to the top of the scene.
    hero->SetParent(Handle<GameObject>(), -1);
    session.peers.RunFrames(3);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(ParentOf(*session.Get(i, kHero)), 0u) << "root " << i;
    }
}

// The peers keep what they found networked between frames: an owner handed
// over, or an object networked, mid-session must still reach every root.
TEST(NetworkTransformTest, AnOwnerOrANetworkedObjectChangedMidSessionIsSentByItsNewOwner)
{
    Session session(2);
    struct Step {
        const char* what;
        uint64_t identifier;
        int32_t owner;  // the root that moves it afterwards
    };
    // The shelf's new component keeps its first owner, the host.
    const Step steps[] = {{"the crate handed to the second client", kCrate, 2},
                          {"the shelf networked", kShelf, 0}};
    float x = 5.0f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i <= 2; ++i) {
            std::vector<Handle<KS::NetworkComponent>> network;
            session.Get(i, step.identifier)->GetComponents(network);
            if (network.empty()) {
                session.Get(i, step.identifier)->AddComponent<KS::NetworkComponent>();
            } else {
                network[0]->SetOwnerSlot(step.owner);
            }
        }
        session.peers.RunFrames(2);
        x += 1.0f;
        session.Get(step.owner, step.identifier)->SetPosition({x, 1.0f});
        session.peers.RunFrames(3);
        for (int i = 0; i <= 2; ++i) {
            EXPECT_EQ(session.Get(i, step.identifier)->GetPosition().x, x) << "root " << i;
        }
    }
}

// A frame's records are sent in one batch, put together in blocks: a crowd
// of more than a few blocks, every one of them moving every frame.
TEST(NetworkTransformTest, EveryObjectOfACrowdReachesEveryClientEachFrame)
{
    constexpr uint64_t kFirstWalker = 0x1000;
    constexpr int kCrowd = 70;
    Session session(2);
    for (int i = 0; i <= 2; ++i) {
        for (int k = 0; k < kCrowd; ++k) {
            Room::Add(session.peers.At(i), "Walker", kFirstWalker + uint64_t(k), 0);
        }
    }
    for (int frame = 1; frame <= 3; ++frame) {
        for (int k = 0; k < kCrowd; ++k) {
            session.Get(0, kFirstWalker + uint64_t(k))->SetPosition({float(frame), float(k)});
        }
        session.peers.RunFrames(2);
        for (int i : {1, 2}) {
            for (int k = 0; k < kCrowd; ++k) {
                const Vector2 position = session.Get(i, kFirstWalker + uint64_t(k))->GetPosition();
                EXPECT_EQ(position.x, float(frame)) << "root " << i << ", walker " << k;
                EXPECT_EQ(position.y, float(k)) << "root " << i << ", walker " << k;
            }
        }
    }
}

TEST(NetworkTransformTest, AClientThatJoinsLateGetsEveryNetworkedObjectFromTheHost)
{
    Peers peers;
    Room host(peers.Add());
    Room client(peers.Add());
    ASSERT_TRUE(peers.At(0).session->Host(5000));
    peers.RunFrame();
    host.Get(kCrate)->SetPosition({7.0f, 8.0f});
    host.Get(kRival)->SetLayer(5);  // another peer's, placed on the host before it came
    peers.RunFrames(2);             // sent once, to nobody: only the snapshot can bring it now

    ASSERT_TRUE(peers.At(1).session->Join("5000"));
    peers.RunFrames(6);
    ExpectPlaced(*client.Get(kCrate), {7.0f, 8.0f}, 0.0f, host.Get(kCrate)->GetLayer(), 0);
    EXPECT_EQ(client.Get(kRival)->GetLayer(), 5);
}

// Each answer carries every networked object: a client that repeats its
// request, in one payload or in many, must not have the host send one for each.
TEST(NetworkTransformTest, AClientAskingManyTimesInAFrameGetsOneSnapshot)
{
    const std::vector<size_t> waiting = NetworkTest::WaitingAfterRepeatedRequests<Session>(
        KS::NetworkProcessor::kChannel, KS::NetworkProcessor::kSnapshotRequestOp);
    EXPECT_GE(waiting[0], 1u);  // one request: one answer, beside what else the frame sent
    EXPECT_EQ(waiting[1], waiting[0]);
    EXPECT_EQ(waiting[2], waiting[0]);
}

// A client finds the objects of the host's records once and keeps them; its
// scene changing under it must still be followed: the object replaced by
// another of the same identifier (the old one freed), then the identifier
// handed to another object.
TEST(NetworkTransformTest, AClientFollowsObjectsReplacedOrRenamedMidSession)
{
    Session session(1);
    Handle<GameObject> crate = session.Get(0, kCrate);
    crate->SetPosition({1.0f, 1.0f});
    session.peers.RunFrames(2);
    ASSERT_EQ(session.Get(1, kCrate)->GetPosition().x, 1.0f);

    session.rooms[1]->scene.RemoveObject(session.Get(1, kCrate));
    Handle<GameObject> replacement = Room::Add(session.peers.At(1), "Crate", kCrate, 0);
    crate->SetPosition({2.0f, 1.0f});
    session.peers.RunFrames(2);
    EXPECT_EQ(replacement->GetPosition().x, 2.0f);

    replacement->SetIdentifier(0x999);
    Handle<GameObject> shelf = session.Get(1, kShelf);
    shelf->SetIdentifier(kCrate);
    crate->SetPosition({3.0f, 1.0f});
    session.peers.RunFrames(2);
    EXPECT_EQ(shelf->GetPosition().x, 3.0f);
    EXPECT_EQ(replacement->GetPosition().x, 2.0f);
}

std::vector<uint8_t> Record(uint64_t identifier, Vector2 position, uint64_t parent = 0)
{
    KS::NetworkBuffer buffer;
    buffer.WriteU8(KS::NetworkProcessor::kTransformOp);
    buffer.WriteU64(identifier);
    buffer.WriteF32(position.x);
    buffer.WriteF32(position.y);
    buffer.WriteF32(0.0f);
    buffer.WriteF32(1.0f);
    buffer.WriteF32(1.0f);
    buffer.WriteI32(0);
    buffer.WriteU64(parent);
    return buffer.CopyBytes();
}

TEST(NetworkTransformTest, ARecordForAnotherPeersObjectOrCutShortMovesNothing)
{
    const Vector2 forged{50.0f, 50.0f};
    const Vector2 moved{3.0f, 4.0f};
    struct Case {
        const char* what;
        std::vector<uint8_t> before;  // sent ahead of the second client's own rival record
        bool rivalMoved;
        std::vector<uint8_t> after = {};  // sent behind it
    };
    std::vector<uint8_t> cut = Record(kRival, forged);
    cut.resize(20);
    const Case cases[] = {
        {"another peer's object", Record(kHero, forged), true},
        {"another peer's child", Record(kSword, forged), true},
        {"the host's object", Record(kCrate, forged), true},
        {"nobody's object", Record(kShelf, forged), true},
        {"an identifier the scene lacks", Record(0x999, forged), true},
        {"a position that is not a number", Record(kRival, {NAN, 1.0f}), true},
        {"an infinite position", Record(kRival, {1.0f, -INFINITY}), true},
        {"an unknown op", {3}, false},
        {"a record cut short at the end", {}, true, cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session(2);
        std::vector<uint8_t> bytes = c.before;
        const std::vector<uint8_t> own = Record(kRival, moved);
        bytes.insert(bytes.end(), own.begin(), own.end());
        bytes.insert(bytes.end(), c.after.begin(), c.after.end());
        ASSERT_TRUE(session.peers.At(2).session->SendOnChannel(1, KS::NetworkProcessor::kChannel, bytes.data(),
                                                               bytes.size(), KS::Transport::DeliveryMethod::kReliable));
        session.peers.RunFrames(3);
        for (int i : {0, 1}) {
            SCOPED_TRACE(i);
            for (uint64_t other : {kHero, kCrate, kShelf}) {
                EXPECT_EQ(session.Get(i, other)->GetPosition().x, 0.0f);
            }
            EXPECT_EQ(session.Get(i, kSword)->GetPosition().x, 1.0f);
            EXPECT_EQ(session.Get(i, kRival)->GetPosition().x, c.rivalMoved ? moved.x : 0.0f);
        }
    }
}

TEST(NetworkTransformTest, AParentInsideTheObjectsOwnSubtreeOrUnknownToTheSceneIsNotALoop)
{
    Session session(1);
    KS::NetworkBuffer batch;
    const std::vector<uint8_t> intoChild = Record(kHero, {2.0f, 2.0f}, kSword);
    const std::vector<uint8_t> underShelf = Record(kRival, {1.0f, 1.0f}, kShelf);
    const std::vector<uint8_t> unknownParent = Record(kRival, {1.0f, 1.0f}, 0x999);
    batch.WriteBytes(intoChild.data(), intoChild.size());
    batch.WriteBytes(underShelf.data(), underShelf.size());
    session.peers.At(0).session->SendOnChannel(2, KS::NetworkProcessor::kChannel, batch.Data(), batch.Size(),
                                               KS::Transport::DeliveryMethod::kReliable);
    session.peers.RunFrames(2);
    EXPECT_EQ(ParentOf(*session.Get(1, kHero)), 0u);  // moved, parent kept
    EXPECT_EQ(session.Get(1, kHero)->GetPosition().x, 2.0f);
    EXPECT_EQ(ParentOf(*session.Get(1, kSword)), kHero);
    EXPECT_EQ(ParentOf(*session.Get(1, kRival)), kShelf);  // from the host: any object

    session.peers.At(0).session->SendOnChannel(2, KS::NetworkProcessor::kChannel, unknownParent.data(),
                                               unknownParent.size(), KS::Transport::DeliveryMethod::kReliable);
    session.peers.RunFrames(2);
    EXPECT_EQ(ParentOf(*session.Get(1, kRival)), 0u);
    EXPECT_EQ(session.Get(1, kRival)->GetPosition().x, 1.0f);
}

} // namespace

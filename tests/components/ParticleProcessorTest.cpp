/*
 * Checks how particle emitters turn into draw records and vertex data, one simulated frame at a
 * time. Tests build emitters with AddEmitter, then call Frame, which moves the clock, runs the
 * particle processor and hands back just the particle records from the draw list. A record leads
 * on to the vertex array: its objectId is the index of the emitter's first vertex, which Instance
 * looks up. Each test works on one scene, so an emitter added earlier can still contribute records
 * to later frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "components/ComponentScene.h"
#include "components/ParticleComponent.h"
#include "components/ParticleProcessor.h"
#include "render/Mesh.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::ParticleComponent;
using KS::ParticleProcessor;
using KS::ValueReference;

class ParticleProcessorTest : public ::testing::Test {
protected:
    explicit ParticleProcessorTest(int32_t mode = KS::AppRoot::kModePlayer) : mScene(mode) {}

    Handle<GameObject> AddEmitter(KS::Vector2 position, Handle<ParticleComponent>& emitter)
    {
        Handle<GameObject> object = mScene.AddObjectWith<ParticleComponent>(position, &emitter);
        emitter->SetPrewarm(false);
        return object;
    }
    // One drawing frame after the clock moved by delta; the frame's particle records.
    std::vector<Mesh> Frame(float delta)
    {
        // The clock moves before Process runs, so the emitters see delta as the time passed in
        // this frame. Records are copied out of the draw list, which lets a test compare the
        // results of two frames.
        mScene.Tick(delta);
        mScene.Context().StartFrame();
        mScene.Processor<ParticleProcessor>('PART')->Process();
        std::vector<Mesh> records;
        for (const Mesh& mesh : mScene.Context().GetDrawList()) {
            if (mesh.vertexOffset == PARTICLES) {
                records.push_back(mesh);
            }
        }
        return records;
    }
    const KS::RenderContext::Vertex& Instance(int32_t vertex) const
    {
        return mScene.Context().GetVertexArray()[size_t(vertex)];
    }

    ComponentScene mScene;
};

class ParticleProcessorEditorTest : public ParticleProcessorTest {
protected:
    ParticleProcessorEditorTest() : ParticleProcessorTest(KS::AppRoot::kModeEditor) {}
};

TEST_F(ParticleProcessorTest, EachEmitterCostsOneRecordPointingAtItsBlock)
{
    Handle<ParticleComponent> emitter;
    Handle<GameObject> object = AddEmitter({10.0f, 20.0f}, emitter);
    object->SetLayer(7);
    object->SetFlags(GameObject::kFlagIgnoreCameraZoom);
    emitter->SetBlendMode(ParticleComponent::kBlendAdditive);
    emitter->SetReduceOverdraw(true);

    std::vector<Mesh> records = Frame(0.1f);
    ASSERT_EQ(records.size(), 1u);
    const Mesh& record = records[0];
    const int32_t first = mScene.Context().GetVertexOffsetForMesh(emitter->GetUniqueID());
    // The test sets no particle limit, so 128 is the emitter's default. The block has one vertex
    // per particle slot, as the next test shows by asking for 200 and getting 200.
    EXPECT_EQ(mScene.Context().GetVertexCountForMesh(emitter->GetUniqueID()), 128);
    EXPECT_EQ(record.vertexCount, 128);
    EXPECT_EQ(record.objectId, uint64_t(first));
    EXPECT_EQ(record.layer, 7);
    EXPECT_EQ(record.blendMode, ParticleComponent::kBlendAdditive);
    EXPECT_EQ(record.uvOffsetScale[0], 1.0f);
    EXPECT_TRUE(record.ignoreCameraZoom);
    EXPECT_FALSE(record.ignoreCameraPan);
    EXPECT_GT(record.scaleX, 0.0f) << "the soft dot's width";
    EXPECT_EQ(record.tintColor[3], 1.0f);
}

TEST_F(ParticleProcessorTest, EmittersGetDisjointBlocksAndAResizedOneMoves)
{
    Handle<ParticleComponent> a;
    Handle<ParticleComponent> b;
    AddEmitter({}, a);
    AddEmitter({}, b);
    a->SetMaxParticles(100);
    b->SetMaxParticles(50);
    Frame(0.1f);
    const KS::RenderContext& context = mScene.Context();
    const int32_t firstA = context.GetVertexOffsetForMesh(a->GetUniqueID());
    const int32_t firstB = context.GetVertexOffsetForMesh(b->GetUniqueID());
    // Two ranges are disjoint when one ends at or before the start of the other: if A starts at 0
    // with 100 vertices, a B behind it must start at 100 or later.
    EXPECT_TRUE(firstA + 100 <= firstB || firstB + 50 <= firstA);

    a->SetMaxParticles(200);
    Frame(0.1f);
    EXPECT_EQ(context.GetVertexCountForMesh(a->GetUniqueID()), 200);
    // A now needs 200 vertices and gets a new place while B keeps its own, so an offset read
    // before a resize must be looked up again.
    EXPECT_NE(context.GetVertexOffsetForMesh(a->GetUniqueID()), firstA);
    EXPECT_EQ(context.GetVertexOffsetForMesh(b->GetUniqueID()), firstB);
    EXPECT_EQ(a->GetParticles().size(), 200u);
}

// Origin at (100, 50) plus the pivot offset (10, 0) times scale 2, turned by 90 degrees: (100, 30).
TEST_F(ParticleProcessorTest, TheOriginIsTheWorldPivotPoint)
{
    Handle<ParticleComponent> emitter;
    Handle<GameObject> object = AddEmitter({100.0f, 50.0f}, emitter);
    object->SetOffsetFromPivot({10.0f, 0.0f});
    object->SetLocalPosition({100.0f, 50.0f});
    object->SetLocalScale({2.0f, 2.0f});
    object->SetLocalRotation(90.0f);
    emitter->SetMaxParticles(1);
    emitter->SetActiveParticles(ValueReference(1.0));
    for (ParticleComponent::Value zero : {ParticleComponent::kVelocityY, ParticleComponent::kVelocityRangeX,
                                          ParticleComponent::kVelocityRangeY, ParticleComponent::kForceY}) {
        emitter->SetValue(zero, ValueReference(0.0));
    }
    ASSERT_FLOAT_EQ(object->GetPivotOffset().x, 10.0f);
    std::vector<Mesh> records = Frame(0.01f);
    ASSERT_EQ(records.size(), 1u);
    const KS::RenderContext::Vertex& instance = Instance(int32_t(records[0].objectId));
    // Scaling the offset gives (20, 0), and a positive quarter turn takes +x to -y, giving (0,
    // -20). Added to (100, 50) that is (100, 30).
    EXPECT_NEAR(instance.x, 100.0f, 1e-3f);
    EXPECT_NEAR(instance.y, 30.0f, 1e-3f);
}

TEST_F(ParticleProcessorTest, AnEmptyEmitterDrawsNothingAndAPausedOneRedrawsTheSameRecords)
{
    Handle<ParticleComponent> emitter;
    AddEmitter({}, emitter);
    emitter->SetLoop(false);
    emitter->SetValue(ParticleComponent::kLifetime, ValueReference(0.5));
    emitter->SetValue(ParticleComponent::kLifetimeRange, ValueReference(0.0));
    ASSERT_EQ(Frame(0.1f).size(), 1u);

    emitter->Pause();
    const std::vector<Mesh> before = Frame(0.1f);
    // Copied by value, because Instance returns a reference into the vertex array, which the next
    // frame may write over.
    const KS::RenderContext::Vertex held = Instance(int32_t(before[0].objectId));
    const std::vector<Mesh> after = Frame(0.1f);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].vertexCount, before[0].vertexCount);
    EXPECT_EQ(Instance(int32_t(after[0].objectId)).y, held.y);

    emitter->Play();
    // One second outlasts the 0.5 lifetime, and without looping nothing replaces the dead
    // particles, so no record is left at all.
    EXPECT_TRUE(Frame(1.0f).empty()) << "the burst died out";
}

TEST_F(ParticleProcessorTest, RewindWhenDisabledRefillsOnReenabling)
{
    for (const bool rewind : {true, false}) {
        Handle<ParticleComponent> emitter;
        Handle<GameObject> object = AddEmitter({}, emitter);
        emitter->SetRewindWhenDisabled(rewind);
        // Each pass ticks 1.1 seconds in all, far below this lifetime, so an age of 0 afterwards
        // points to a refill and not to a particle that died and was replaced.
        emitter->SetValue(ParticleComponent::kLifetime, ValueReference(100.0));
        Frame(0.1f);
        Frame(0.5f);
        const float age = emitter->GetParticles()[0].age;
        object->SetEnabledFlag(false);
        EXPECT_TRUE(Frame(0.5f).empty());
        object->SetEnabledFlag(true);
        // A zero step lets the processor notice the re-enabling without ageing anything, so both
        // ages can be compared exactly.
        Frame(0.0f);
        if (rewind) {
            EXPECT_EQ(emitter->GetParticles()[0].age, 0.0f);
        } else {
            EXPECT_EQ(emitter->GetParticles()[0].age, age) << "resumes where it was";
        }
        // Both passes share the scene. Left enabled, this emitter would still draw in the second
        // pass and break the check that disabling yields no records.
        object->SetEnabledFlag(false);
    }
}

TEST_F(ParticleProcessorEditorTest, OnlySelectedEmittersAndTheirFollowersPlay)
{
    Handle<ParticleComponent> a;
    Handle<ParticleComponent> b;
    Handle<GameObject> objectA = AddEmitter({}, a);
    Handle<GameObject> objectB = AddEmitter({500.0f, 500.0f}, b);
    // Gives the check on the frozen records something to catch: in player mode the zoom flag does
    // reach the record.
    objectB->SetFlags(GameObject::kFlagIgnoreCameraZoom | GameObject::kFlagIgnoreCameraPan);
    b->GetLinkReference()->SetValue(objectA->GetIdentifier());

    std::vector<Mesh> frozen = Frame(0.1f);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_TRUE(b->IsPaused());
    for (const Mesh& record : frozen) {
        EXPECT_FALSE(record.ignoreCameraZoom) << "the editor's root has no camera flags";
        EXPECT_FALSE(record.ignoreCameraPan);
    }

    mScene.Selection().SetSelection(objectA);
    Frame(0.1f);
    EXPECT_FALSE(a->IsPaused());
    Frame(0.1f);
    EXPECT_FALSE(b->IsPaused()) << "a follower plays from the next frame";

    // B is still linked to A, but A is no longer selected, so B has to play because of its own
    // selection.
    mScene.Selection().SetSelection(objectB);
    Frame(0.1f);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_FALSE(b->IsPaused());
    EXPECT_GT(b->GetLiveCount(), 0) << "selected alone, it emits on its own";

    mScene.Selection().SetSelection(Handle<GameObject>());
    Frame(0.1f);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_TRUE(b->IsPaused());
}

} // namespace

// 1,000 bodies, boxes and circles in turn, falling from a grid into an open
// container for 600 steps of a 60th of a second: through the physics
// processor, a player scene's frames making the bodies, pushing the objects'
// state in, stepping and drawing the bodies' motion back onto the objects;
// beside it, the floor of the same run: the same world built and stepped with
// Box2D 2.4.1 directly, as our facade steps it (8 velocity and 3 position
// iterations). The two take turns each iteration; the time reported is the
// processor's, with the floor's and the ratio as counters.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "HeadlessStage.h"

#include "app/AppRoot.h"
#include "app/RegisterTypes.h"
#include "components/PhysicsComponent.h"
#include "components/PhysicsManager.h"
#include "components/PhysicsShapeComponent.h"
#include "core/TimeManager.h"
#include "data/ValueReference.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/TestRootBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;
using Shape = KS::PhysicsShapeComponent;

constexpr int32_t kBodies = 1000;
constexpr int32_t kColumns = 25;
constexpr int32_t kSteps = 600;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kScale = KS::PhysicsManager::kScale;

// Physics units. The container: a floor 20 wide at y = 0 and two walls 30 high.
constexpr float kSide = 0.4f;     // a box's side, a circle's diameter
constexpr float kSpacing = 0.6f;  // between grid places
constexpr float kFriction = 0.3f;
constexpr float kRestitution = 0.6f;
struct Wall {
    b2Vec2 center;
    b2Vec2 half;
};
const Wall kWalls[] = {{{0.0f, -0.5f}, {10.0f, 0.5f}}, {{-10.5f, 15.0f}, {0.5f, 15.0f}},
                           {{10.5f, 15.0f}, {0.5f, 15.0f}}};

b2Vec2 GridPlace(int32_t i)
{
    return {(float(i % kColumns) - float(kColumns - 1) * 0.5f) * kSpacing, 2.0f + float(i / kColumns) * kSpacing};
}
bool IsCircle(int32_t i)
{
    return i % 2 == 1;
}
// A weight of 1 over the shape's area, as the shape component computes it.
float Density(int32_t i)
{
    return IsCircle(i) ? 1.0f / (3.1415927f * 0.25f * kSide * kSide) : 1.0f / (kSide * kSide);
}

// The floor: Box2D by hand.
class DirectWorld {
public:
    DirectWorld() : mWorld(b2Vec2(0.0f, -9.8f))
    {
        b2FixtureDef fixture;
        fixture.friction = kFriction;
        fixture.restitution = kRestitution;
        for (const Wall& wall : kWalls) {
            b2BodyDef def;
            def.position = wall.center;
            b2PolygonShape box;
            box.SetAsBox(wall.half.x, wall.half.y);
            fixture.shape = &box;
            fixture.density = 1.0f;
            mWorld.CreateBody(&def)->CreateFixture(&fixture);
        }
        for (int32_t i = 0; i < kBodies; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = GridPlace(i);
            b2Body* body = mWorld.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(kSide * 0.5f, kSide * 0.5f);
            b2CircleShape circle;
            circle.m_radius = kSide * 0.5f;
            fixture.shape = IsCircle(i) ? static_cast<const b2Shape*>(&circle) : &box;
            fixture.density = Density(i);
            body->CreateFixture(&fixture);
        }
    }
    void Run()
    {
        for (int32_t step = 0; step < kSteps; ++step) {
            mWorld.Step(kStep, 8, 3);
        }
    }

private:
    b2World mWorld;
};

// The path: a player root's scene with the same bodies as components.
class ProcessorWorld {
public:
    ProcessorWorld() : mBuilder(KS::AppRoot::kModePlayer)
    {
        KS::RegisterTypes();
        mTime = mBuilder.Add<KS::TimeManager>();
        mBuilder.Add<KS::PhysicsManager>();
        mScene = KSBench::SelectEmptyScene(mBuilder);
        for (const Wall& wall : kWalls) {
            Add(KS::PhysicsComponent::kStatic, wall.center, Shape::kRectangle, {wall.half.x * 2.0f, wall.half.y * 2.0f});
        }
        for (int32_t i = 0; i < kBodies; ++i) {
            Add(KS::PhysicsComponent::kDynamic, GridPlace(i), IsCircle(i) ? Shape::kSphere : Shape::kRectangle,
                {kSide, kSide});
        }
        // A frame too short for a step makes the bodies.
        mTime->SetFixedDelta(1e-6f);
        mScene->RunFrame();
        mTime->SetFixedDelta(kStep);
    }
    void Run()
    {
        for (int32_t step = 0; step < kSteps; ++step) {
            mScene->RunFrame();
        }
    }

private:
    void Add(int32_t type, const b2Vec2& place, int32_t kind, const b2Vec2& size)
    {
        KS::Handle<KS::GameObject> object = mBuilder.Make<KS::GameObject>();
        object->SetPosition({place.x / kScale, place.y / kScale});
        mScene->AddObject(object);
        object->AddComponent<KS::PhysicsComponent>()->SetBodyType(type);
        KS::Handle<Shape> shape = object->AddComponent<Shape>();
        shape->SetShapeKind(kind);
        shape->SetSizeToBoundsFlag(false);
        shape->SetSetting(Shape::kSizeX, KS::ValueReference(double(size.x / kScale)));
        shape->SetSetting(Shape::kSizeY, KS::ValueReference(double(size.y / kScale)));
        shape->SetSetting(Shape::kRadius, KS::ValueReference(double(size.x * 0.5f / kScale)));
        shape->SetSetting(Shape::kFriction, KS::ValueReference(double(kFriction)));
        shape->SetSetting(Shape::kBounciness, KS::ValueReference(double(kRestitution)));
    }

    TestRootBuilder mBuilder;
    KS::Handle<KS::TimeManager> mTime;
    KS::Handle<KS::Scene> mScene;
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_PhysicsProcessorThousandBodies(benchmark::State& state)
{
    double path = 0.0;
    double floor = 0.0;
    for (auto _ : state) {
        std::unique_ptr<ProcessorWorld> game = std::make_unique<ProcessorWorld>();
        std::unique_ptr<DirectWorld> direct = std::make_unique<DirectWorld>();
        // Turn about, so neither always finds the caches the other left.
        const bool directFirst = state.iterations() % 2 == 0;
        Clock::duration directTime{};
        Clock::duration pathTime{};
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            if ((turn == 0) == directFirst) {
                direct->Run();
                directTime = Clock::now() - start;
            } else {
                game->Run();
                pathTime = Clock::now() - start;
            }
        }
        state.SetIterationTime(Seconds(pathTime));
        path += Seconds(pathTime);
        floor += Seconds(directTime);
    }
    const double n = double(state.iterations());
    state.counters["box2d_direct_ms"] = floor / n * 1e3;
    state.counters["processor_ms"] = path / n * 1e3;
    state.counters["ratio"] = floor > 0.0 ? path / floor : 0.0;
}
BENCHMARK(BM_PhysicsProcessorThousandBodies)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// One scene frame of 10,000 tweens and 1,000 path followers in a player root:
// each tween eases its object's local x or y along one of the eight curves,
// looping or ping-ponging; each follower loops along one of ten eight-point
// paths at its own pace. Two floors in the same run, both the same curves and
// splines evaluated in a plain loop: one writes the positions into a flat
// array, the other into the same scene objects through SetLocalPosition, so
// the second pays for the objects' memory as the frame does and what is left
// between it and the frame is the components' and processors' own cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "HeadlessStage.h"
#include "components/AnimationComponent.h"
#include "components/FollowPathComponent.h"
#include "components/PathComponent.h"
#include "components/TweenCurve.h"
#include "core/TimeManager.h"
#include "input/InputManager.h"
#include "project/Project.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int32_t kTweens = 10000;
constexpr int32_t kFollowers = 1000;
constexpr int32_t kPaths = 10;
constexpr int32_t kPathPoints = 8;
constexpr float kDelta = 1.0f / 60.0f;

// What both sides share: each tween's and each follower's settings.
struct TweenPlan {
    int32_t curve;
    int32_t loop;  // loop or ping-pong, so none stops
    bool y;        // local y, else local x
    float duration;
    float start;
    float end;
};
struct FollowerPlan {
    int32_t path;
    float speed;  // paths per second
};

TweenPlan PlanTween(int32_t i)
{
    return {i % KS::TweenCurve::kCurveCount, i % 2 == 0 ? KS::AnimationComponent::kLoop : KS::AnimationComponent::kPingPong,
            i % 3 == 0, 0.5f + 0.1f * float(i % 13), float(i % 100), float(i % 100) + 50.0f};
}
FollowerPlan PlanFollower(int32_t i)
{
    return {i % kPaths, 0.05f + 0.01f * float(i % 17)};
}
std::vector<KS::Vector2> PathPoints(int32_t path)
{
    std::vector<KS::Vector2> points;
    for (int32_t k = 0; k < kPathPoints; ++k) {
        points.push_back({100.0f * float(k), 40.0f * float(path) + (k % 2 == 0 ? 0.0f : 60.0f)});
    }
    return points;
}

// The player root and its scene.
class MotionScene {
public:
    MotionScene() : mBuilder(KS::AppRoot::kModePlayer)
    {
        mBuilder.Add<KS::TimeManager>()->SetFixedDelta(kDelta);
        mBuilder.Add<KS::InputManager>();
        mBuilder.Add<KS::Project>();
        mBuilder.Add<KS::RenderContext>();
        mScene = KSBench::SelectEmptyScene(mBuilder);
        std::vector<uint64_t> paths;
        for (int32_t p = 0; p < kPaths; ++p) {
            KS::Handle<KS::GameObject> object = Add();
            object->AddComponent<KS::PathComponent>()->SetPoints(object, PathPoints(p));
            paths.push_back(object->GetIdentifier());
        }
        for (int32_t i = 0; i < kTweens; ++i) {
            const TweenPlan plan = PlanTween(i);
            mTweenObjects.push_back(Add());
            KS::Handle<KS::AnimationComponent> tween = mTweenObjects.back()->AddComponent<KS::AnimationComponent>();
            tween->SetTarget(plan.y ? KS::AnimationComponent::kLocalPositionY : KS::AnimationComponent::kLocalPositionX);
            tween->SetCurve(plan.curve);
            tween->SetLoopType(plan.loop);
            tween->SetSetting(KS::AnimationComponent::kDuration, KS::ValueReference(plan.duration));
            tween->SetSetting(KS::AnimationComponent::kStartValue, KS::ValueReference(plan.start));
            tween->SetSetting(KS::AnimationComponent::kEndValue, KS::ValueReference(plan.end));
            tween->Play();
        }
        for (int32_t i = 0; i < kFollowers; ++i) {
            const FollowerPlan plan = PlanFollower(i);
            mFollowerObjects.push_back(Add());
            KS::Handle<KS::FollowPathComponent> follower = mFollowerObjects.back()->AddComponent<KS::FollowPathComponent>();
            follower->GetPathReference()->SetValue(paths[size_t(plan.path)]);
            follower->SetLoopType(KS::FollowPathComponent::kLoop);
            follower->SetSpeed(KS::ValueReference(plan.speed));
            follower->Play();
        }
    }

    KS::Scene& Scene() { return *mScene; }
    const std::vector<KS::Handle<KS::GameObject>>& TweenObjects() const { return mTweenObjects; }
    const std::vector<KS::Handle<KS::GameObject>>& FollowerObjects() const { return mFollowerObjects; }

private:
    KS::Handle<KS::GameObject> Add()
    {
        KS::Handle<KS::GameObject> object = mBuilder.Make<KS::GameObject>();
        mScene->AddObject(object);
        return object;
    }

    TestRootBuilder mBuilder;
    KS::Handle<KS::Scene> mScene;
    std::vector<KS::Handle<KS::GameObject>> mTweenObjects;
    std::vector<KS::Handle<KS::GameObject>> mFollowerObjects;
};

void BM_MotionFrame(benchmark::State& state)
{
    MotionScene scene;
    for (auto _ : state) {
        scene.Scene().RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * (kTweens + kFollowers));
}
BENCHMARK(BM_MotionFrame)->Unit(benchmark::kMicrosecond);

// The tween's cycle position, as the component reckons it without delay or offset.
float Percent(const TweenPlan& plan, float time)
{
    const float p = time / plan.duration;
    if (time < plan.duration) {
        return p;
    }
    const float cycle = std::fmod(time, plan.duration) / plan.duration;
    if (plan.loop == KS::AnimationComponent::kLoop) {
        return cycle;
    }
    return std::fmod(std::trunc(p), 2.0f) != 0.0f ? 1.0f - cycle : cycle;
}

KS::Vector2 SplinePoint(const std::vector<KS::Vector2>& points, float t)
{
    const size_t last = points.size() - 1;
    const float d = t * float(last);
    const float whole = std::floor(d);
    const size_t f = std::min(size_t(whole), last);
    return KS::PathComponent::CatmullRom(points[std::max<size_t>(f, 1) - 1], points[f], points[std::min(f + 1, last)],
                                         points[std::min(f + 2, last)], d - whole);
}

// The plans and the state both floors advance.
struct FloorState {
    FloorState()
    {
        for (int32_t i = 0; i < kTweens; ++i) {
            tweens.push_back(PlanTween(i));
        }
        for (int32_t i = 0; i < kFollowers; ++i) {
            followers.push_back(PlanFollower(i));
        }
        for (int32_t p = 0; p < kPaths; ++p) {
            paths.push_back(PathPoints(p));
        }
    }

    // Tween i's value after one more frame.
    float StepTween(size_t i)
    {
        const TweenPlan& plan = tweens[i];
        times[i] += kDelta;
        float fraction = 0.0f;
        KS::TweenCurve::Fraction(plan.curve, Percent(plan, times[i]), fraction);
        return (1.0f - fraction) * plan.start + fraction * plan.end;
    }
    // Follower i's place after one more frame.
    KS::Vector2 StepFollower(size_t i)
    {
        progress[i] += followers[i].speed * kDelta;
        return SplinePoint(paths[size_t(followers[i].path)], progress[i] - std::floor(progress[i]));
    }

    std::vector<TweenPlan> tweens;
    std::vector<FollowerPlan> followers;
    std::vector<std::vector<KS::Vector2>> paths;
    std::vector<float> times = std::vector<float>(kTweens, 0.0f);
    std::vector<float> progress = std::vector<float>(kFollowers, 0.0f);
};

void BM_MotionFloor(benchmark::State& state)
{
    FloorState floor;
    std::vector<KS::Vector2> positions(kTweens + kFollowers);
    for (auto _ : state) {
        for (size_t i = 0; i < kTweens; ++i) {
            (floor.tweens[i].y ? positions[i].y : positions[i].x) = floor.StepTween(i);
        }
        for (size_t i = 0; i < kFollowers; ++i) {
            positions[kTweens + i] = floor.StepFollower(i);
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kTweens + kFollowers));
}
BENCHMARK(BM_MotionFloor)->Unit(benchmark::kMicrosecond);

void BM_MotionObjectWriteFloor(benchmark::State& state)
{
    MotionScene scene;
    FloorState floor;
    const std::vector<KS::Handle<KS::GameObject>>& tweened = scene.TweenObjects();
    const std::vector<KS::Handle<KS::GameObject>>& following = scene.FollowerObjects();
    for (auto _ : state) {
        for (size_t i = 0; i < kTweens; ++i) {
            KS::GameObject& object = *tweened[i].Get();
            KS::Vector2 position = object.GetLocalPosition();
            (floor.tweens[i].y ? position.y : position.x) = floor.StepTween(i);
            object.SetLocalPosition(position);
        }
        for (size_t i = 0; i < kFollowers; ++i) {
            KS::GameObject& object = *following[i].Get();
            object.SetLocalPosition(object.WorldToLocalSpace(floor.StepFollower(i)));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kTweens + kFollowers));
}
BENCHMARK(BM_MotionObjectWriteFloor)->Unit(benchmark::kMicrosecond);

} // namespace

#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "assets/AssetDatabase.h"
#include "assets/AssetTestSupport.h"
#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "project/Project.h"
#include "render/RenderContext.h"
#include "scene/SceneManager.h"
#include "scene/SceneTestSupport.h"
#include "support/TestRootBuilder.h"

namespace ScreenshotTest {

using KS::Handle;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Draws in the scene's drawing phase, as a component's processor will.
class DrawingProcessor : public KS::ComponentProcessor {
public:
    void Process() override { mDraw(); }
    ProcessPhase GetProcessPhase() const override { return kPhaseDraw; }
    int32_t GetTypeIdentifier() const override { return -1; }
    const char* GetName() const override { return "DrawingProcessor"; }

    std::function<void()> mDraw;
};

// A player root with what a scene frame and its drawing use; the asset
// database comes before the render context, which finds its built-in images in it.
class DrawingRoot {
public:
    DrawingRoot() : mBuilder(KS::AppRoot::kModePlayer)
    {
        mBuilder.Add<KS::TimeManager>();
        mBuilder.Add<KS::Device>();
        // A stage of the image's size, its origin at the bottom left: one stage unit a pixel.
        KS::Handle<KS::Project> project = mBuilder.Add<KS::Project>();
        project->mStageWidth = kWidth;
        project->mStageHeight = kHeight;
        project->mOriginLocation = KS::ViewportSettings::kOriginBottomLeft;
        project->SyncViewportToDevice();
        mBuilder.Add<KS::CameraManager>();
        mBuilder.Add<KS::InputManager>();
        mBuilder.Add<KS::EventManager>();
        mBuilder.Add<KS::JobManager, AssetTest::InlineJobManager>();
        mBuilder.AddStorage();
        mBuilder.AddAssetDatabase("");
        mBuilder.Add<KS::RenderContext>();
        mBuilder.Add<KS::SceneManager>();
    }

    int32_t Pool() const { return mBuilder.Pool(); }
    KS::RenderContext& Context() const { return *mBuilder.Root().Get<KS::RenderContext>(); }

    template <typename T>
    Handle<T> Make() const
    {
        return mBuilder.Make<T>();
    }

    // The root's current scene, empty; null when it cannot be built.
    Handle<KS::Scene> MakeCurrentScene() const
    {
        KS::AppRoot& root = mBuilder.Root();
        return SceneTest::SelectEmptyScene(
            root.Get<KS::AssetDatabase>()->GetOrCreateAsset<KS::SceneAsset>("Drawn.sne"), *root.Get<KS::SceneManager>());
    }

    // The current scene, with a processor that draws through draw every frame.
    void DrawEveryFrame(std::function<void()> draw) const
    {
        Handle<KS::Scene> scene = MakeCurrentScene();
        ASSERT_TRUE(scene.Valid());
        Handle<DrawingProcessor> processor = mBuilder.Make<DrawingProcessor>();
        processor->mDraw = std::move(draw);
        scene->RegisterProcessor(processor);
        scene->SortProcessors();
    }

    float Seconds() const { return mBuilder.Root().Get<KS::TimeManager>()->SecondsSinceStart(); }

private:
    TestRootBuilder mBuilder;
};

} // namespace ScreenshotTest

#pragma once

#include <string>

#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetTestSupport.h"
#include "core/ByteBuffer.h"
#include "components/ScreenEffects.h"
#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "project/Project.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "scene/SceneTestSupport.h"
#include "support/TestRootBuilder.h"

// A root that runs a scene the way the game shows it: a stage (1280 x 720
// unless given) with its origin at the bottom left, in a window of its size,
// so the camera starts panned to the stage centre, and a fixed frame delta.
// The render context comes after the asset database, so its built-in images exist.
class VisualSceneRoot {
public:
    // Assets load from assetFolder ("" or a folder ending in '/').
    explicit VisualSceneRoot(int32_t mode = KS::AppRoot::kModePlayer, float delta = 0.25f, int32_t width = 1280,
                             int32_t height = 720, const std::string& assetFolder = "")
        : mBuilder(mode)
    {
        mBuilder.Add<KS::TimeManager>()->SetFixedDelta(delta);
        KS::Handle<KS::Project> project = mBuilder.Add<KS::Project>();
        project->mStageWidth = width;
        project->mStageHeight = height;
        project->mOriginLocation = KS::ViewportSettings::kOriginBottomLeft;
        KS::Handle<KS::Device> device = mBuilder.Add<KS::Device>();
        device->SetViewportSettings(
            {KS::ViewportSettings::kOriginBottomLeft, KS::ViewportSettings::kMatchWindow, width, height});
        device->SetWindowSize({float(width), float(height)});
        mBuilder.Add<KS::CameraManager>();
        mBuilder.Add<KS::EventManager>();
        mBuilder.Add<KS::ScreenEffects>();
        mBuilder.Add<KS::JobManager, AssetTest::InlineJobManager>();
        mBuilder.AddStorage();
        mBuilder.AddAssetDatabase(assetFolder);
        mBuilder.Add<KS::RenderContext>();
        mBuilder.Add<KS::SceneManager>();
    }

    int32_t Pool() const { return mBuilder.Pool(); }
    template <typename T>
    T& Get() const
    {
        return *mBuilder.Root().Get<T>();
    }
    template <typename T>
    KS::Handle<T> Make() const
    {
        return mBuilder.Make<T>();
    }
    // A further manager made the root's own, as TestRootBuilder::Add does.
    template <typename Slot>
    KS::Handle<Slot> Add() const
    {
        return mBuilder.Add<Slot>();
    }

    // A new current scene without objects, built and selected as a host's
    // scene switch does; each call selects another scene file.
    KS::Handle<KS::Scene> SelectNewScene()
    {
        return SceneTest::SelectEmptyScene(NextSceneAsset(), Get<KS::SceneManager>());
    }
    // The same for a scene file's bytes; null when they build no scene.
    KS::Handle<KS::Scene> SelectSceneFile(KS::ByteBuffer bytes)
    {
        KS::Handle<KS::SceneAsset> asset = NextSceneAsset();
        asset->DecodeRawData(bytes);
        KS::SceneManager& manager = Get<KS::SceneManager>();
        manager.ConstructScene(asset);
        manager.SelectScene(asset);
        return manager.GetCurrentScene();
    }

    // A new object at a position, added to the scene.
    KS::Handle<KS::GameObject> AddObject(KS::Scene& scene, const KS::Vector2& position) const
    {
        KS::Handle<KS::GameObject> object = Make<KS::GameObject>();
        object->SetPosition(position);
        scene.AddObject(object);
        return object;
    }

private:
    KS::Handle<KS::SceneAsset> NextSceneAsset()
    {
        const std::string path = "Scene" + std::to_string(++mSceneCount) + ".sne";
        return Get<KS::AssetDatabase>().GetOrCreateAsset<KS::SceneAsset>(path.c_str());
    }

    TestRootBuilder mBuilder;
    int32_t mSceneCount = 0;
};

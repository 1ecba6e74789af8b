#pragma once

#include <cstdint>
#include <string>

#include "app/AppRoot.h"
#include "app/RegisterTypes.h"
#include "core/Handle.h"
#include "core/TimeManager.h"
#include "core/Vector2.h"
#include "editor/SelectionManager.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneTestSupport.h"

// A root of the given mode with a current scene whose processors come from
// the engine's processor table, for the tests of drawing and animating
// components. An editor root has a selection manager. Assets come from
// folder ("" for none) through a file storage.
class ComponentScene {
public:
    explicit ComponentScene(int32_t mode, const std::string& folder = "") : mRoot(mode, folder)
    {
        KS::RegisterTypes();
        // Made again now that the asset database exists, so it finds its built-in images.
        mRoot.Root().Set<KS::RenderContext>(mRoot.Make<KS::RenderContext>());
        if (mode == KS::AppRoot::kModeEditor) {
            mRoot.Root().Set<KS::SelectionManager>(mRoot.Make<KS::SelectionManager>());
        }
        mScene = SceneTest::SelectEmptyScene(mRoot.Make<KS::SceneAsset>(), mRoot.Manager());
    }

    int32_t Pool() const { return mRoot.Pool(); }
    KS::AppRoot& Root() const { return mRoot.Root(); }
    KS::Scene& Scene() const { return *mScene; }
    KS::RenderContext& Context() const { return *mRoot.Root().Get<KS::RenderContext>(); }
    KS::TimeManager& Time() const { return *mRoot.Root().Get<KS::TimeManager>(); }
    KS::SelectionManager& Selection() const { return *mRoot.Root().Get<KS::SelectionManager>(); }
    KS::AssetDatabase& Database() const { return *mRoot.Root().Get<KS::AssetDatabase>(); }
    KS::JobManager& Jobs() const { return *mRoot.Root().Get<KS::JobManager>(); }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

    // A new object at the position, with one component of T, in the scene.
    template <typename T>
    KS::Handle<KS::GameObject> AddObjectWith(KS::Vector2 position, KS::Handle<T>* component = nullptr)
    {
        KS::Handle<KS::GameObject> object = Make<KS::GameObject>();
        object->SetLocalPosition(position);
        KS::Handle<T> added = object->AddComponent<T>();
        if (component != nullptr) {
            *component = added;
        }
        mScene->AddObject(object);
        return object;
    }

    // The scene's processor serving the type.
    template <typename P>
    KS::Handle<P> Processor(int32_t type) const
    {
        const KS::Scene::ProcessorList* list = mScene->GetProcessorsForType(type);
        return list != nullptr && !list->empty() ? KS::HandleCast<P>(list->front()) : KS::Handle<P>();
    }

    // Clock 0 moves on by delta seconds.
    void Tick(float delta) const
    {
        KS::TimeManager::Clock& clock = Time().GetClock(0);
        clock.delta = delta;
        clock.time += delta;
    }

private:
    SceneTest::SceneTestRoot mRoot;
    KS::Handle<KS::Scene> mScene;
};

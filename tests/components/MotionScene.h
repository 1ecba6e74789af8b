#pragma once

#include <vector>

#include "app/AppRoot.h"
#include "app/RegisterTypes.h"
#include "components/PathComponent.h"
#include "components/VisualSceneRoot.h"
#include "core/Archive.h"
#include "core/Handle.h"
#include "core/TimeManager.h"
#include "core/Vector2.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

// A root of the given mode with a current scene played through RunFrame at a
// fixed delta of 0.25 s, for the tween, path and follower tests.
class MotionScene {
public:
    static constexpr float kDelta = 0.25f;

    explicit MotionScene(int32_t mode = KS::AppRoot::kModePlayer) : mRoot(mode, kDelta)
    {
        KS::RegisterTypes();
        mScene = mRoot.SelectNewScene();
    }

    int32_t Pool() const { return mRoot.Pool(); }
    KS::Scene& Scene() const { return *mScene; }
    KS::TimeManager& Time() const { return mRoot.Get<KS::TimeManager>(); }
    KS::Project& Project() const { return mRoot.Get<KS::Project>(); }
    VisualSceneRoot& Root() { return mRoot; }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

    KS::Handle<KS::GameObject> AddObject(const KS::Vector2& position = KS::Vector2::ZERO) const
    {
        return mRoot.AddObject(*mScene, position);
    }
    // A child of parent at a local position, unturned and unscaled in its parent's space, in the scene.
    KS::Handle<KS::GameObject> AddChild(const KS::Handle<KS::GameObject>& parent,
                                        const KS::Vector2& local = KS::Vector2::ZERO) const
    {
        KS::Handle<KS::GameObject> child = AddObject();
        child->SetParent(parent, -1);
        child->SetLocalPosition(local);
        child->SetLocalRotation(0.0f);
        child->SetLocalScale(KS::Vector2::ONE);
        return child;
    }
    // An object carrying a path through the world points, made as the editor makes them.
    KS::Handle<KS::GameObject> AddPath(const std::vector<KS::Vector2>& points,
                                       KS::Handle<KS::PathComponent>* component = nullptr) const
    {
        KS::Handle<KS::GameObject> object = AddObject();
        KS::Handle<KS::PathComponent> path = object->AddComponent<KS::PathComponent>();
        path->SetPoints(object, points);
        if (component != nullptr) {
            *component = path;
        }
        return object;
    }

    void Run(int32_t frames) const
    {
        for (int32_t i = 0; i < frames; ++i) {
            mScene->RunFrame();
        }
    }

    // Another root's scene, saved and loaded as this root's current scene, as a project switch does.
    KS::Handle<KS::Scene> Load(KS::Scene& other)
    {
        KS::Handle<KS::Archive> file = other.Serialize(false);
        mScene = file.Valid() ? mRoot.SelectSceneFile(file->Encode()) : KS::Handle<KS::Scene>();
        return mScene;
    }

private:
    VisualSceneRoot mRoot;
    KS::Handle<KS::Scene> mScene;
};

#pragma once

#include <cstdint>

#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "app/RegisterTypes.h"
#include "components/PhysicsComponent.h"
#include "components/PhysicsManager.h"
#include "components/PhysicsShapeComponent.h"
#include "components/VisualSceneRoot.h"
#include "core/TimeManager.h"
#include "data/ValueReference.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

// A running game's scene with physics, played as a host plays it: the root's
// pool is current, and each Frame() is the host's RunFrame with the fixed
// delta set (1/60 s unless changed). A player root has a physics manager, an
// editor root none. Positions are world units with y up.
class PhysicsScene {
public:
    static constexpr float kDelta = 1.0f / 60.0f;

    explicit PhysicsScene(int32_t mode = KS::AppRoot::kModePlayer) : mRoot(mode, kDelta)
    {
        KS::RegisterTypes();
        if (mode == KS::AppRoot::kModePlayer) {
            mManager = mRoot.Add<KS::PhysicsManager>();
        }
        KS::PushCurrentPool(mRoot.Pool());
        mScene = mRoot.SelectNewScene();
    }
    ~PhysicsScene() { KS::PopCurrentPool(); }
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    KS::Scene& Scene() const { return *mScene; }
    // Null in an editor root.
    const KS::Handle<KS::PhysicsManager>& Manager() const { return mManager; }
    void SetDelta(float seconds) const { mRoot.Get<KS::TimeManager>().SetFixedDelta(seconds); }
    template <typename T>
    KS::Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

    void Frame() const { ::RunFrame(); }
    void Frames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }

    // An object at a position in the scene, without components.
    KS::Handle<KS::GameObject> AddObject(const KS::Vector2& position) const
    {
        return mRoot.AddObject(*mScene, position);
    }
    // A body of that type at a position with one shape of its own, sized by hand.
    KS::Handle<KS::GameObject> AddBody(int32_t bodyType, const KS::Vector2& position, int32_t shapeKind,
                                       const KS::Vector2& size, float weight = 1.0f) const
    {
        KS::Handle<KS::GameObject> object = AddObject(position);
        object->AddComponent<KS::PhysicsComponent>()->SetBodyType(bodyType);
        AddShape(object, shapeKind, size, weight);
        return object;
    }
    // A shape on an object: size is the full size (x the diameter of a sphere).
    static KS::Handle<KS::PhysicsShapeComponent> AddShape(const KS::Handle<KS::GameObject>& object, int32_t kind,
                                                          const KS::Vector2& size, float weight = 1.0f)
    {
        using Shape = KS::PhysicsShapeComponent;
        KS::Handle<Shape> shape = object->AddComponent<Shape>();
        shape->SetShapeKind(kind);
        shape->SetSizeToBoundsFlag(false);
        shape->SetSetting(Shape::kSizeX, KS::ValueReference(double(size.x)));
        shape->SetSetting(Shape::kSizeY, KS::ValueReference(double(size.y)));
        shape->SetSetting(Shape::kRadius, KS::ValueReference(double(size.x * 0.5f)));
        shape->SetSetting(Shape::kWeight, KS::ValueReference(double(weight)));
        return shape;
    }
    static KS::Handle<KS::PhysicsComponent> Body(const KS::Handle<KS::GameObject>& object)
    {
        return object->GetComponent<KS::PhysicsComponent>();
    }

private:
    VisualSceneRoot mRoot;
    KS::Handle<KS::PhysicsManager> mManager;
    KS::Handle<KS::Scene> mScene;
};

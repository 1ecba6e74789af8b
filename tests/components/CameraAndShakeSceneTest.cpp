#include <gtest/gtest.h>

#include <cmath>

#include "components/CameraComponent.h"
#include "components/ScreenShakeComponent.h"
#include "components/VisualSceneRoot.h"
#include "core/Archive.h"
#include "data/ValueReference.h"

namespace {

using KS::CameraComponent;
using KS::CameraManager;
using KS::GameObject;
using KS::Handle;
using KS::Scene;
using KS::ScreenShakeComponent;
using KS::ValueReference;

// A scene holding a slowly panning camera and a delayed shake, saved and
// loaded into a running game: the components come back through their
// registered types, the camera pans at its limit and the shake starts by itself.
TEST(CameraAndShakeSceneTest, ASavedCameraAndShakeMoveTheViewOfAGameThatLoadsThem)
{
    VisualSceneRoot author;
    Handle<Scene> scene = author.SelectNewScene();
    ASSERT_TRUE(scene.Valid());

    Handle<GameObject> cameraObject = author.Make<GameObject>();
    cameraObject->GetName()->Set("Camera");
    cameraObject->SetPosition({800.0f, 360.0f});
    Handle<CameraComponent> camera = cameraObject->AddComponent<CameraComponent>();
    camera->SetCameraSpeed(ValueReference(20.0), ValueReference(20.0));
    scene->AddObject(cameraObject);

    Handle<GameObject> shakeObject = author.Make<GameObject>();
    shakeObject->GetName()->Set("Shake");
    Handle<ScreenShakeComponent> shake = shakeObject->AddComponent<ScreenShakeComponent>();
    shake->SetCameraShake(ValueReference(4.0), ValueReference(6.0), ValueReference(25.0), ValueReference(1.0),
                          ValueReference(3.0), ValueReference(31.0), ValueReference(1.0));
    scene->AddObject(shakeObject);

    Handle<KS::Archive> file = scene->Serialize(false);
    ASSERT_TRUE(file.Valid());
    VisualSceneRoot game;
    Handle<Scene> loaded = game.SelectSceneFile(file->Encode());
    ASSERT_TRUE(loaded.Valid());
    ASSERT_EQ(loaded->GetObjectCount(), 2);
    CameraManager& view = game.Get<CameraManager>();

    // 20 units per second from the stage centre toward x = 800, in 0.25 s frames.
    for (int frame = 1; frame <= 8; ++frame) {
        SCOPED_TRACE(frame);
        loaded->RunFrame();
        const float elapsed = float(frame) * 0.25f;
        EXPECT_FLOAT_EQ(view.GetPan().x, 640.0f + 5.0f * float(frame));
        EXPECT_FLOAT_EQ(view.GetPan().y, 360.0f);
        const float wave = elapsed > 1.0f ? elapsed - 1.0f : 0.0f;
        EXPECT_NEAR(view.GetShakeOffset().x, elapsed > 1.0f ? std::sin(wave * 25.0f) * 6.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(view.GetShakeOffset().y, elapsed > 1.0f ? std::sin(wave * 31.0f) * 3.0f : 0.0f, 1e-5f);
    }
}

} // namespace

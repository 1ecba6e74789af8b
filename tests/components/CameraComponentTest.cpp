/*
 * Checks that a camera component steers the view held by the CameraManager: as the scene runs a
 * frame, the enabled camera sets the zoom and brings the pan to its object, at once or by a
 * limited step. The first tests put cameras on objects in the fixture's scene, run frames and read
 * the pan and zoom from the manager, which keeps them between frames. The later ones use a
 * component outside the scene to check its stored form, its defaults for missing entries and its
 * inspector cells. The frame length is fixed when the fixture is built, and the expected steps
 * follow from it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "components/CameraComponent.h"
#include "components/VisualSceneRoot.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"

namespace {

using KS::Archive;
using KS::CameraComponent;
using KS::CameraManager;
using KS::GameObject;
using KS::Handle;
using KS::Scene;
using KS::ValueReference;
using KS::Vector2;

// Where the pan stands before a camera has moved it; the expected pans below are worked out from
// this point.
const Vector2 kStageCenter{640.0f, 360.0f};

// Both axes use EXPECT, so a wrong x does not hide a wrong y. A failure is reported at these
// lines, and the caller's SCOPED_TRACE, where there is one, tells which case it came from.
void ExpectVector(const Vector2& actual, const Vector2& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

class CameraTest : public ::testing::Test {
protected:
    // The delta is the length of a frame in seconds. It goes to the root at construction, so a
    // fixture that needs another length has to pass it up through its own constructor.
    explicit CameraTest(float delta = 0.25f) : mRoot(KS::AppRoot::kModePlayer, delta) {}

    void SetUp() override
    {
        mScene = mRoot.SelectNewScene();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // mScene without checking it again.
        ASSERT_TRUE(mScene.Valid());
    }

    // An object at position carrying a camera.
    Handle<CameraComponent> AddCamera(const Vector2& position, Handle<GameObject>* objectOut = nullptr)
    {
        Handle<GameObject> object = mRoot.Make<GameObject>();
        object->SetPosition(position);
        Handle<CameraComponent> camera = object->AddComponent<CameraComponent>();
        mScene->AddObject(object);
        // The object is handed back only on request, for tests that later move, disable, reparent
        // or remove it.
        if (objectOut != nullptr) {
            *objectOut = object;
        }
        return camera;
    }

    CameraManager& Camera() const { return mRoot.Get<CameraManager>(); }

    Handle<CameraComponent> MakeComponent() const
    {
        // The component is attached to no object and is in no scene, which is enough for the
        // storage and inspector tests, as they run no frames. The cast is unchecked and relies on
        // this Factory making a CameraComponent.
        return Handle<CameraComponent>(static_cast<CameraComponent*>(CameraComponent::Factory(mRoot.Pool())));
    }

    // Declared before mScene so that the scene handle is released before the root is destroyed.
    VisualSceneRoot mRoot;
    Handle<Scene> mScene;
};

// A camera that follows at half-second frames, so speeds give round steps.
class SpeedLimitedCameraTest : public CameraTest {
protected:
    SpeedLimitedCameraTest() : CameraTest(0.5f) {}
};

TEST_F(CameraTest, ANewCameraOnlyZoomsUntilItsLimitIsTurnedOff)
{
    Handle<GameObject> object;
    Handle<CameraComponent> camera = AddCamera({300.0f, 200.0f}, &object);
    EXPECT_FLOAT_EQ(camera->GetZoomAmount(), 1.0f);
    EXPECT_TRUE(camera->GetLimitCameraSpeed());
    ExpectVector(camera->GetCameraSpeed(), Vector2::ZERO);

    camera->SetZoomLevel(ValueReference(2.0));
    // The limit is on and the speed is zero, so the allowed step is 0 and the pan stays at the
    // centre although the object is at (300, 200). The zoom has no such limit and is 2 from the
    // first frame.
    for (int frame = 0; frame < 3; ++frame) {
        mScene->RunFrame();
        ExpectVector(Camera().GetPan(), kStageCenter);
        EXPECT_FLOAT_EQ(Camera().GetZoom(), 2.0f);
    }

    // Without the limit the pan jumps to the object every frame, wherever it goes.
    camera->SetLimitCameraSpeed(false);
    mScene->RunFrame();
    ExpectVector(Camera().GetPan(), {300.0f, 200.0f});
    // A negative x and a far y are taken as they are: the pan is not held to a range.
    object->SetPosition({-50.0f, 900.0f});
    mScene->RunFrame();
    ExpectVector(Camera().GetPan(), {-50.0f, 900.0f});
}

// Each axis moves by at most speed x delta per frame and stops on the target.
TEST_F(SpeedLimitedCameraTest, ThePanApproachesItsObjectAtTheSpeedLimitWithoutOvershooting)
{
    struct Case {
        const char* name;
        Vector2 speed;
        Vector2 target;  // the object; the pan starts at the stage centre (640, 360)
        std::vector<Vector2> pans;  // after each frame of 0.5 s
    };
    // A step is the size of the speed times 0.5 s. With 80 to go at speed 100 the first step is
    // 50, from 640 to 690, and the second is cut to the remaining 30, ending at 720. In "axes
    // apart" x moves by 5 and needs four frames for its 20 units, while y moves by 50 and is done
    // after two; neither axis waits for the other or slows it.
    const Case cases[] = {
        {"30 to go at 100 per second", {100.0f, 0.0f}, {670.0f, 360.0f}, {{670.0f, 360.0f}, {670.0f, 360.0f}}},
        {"80 to go at 100 per second", {100.0f, 0.0f}, {720.0f, 360.0f}, {{690.0f, 360.0f}, {720.0f, 360.0f}}},
        {"from above and to the left", {40.0f, 60.0f}, {600.0f, 300.0f},
         {{620.0f, 330.0f}, {600.0f, 300.0f}, {600.0f, 300.0f}}},
        {"axes apart", {10.0f, 100.0f}, {660.0f, 460.0f},
         {{645.0f, 410.0f}, {650.0f, 460.0f}, {655.0f, 460.0f}, {660.0f, 460.0f}}},
        {"speed 0 never moves", {0.0f, 0.0f}, {0.0f, 0.0f}, {kStageCenter, kStageCenter}},
        {"a negative speed moves by its size", {-100.0f, 0.0f}, {590.0f, 360.0f},
         {{590.0f, 360.0f}, {590.0f, 360.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pan belongs to the manager and outlasts each case, so it is put back to the start
        // that the expected values assume.
        Camera().SetPan(kStageCenter);
        Handle<GameObject> object;
        Handle<CameraComponent> camera = AddCamera(c.target, &object);
        camera->SetCameraSpeed(ValueReference(double(c.speed.x)), ValueReference(double(c.speed.y)));
        // Several lists repeat the target at the end; that further frame shows that the pan stays
        // there once it has arrived.
        for (const Vector2& pan : c.pans) {
            mScene->RunFrame();
            ExpectVector(Camera().GetPan(), pan);
        }
        // Taken out so that this case's camera does not go on steering the view in the next one.
        mScene->RemoveObject(object);
        mScene->RunFrame();
    }
}

TEST_F(SpeedLimitedCameraTest, AStoppedClockOnTheObjectOrAnAncestorFreezesTheCamera)
{
    constexpr uint64_t kClock = 77;
    KS::TimeManager& time = mRoot.Get<KS::TimeManager>();
    time.RegisterClock(kClock);
    time.SetTimeScale(kClock, 0.0f);
    Handle<GameObject> parent = mRoot.AddObject(*mScene, Vector2::ZERO);
    parent->SetClockIdentifier(kClock);
    Handle<GameObject> object;
    Handle<CameraComponent> camera = AddCamera({740.0f, 360.0f}, &object);
    ASSERT_TRUE(mScene->ChangeParent(object, parent, 0));
    // On an unscaled clock this speed would move the pan by 50 in each frame. The object has been
    // given no clock of its own yet, so a pan still at the centre after two frames shows that the
    // parent's scale of 0 reaches it.
    camera->SetCameraSpeed(ValueReference(100.0), ValueReference(0.0));

    mScene->RunFrame();
    mScene->RunFrame();
    ExpectVector(Camera().GetPan(), kStageCenter);

    // Half speed: 25 units per half-second frame.
    time.SetTimeScale(kClock, 0.5f);
    // The step is 100 x 0.5 s x 0.5 = 25, which takes x from 640 to 665.
    mScene->RunFrame();
    ExpectVector(Camera().GetPan(), {665.0f, 360.0f});
    // The object's own clock wins over its parent's.
    object->SetClockIdentifier(kClock + 1);
    time.RegisterClock(kClock + 1);
    time.SetTimeScale(kClock + 1, 0.0f);
    // The parent's clock still runs at half speed and would bring x to 690. It stays at 665
    // because the object's own stopped clock is the one used.
    mScene->RunFrame();
    ExpectVector(Camera().GetPan(), {665.0f, 360.0f});
}

TEST_F(CameraTest, TheEnabledCameraRegisteredLastWins)
{
    Handle<CameraComponent> first = AddCamera({100.0f, 100.0f});
    Handle<GameObject> secondObject;
    Handle<CameraComponent> second = AddCamera({200.0f, 200.0f}, &secondObject);
    // With both limits off the pan jumps to the winner in a single frame, so it shows at once
    // which camera acted. The zooms differ as well, to show that pan and zoom come from the same
    // camera.
    first->SetLimitCameraSpeed(false);
    first->SetZoomLevel(ValueReference(3.0));
    second->SetLimitCameraSpeed(false);
    second->SetZoomLevel(ValueReference(0.5));

    mScene->RunFrame();
    ExpectVector(Camera().GetPan(), {200.0f, 200.0f});
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 0.5f);

    // Disabling the object is enough to hand the view back to the first camera; its component
    // needs no change.
    secondObject->SetEnabledFlag(false);
    mScene->RunFrame();
    ExpectVector(Camera().GetPan(), {100.0f, 100.0f});
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 3.0f);

    // With no enabled camera the view stays where it is.
    mScene->RemoveObject(mScene->GetObject(0));
    mScene->RunFrame();
    ExpectVector(Camera().GetPan(), {100.0f, 100.0f});
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 3.0f);
}

// A zoom bound to a variable follows it; one that reads 0 (the variable has
// gone) leaves the zoom as it was.
TEST_F(CameraTest, AZoomBoundToAVariableFollowsItAndZeroLeavesTheZoomAlone)
{
    KS::VariableDatabase& globals = *mRoot.Get<KS::Project>().mVariables;
    const uint64_t id = globals.Create("cameraZoom", 1.5);
    ValueReference zoom;
    zoom.LinkToVariable(id, Handle<KS::GameObjectReference>());
    Handle<CameraComponent> camera = AddCamera(kStageCenter);
    camera->SetZoomLevel(zoom);

    mScene->RunFrame();
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 1.5f);
    // Only the variable changes here. The camera is not given its zoom again, so the new value has
    // to come through the link when the next frame runs.
    globals.UpdateValue(id, 4.0);
    mScene->RunFrame();
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 4.0f);
    globals.Remove(id);
    mScene->RunFrame();
    // The component reports what its reference reads now, which is 0, while the manager still
    // holds the 4 from the last frame that had a usable value.
    EXPECT_FLOAT_EQ(camera->GetZoomAmount(), 0.0f);
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 4.0f);
}

TEST_F(CameraTest, TheFieldsAreStoredAsChildrenInTheirOrderAndReadBack)
{
    Handle<CameraComponent> camera = MakeComponent();
    camera->SetZoomLevel(ValueReference(2.5));
    camera->SetCameraSpeed(ValueReference(30.0), ValueReference(-4.0));
    camera->SetLimitCameraSpeed(false);

    Handle<Archive> archive = mRoot.Make<Archive>();
    const int32_t entry = camera->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->GetLength(entry), 1u);
    EXPECT_EQ(*static_cast<const uint8_t*>(archive->Get(entry)), 0);
    // This order is part of the stored form and differs from the inspector's, where CZLS comes
    // second.
    const int32_t tags[] = {'CZML', 'CAMX', 'CAMY', 'CZLS'};
    // Each of the three values takes 16 bytes, an 8-byte variable id and an 8-byte double; the
    // limit flag takes one.
    const size_t sizes[] = {16, 16, 16, 1};
    ASSERT_EQ(archive->GetChildCount(entry), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(archive->GetChildType(entry, i), tags[i]);
        EXPECT_EQ(archive->GetLength(archive->GetChildID(entry, i)), sizes[i]);
    }
    // A constant's info: variable id 0, then the double's bits.
    const uint8_t* zoom = KS::GetArchivePayload(*archive, archive->GetChildID(entry, 0), 16);
    EXPECT_EQ(KS::LoadLittleEndian64(zoom), 0u);
    // Loading the bytes as little endian keeps the check independent of the host's byte order, and
    // 2.5 has an exact double form, so plain equality is enough.
    EXPECT_EQ(std::bit_cast<double>(KS::LoadLittleEndian64(zoom + 8)), 2.5);

    Handle<CameraComponent> copy = MakeComponent();
    // The copy starts with zoom 1, speed 0 and the limit on. The stored values differ from all of
    // these, so a field that was not read would show.
    copy->Deserialize(archive, entry);
    EXPECT_FLOAT_EQ(copy->GetZoomAmount(), 2.5f);
    ExpectVector(copy->GetCameraSpeed(), {30.0f, -4.0f});
    EXPECT_FALSE(copy->GetLimitCameraSpeed());
}

// Files read only as far as they go: without a zoom entry nothing is read.
TEST_F(CameraTest, MissingEntriesGiveTheirDefaults)
{
    struct Case {
        const char* name;
        bool zoom, speedX, limit;  // which children the entry has
        float expectedZoom;
        float expectedSpeedX;
        bool expectedLimit;
    };
    // A missing zoom ends the read, so the second row keeps its defaults although a speed of 50
    // and a flag are present. A missing speed does not: in the third row it becomes 0 and the flag
    // after it is still read as false.
    const Case cases[] = {
        {"all", true, true, true, 2.0f, 50.0f, false},
        {"no zoom: nothing is read", false, true, true, 1.0f, 0.0f, true},
        {"no speed", true, false, true, 2.0f, 0.0f, false},
        {"no limit flag", true, true, false, 2.0f, 50.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<Archive> archive = mRoot.Make<Archive>();
        // The entry is put together by hand because Serialize writes all four children and could
        // not leave one out.
        const int32_t entry = archive->AddMarker('CNIM', -1);
        uint8_t info[16];
        if (c.zoom) {
            ValueReference(2.0).SerializeToInfo().Store(info);
            archive->Add('CZML', entry, info, sizeof(info), true);
        }
        if (c.speedX) {
            ValueReference(50.0).SerializeToInfo().Store(info);
            archive->Add('CAMX', entry, info, sizeof(info), true);
        }
        if (c.limit) {
            const uint8_t off = 0;
            archive->Add('CZLS', entry, &off, 1, true);
        }
        // A fresh component shows the Init defaults kept; once the zoom is
        // read, changed values show the defaults of the missing children.
        Handle<CameraComponent> camera = MakeComponent();
        if (c.zoom) {
            camera->SetCameraSpeed(ValueReference(9.0), ValueReference(9.0));
            camera->SetLimitCameraSpeed(false);
        }
        camera->Deserialize(archive, entry);
        EXPECT_FLOAT_EQ(camera->GetZoomAmount(), c.expectedZoom);
        EXPECT_FLOAT_EQ(camera->GetCameraSpeed().x, c.expectedSpeedX);
        // No row stores a CAMY child. Where the zoom is read, the 9 set above must therefore fall
        // back to 0.
        EXPECT_FLOAT_EQ(camera->GetCameraSpeed().y, 0.0f);
        EXPECT_EQ(camera->GetLimitCameraSpeed(), c.expectedLimit);
    }
}

TEST_F(CameraTest, TheInspectorCellsShowTheSpeedsOnlyWithTheLimitAndWriteBack)
{
    Handle<CameraComponent> camera = MakeComponent();
    const KS::StructDescription* description = camera->Describe();
    ASSERT_EQ(description->fieldCount, 4);
    EXPECT_STREQ(description->name, "Camera");
    const uint32_t ids[] = {'CZML', 'CZLS', 'CAMX', 'CAMY'};
    const char* labels[] = {"Zoom level", "Limit camera speed", "Camera speed X", "Camera speed Y"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(description->fields[i].id, ids[i]);
        EXPECT_STREQ(description->fields[i].label, labels[i]);
    }

    KS::FieldInstance* cells = camera->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    EXPECT_FLOAT_EQ(cells[0].value.floatValue, 1.0f);
    EXPECT_EQ(cells[1].value.boolValue, 1);
    EXPECT_FALSE(KS::IsFieldHidden(description->fields[2], cells[2]));
    // The flag is changed in its cell alone, with no UpdateInfo call, and the two speed fields are
    // hidden at once: visibility follows the cells as they are being edited.
    cells[1].value.boolValue = 0;
    EXPECT_TRUE(KS::IsFieldHidden(description->fields[2], cells[2]));
    EXPECT_TRUE(KS::IsFieldHidden(description->fields[3], cells[3]));
    EXPECT_FALSE(KS::IsFieldHidden(description->fields[0], cells[0]));

    cells[0].value.floatValue = 0.75f;
    cells[2].value.floatValue = 12.0f;
    cells[3].value.floatValue = 34.0f;
    camera->UpdateInfo(cells);
    EXPECT_FLOAT_EQ(camera->GetZoomAmount(), 0.75f);
    ExpectVector(camera->GetCameraSpeed(), {12.0f, 34.0f});
    EXPECT_FALSE(camera->GetLimitCameraSpeed());

    // Cells of another layout change nothing.
    KS::FieldInstance* copy = camera->GetInfo(true);
    copy[0].value.floatValue = 9.0f;
    // Swapping the ids of the two speed cells is enough to break the match with the description.
    // The whole update is then dropped, so the 9 in the correctly placed zoom cell is not taken
    // either and the zoom stays at 0.75.
    std::swap(copy[2].id, copy[3].id);
    camera->UpdateInfo(copy);
    EXPECT_FLOAT_EQ(camera->GetZoomAmount(), 0.75f);
    // The cells from GetInfo(true) are the caller's to destroy, and this needs the description
    // they were made from.
    KS::DestroyFields(copy, description);
}

} // namespace

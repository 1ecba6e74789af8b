/*
 * Checks that a spline point takes its position from a game object it names by a 64-bit
 * identifier, and that this identifier survives saving and loading. The fixture builds a player
 * root with a current scene holding a parent and child, and most tests anchor a point to the
 * child. Reads and writes through the point are then compared with the object's own coordinates.
 * The archive tests pass index 0 as the parent entry, so they rely on the helper that builds the
 * archive putting its entry there first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneAsset.h"
#include "scene/SceneTestSupport.h"
#include "scene/SplinePoint.h"

using namespace SceneTest;

namespace {

using KS::SplinePoint;
using KS::Vector2;

constexpr int32_t kPointEntry = 'SPVI';

// Compares with gtest's float tolerance of 4 ULPs, not exact equality. A failure is reported at
// these lines, not at the caller's.
void ExpectAt(const Vector2& actual, float x, float y)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

// A player root whose scene manager has an empty scene current, with a
// parent at (10, 10) and its child at world (30, 40) in it.
class SplinePointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Handle<KS::Archive> archive = mRoot.Make<Scene>()->Serialize(false);
        KS::ByteBuffer bytes = archive->Encode();
        // A fatal failure here or below makes gtest skip the test body, so the tests can use the
        // handles without checking them again.
        ASSERT_FALSE(bytes.Empty());
        mAsset = mRoot.Make<KS::SceneAsset>();
        mAsset->DecodeRawData(bytes);
        ASSERT_EQ(bytes.Data(), nullptr);  // the asset adopted the bytes
        mAsset->ConstructScene();
        mRoot.Manager().SelectScene(mAsset);
        mScene = mRoot.Manager().GetCurrentScene();
        ASSERT_TRUE(mScene.Valid());

        mParent = mRoot.AddObject(*mScene);
        mParent->SetLocalPosition({10.0f, 10.0f});
        mObject = mRoot.AddObject(*mScene);
        mObject->SetParent(mParent, -1);
        // This is a world position, set once the parent is in place: (30, 40) less the parent's
        // (10, 10) leaves local (20, 30), which later tests expect.
        mObject->SetPosition({30.0f, 40.0f});
    }

    Handle<SplinePoint> NewPoint() const { return mRoot.Make<SplinePoint>(); }

    // An archive with one 'SPVI' entry at index 0, holding an 'SPGO' child of
    // the given bytes unless they are null.
    Handle<KS::Archive> PointArchive(const uint8_t* payload, size_t length) const
    {
        Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
        const uint8_t zero = 0;
        // Uses EXPECT because gtest's ASSERT macros need a function returning void.
        EXPECT_EQ(archive->Add(kPointEntry, -1, &zero, 1, true), 0);
        // A null payload adds no child at all, while a non-null one of length 0 adds an empty
        // child; the loading test covers both.
        if (payload != nullptr) {
            EXPECT_GE(archive->Add(SplinePoint::kAnchorEntry, 0, payload, length, true), 0);
        }
        return archive;
    }

    // Declared first so that it is destroyed last, after the handles below have let go.
    SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    Handle<KS::SceneAsset> mAsset;
    Handle<Scene> mScene;
    Handle<GameObject> mParent;
    Handle<GameObject> mObject;
};

TEST_F(SplinePointTest, ANewPointNamesNoObjectAndSitsAtTheOrigin)
{
    Handle<SplinePoint> point = NewPoint();
    ASSERT_TRUE(point->GetAnchor().Valid());
    EXPECT_EQ(point->GetAnchor()->GetValue(), 0u);
    ExpectAt(point->GetPosition(), 0.0f, 0.0f);
    ExpectAt(point->GetLocalPosition(), 0.0f, 0.0f);
}

TEST_F(SplinePointTest, PositionsGoThroughTheAnchoredObject)
{
    Handle<SplinePoint> point = NewPoint();
    point->SetPositionGameObject(mObject->GetIdentifier());
    ExpectAt(point->GetPosition(), 30.0f, 40.0f);
    ExpectAt(point->GetLocalPosition(), 20.0f, 30.0f);

    // World (0, 0) under a parent at (10, 10) becomes local (-10, -10).
    point->SetPosition({0.0f, 0.0f});
    ExpectAt(mObject->GetLocalPosition(), -10.0f, -10.0f);
    ExpectAt(point->GetPosition(), 0.0f, 0.0f);

    // The reverse direction: local (5, 6) plus the parent's (10, 10) reads back as world (15, 16).
    point->SetLocalPosition({5.0f, 6.0f});
    ExpectAt(mObject->GetLocalPosition(), 5.0f, 6.0f);
    ExpectAt(point->GetPosition(), 15.0f, 16.0f);
}

TEST_F(SplinePointTest, AnObjectOutsideTheCurrentSceneIsNeitherReadNorMoved)
{
    // Made without being added to the scene, so its identifier is real but the current scene
    // doesn't hold it.
    Handle<GameObject> outside = mRoot.Make<GameObject>();
    outside->SetLocalPosition({7.0f, 8.0f});
    Handle<SplinePoint> point = NewPoint();
    point->SetPositionGameObject(outside->GetIdentifier());
    ExpectAt(point->GetPosition(), 0.0f, 0.0f);
    point->SetPosition({1.0f, 2.0f});
    point->SetLocalPosition({3.0f, 4.0f});
    ExpectAt(outside->GetLocalPosition(), 7.0f, 8.0f);

    // Nor when the scene manager has no current scene at all.
    point->SetPositionGameObject(mObject->GetIdentifier());
    mRoot.Manager().SelectScene(Handle<KS::SceneAsset>());
    ExpectAt(point->GetPosition(), 0.0f, 0.0f);
    point->SetPosition({1.0f, 2.0f});
    ExpectAt(mObject->GetLocalPosition(), 20.0f, 30.0f);
}

TEST_F(SplinePointTest, ARoundTripKeepsTheObjectWithOrWithoutExport)
{
    for (bool exportFlag : {false, true}) {
        Handle<SplinePoint> saved = NewPoint();
        saved->SetPositionGameObject(mObject->GetIdentifier());
        // Starts with no anchor child, so the one found below can only come from Serialize.
        Handle<KS::Archive> archive = PointArchive(nullptr, 0);
        saved->Serialize(archive, 0, exportFlag);
        const int32_t entry = archive->FindChildIDByType(SplinePoint::kAnchorEntry, 0);
        ASSERT_GE(entry, 0);
        // Eight bytes hold one 64-bit identifier.
        EXPECT_EQ(archive->GetLength(entry), 8u);

        Handle<SplinePoint> loaded = NewPoint();
        loaded->Deserialize(archive, 0);
        EXPECT_EQ(loaded->GetAnchor()->GetValue(), mObject->GetIdentifier()) << exportFlag;
        ExpectAt(loaded->GetPosition(), 30.0f, 40.0f);
    }
}

TEST_F(SplinePointTest, ALoadedPointFollowsItsObjectToTheCopy)
{
    Handle<SplinePoint> saved = NewPoint();
    saved->SetPositionGameObject(mObject->GetIdentifier());
    Handle<KS::Archive> archive = PointArchive(nullptr, 0);
    saved->Serialize(archive, 0, false);

    // Unarchiving a copy: the point is made under a monitor and its object gets a new identifier.
    mRoot.Manager().PushNewReferenceMonitor();
    Handle<KS::ReferenceMonitor> monitor = mRoot.Manager().GetReferenceMonitor();
    Handle<SplinePoint> loaded = NewPoint();
    // Held to show that loading fills the existing reference object instead of replacing it.
    const Handle<KS::GameObjectReference> anchor = loaded->GetAnchor();
    loaded->Deserialize(archive, 0);
    EXPECT_TRUE(loaded->GetAnchor().Equal(anchor));
    Handle<GameObject> copy = mRoot.AddObject(*mScene);
    copy->SetLocalPosition({-5.0f, 2.0f});
    // Takes the old identifier, then the new one; the change must be reported before references
    // are brought up to date.
    monitor->IdentifierChanged(mObject->GetIdentifier(), copy->GetIdentifier());
    monitor->BringReferencesUpToDate();
    mRoot.Manager().PopReferenceMonitor(false);

    EXPECT_EQ(loaded->GetAnchor()->GetValue(), copy->GetIdentifier());
    // The original is still in the scene at (30, 40), so reading (-5, 2) proves the point moved to
    // the copy.
    ExpectAt(loaded->GetPosition(), -5.0f, 2.0f);
}

TEST_F(SplinePointTest, AMissingOrShortEntryNamesNoObject)
{
    // The identifier fills the first 8 bytes and the last 4 stay zero, giving the 12-byte case
    // trailing data that must not alter the value.
    uint8_t bytes[12] = {};
    KS::StoreLittleEndian64(bytes, 0x1122334455667788u);
    struct Case {
        const uint8_t* payload;
        size_t length;
        uint64_t expected;
    };
    // Fewer than 8 bytes must give 0, not a partial value: the first 4 little-endian bytes alone
    // would read as 0x55667788.
    const Case cases[] = {
        {nullptr, 0, 0},
        {bytes, 0, 0},
        {bytes, 4, 0},
        {bytes, 7, 0},
        {bytes, 8, 0x1122334455667788u},
        {bytes, 12, 0x1122334455667788u},
    };
    for (const Case& c : cases) {
        Handle<SplinePoint> point = NewPoint();
        // Anchored beforehand so that an expected 0 shows loading clears the old identifier, not
        // merely that a new point starts at 0.
        point->SetPositionGameObject(mObject->GetIdentifier());
        point->Deserialize(PointArchive(c.payload, c.length), 0);
        EXPECT_EQ(point->GetAnchor()->GetValue(), c.expected) << c.length;
    }
}

} // namespace

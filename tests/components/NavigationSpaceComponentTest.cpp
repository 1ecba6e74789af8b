/*
 * Checks how a navigation space turns the bounds of its region objects into a grid, when it
 * rebuilds that grid, and how its region list travels through archives and editor cells. The
 * fixture puts the space and its regions into one scene; a test then changes a region or the gap,
 * moves the clock to the next frame and calls Refresh. The version number is the main probe: it
 * goes up with a build and stays put while the inputs are unchanged.
 */
#include "components/NavigationSpaceComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ComponentScene.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"

using KS::Handle;
using KS::NavigationSpaceComponent;
using KS::Region;
using KS::Vector2;

namespace {

Region Square(float side)
{
    return Region{{{0, 0}, {side, 0}, {side, side}, {0, side}}};
}

// A played scene with a space object and walkable region objects.
class NavigationSpaceTest : public ::testing::Test {
protected:
    NavigationSpaceTest() : mScene(KS::AppRoot::kModePlayer)
    {
        mSpaceObject = mScene.AddObjectWith<NavigationSpaceComponent>({0, 0}, &mSpace);
        // Above the special reference values.
        mSpaceObject->SetIdentifier(1000);
    }

    Handle<KS::GameObject> AddRegionObject(uint64_t identifier, Vector2 position, float side)
    {
        Handle<KS::GameObject> object = mScene.Make<KS::GameObject>();
        // The identifier joins the two halves: the scene object carries it and the space's list
        // stores it, so regions within one test need different identifiers.
        object->SetIdentifier(identifier);
        object->SetLocalPosition(position);
        object->SetBounds(Square(side));
        mScene.Scene().AddObject(object);
        mSpace->AddRegion(identifier);
        return object;
    }

    // Regions are read once a frame, so a Refresh without this step would not notice a region that
    // has moved since the last one.
    void NextFrame() { mScene.Time().NextFrame(); }
    void Refresh() { mSpace->Refresh(mSpaceObject); }
    // The version after a refresh in the next frame.
    int32_t RefreshNextFrame()
    {
        NextFrame();
        Refresh();
        return mSpace->GetVersion();
    }

    ComponentScene mScene;
    Handle<KS::GameObject> mSpaceObject;
    Handle<NavigationSpaceComponent> mSpace;
};

} // namespace

// The first refresh counts as a build even with no regions, which gives version 1; the second
// finds nothing changed and leaves it there.
TEST_F(NavigationSpaceTest, AnEmptySpaceBuildsOnceAndFindsNoPath)
{
    Refresh();
    EXPECT_EQ(mSpace->GetVersion(), 1);
    EXPECT_EQ(mSpace->GetGrid().GetWidth(), 0);
    EXPECT_EQ(RefreshNextFrame(), 1);
    std::vector<Vector2> path;
    EXPECT_FALSE(mSpace->FindPath({0, 0}, {10, 10}, 0.0f, false, path));
}

TEST_F(NavigationSpaceTest, TheGapSetsTheCellSizeAndChangesRebuild)
{
    AddRegionObject(1001, {0, 0}, 100);
    Refresh();
    EXPECT_EQ(mSpace->GetVersion(), 1);
    EXPECT_FLOAT_EQ(mSpace->GetGrid().GetCellSize(), 13.2f);
    // With the default gap of 20 a cell is 0.66 times the gap, or 13.2. A side of 100 needs 100 /
    // 13.2 = 7.6, so 8 cells, and one more cell of margin on either side makes 10.
    EXPECT_EQ(mSpace->GetGrid().GetWidth(), 10);
    mSpace->SetMinimumGap(KS::ValueReference(10.0));
    EXPECT_EQ(RefreshNextFrame(), 2);
    EXPECT_FLOAT_EQ(mSpace->GetGrid().GetCellSize(), 6.6f);
    // A gap of 0 leaves nothing to build, and is remembered as such.
    mSpace->SetMinimumGap(KS::ValueReference(0.0));
    // Going to a gap of 0 is itself a change, so the version rises once to 3 while the grid
    // becomes empty. The next frame must not count it again.
    EXPECT_EQ(RefreshNextFrame(), 3);
    EXPECT_EQ(mSpace->GetGrid().GetWidth(), 0);
    EXPECT_EQ(RefreshNextFrame(), 3);
    // So is a gap that is not a number, which would never compare equal.
    mSpace->SetMinimumGap(KS::ValueReference(std::nan("")));
    // Still 3: the NaN gap is treated like the 0 before it. A plain comparison would see a new
    // value in every frame and rebuild each time.
    EXPECT_EQ(RefreshNextFrame(), 3);
    mSpace->SetMinimumGap(KS::ValueReference(20.0));
    EXPECT_EQ(RefreshNextFrame(), 4);
}

TEST_F(NavigationSpaceTest, RegionsAreGatheredOnceAFrame)
{
    Handle<KS::GameObject> region = AddRegionObject(1001, {0, 0}, 100);
    Refresh();
    // The move happens after this frame's gathering, so the second Refresh keeps the old grid,
    // whose origin lies one cell (13.2) left of the region's edge at 0. The next frame picks the
    // move up and the origin becomes 50 - 13.2 = 36.8.
    region->SetLocalPosition({50, 0});
    Refresh();
    EXPECT_EQ(mSpace->GetVersion(), 1);
    EXPECT_FLOAT_EQ(mSpace->GetGrid().GetOrigin().x, -13.2f);
    EXPECT_EQ(RefreshNextFrame(), 2);
    EXPECT_FLOAT_EQ(mSpace->GetGrid().GetOrigin().x, 50.0f - 13.2f);
}

// NaN differs from itself, so comparing gathered positions with a plain equality would report a
// change in every frame. The version has to stay at 1 until the region gets a real position.
TEST_F(NavigationSpaceTest, ARegionAtANaNPositionBuildsOnce)
{
    Handle<KS::GameObject> region = AddRegionObject(1001, {std::nanf(""), 0}, 100);
    Refresh();
    EXPECT_EQ(mSpace->GetVersion(), 1);
    EXPECT_EQ(RefreshNextFrame(), 1);
    region->SetLocalPosition({0, 0});
    EXPECT_EQ(RefreshNextFrame(), 2);
    EXPECT_EQ(mSpace->GetGrid().GetWidth(), 10);
}

TEST_F(NavigationSpaceTest, DisabledRegionsAreNotWalkable)
{
    AddRegionObject(1001, {0, 0}, 100);
    Handle<KS::GameObject> island = AddRegionObject(1002, {300, 0}, 100);
    std::vector<Vector2> path;
    Refresh();
    // The regions span x 0 to 100 and 300 to 400, so no walkable ground joins them. FindPath still
    // succeeds, but the path ends somewhere other than the requested goal.
    ASSERT_TRUE(mSpace->FindPath({50, 50}, {350, 50}, 0.0f, false, path));
    EXPECT_NE(path.back(), (Vector2{350, 50}));

    island->SetEnabledFlag(false);
    EXPECT_EQ(RefreshNextFrame(), 2);
    // Back to the width of one region of side 100, so the disabled island no longer stretches the
    // grid.
    EXPECT_EQ(mSpace->GetGrid().GetWidth(), 10);
    std::vector<Region> regions;
    mSpace->GatherRegions(mSpaceObject, regions);
    ASSERT_EQ(regions.size(), 2u);
    // A disabled region keeps its place in the gathered list as a region without points, so
    // indices still match the space's own list.
    EXPECT_TRUE(regions[1].points.empty());

    island->SetEnabledFlag(true);
    EXPECT_EQ(RefreshNextFrame(), 3);
}

// A gap of 1 gives cells of 0.66, and a side of 100000 would need about 151,500 of them, or some
// 23 billion in the square. The build gives up with an empty grid, and the unchanged version in
// the next frame shows that the result is remembered and not tried again.
TEST_F(NavigationSpaceTest, TooLargeASpaceLeavesAnEmptyGrid)
{
    AddRegionObject(1001, {0, 0}, 100000);
    mSpace->SetMinimumGap(KS::ValueReference(1.0));
    Refresh();
    EXPECT_EQ(mSpace->GetVersion(), 1);
    EXPECT_EQ(mSpace->GetGrid().GetWidth(), 0);
    EXPECT_EQ(RefreshNextFrame(), 1);
}

TEST_F(NavigationSpaceTest, TheListKeepsItsOrderAndSpecialValuesThroughAFile)
{
    // Identifiers 7 and 3 are out of numeric order on purpose, so a list sorted on saving or
    // loading would fail the checks below.
    mSpace->AddRegion(7);
    mSpace->AddRegion(KS::GameObjectReference::kThisObject);
    mSpace->AddRegion(3);
    mSpace->SetMinimumGap(KS::ValueReference(30.0));
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    ASSERT_GE(mSpace->Serialize(archive, -1, false), 0);

    Handle<NavigationSpaceComponent> loaded = mSpaceObject->AddComponent<NavigationSpaceComponent>();
    loaded->Deserialize(archive, 0);
    ASSERT_EQ(loaded->GetRegions().size(), 3u);
    EXPECT_EQ(loaded->GetRegions()[0]->GetValue(), 7u);
    EXPECT_EQ(loaded->GetRegions()[1]->GetValue(), uint64_t(KS::GameObjectReference::kThisObject));
    EXPECT_EQ(loaded->GetRegions()[2]->GetValue(), 3u);
    EXPECT_EQ(loaded->GetMinimumGap().Get(mScene.Pool()), 30.0);

    // "(this object)" makes the space object's own bounds walkable.
    mSpaceObject->SetBounds(Square(100));
    loaded->Refresh(mSpaceObject);
    std::vector<Region> regions;
    loaded->GatherRegions(mSpaceObject, regions);
    // No object in the scene has identifier 7, so its region comes back empty but still fills slot
    // 0, which leaves the space object's square of four points in slot 1.
    EXPECT_TRUE(regions[0].points.empty());
    EXPECT_EQ(regions[1].points.size(), 4u);
    EXPECT_GT(loaded->GetGrid().GetWidth(), 0);
}

TEST_F(NavigationSpaceTest, AFileWithoutAGapGivesAnEmptyGrid)
{
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    const int32_t entry = archive->Add('NVSP', -1, "", 1, true);
    const int32_t list = archive->Add('NSRL', entry, "\1\0\0\0", 4, true);
    const uint64_t self = KS::GameObjectReference::kThisObject;
    // An identifier takes eight bytes. The one-byte entry below must load as reference 0 and still
    // count as a list item.
    archive->Add('NSRG', list, &self, sizeof(self), true);
    // A short child names no object.
    archive->Add('NSRG', list, "\1", 1, true);
    mSpace->Deserialize(archive, entry);
    ASSERT_EQ(mSpace->GetRegions().size(), 2u);
    EXPECT_EQ(mSpace->GetRegions()[1]->GetValue(), 0u);
    EXPECT_EQ(mSpace->GetMinimumGap().Get(mScene.Pool()), 0.0);
    mSpaceObject->SetBounds(Square(100));
    Refresh();
    // The space object's own bounds are a valid region here, so the empty grid comes from the
    // missing gap, which reads as 0.
    EXPECT_EQ(mSpace->GetGrid().GetWidth(), 0);

    // A file never makes the list longer than the field holds.
    for (int32_t i = 0; i < NavigationSpaceComponent::kMaxRegions; ++i) {
        // Together with the two children already there, the list entry now has kMaxRegions + 2
        // children.
        archive->Add('NSRG', list, &self, sizeof(self), true);
    }
    mSpace->Deserialize(archive, entry);
    EXPECT_EQ(mSpace->GetRegions().size(), size_t(NavigationSpaceComponent::kMaxRegions));
}

// The cell array has room for kMaxRegions elements from the start, so an editor can grow the list
// by raising elementCount and filling the new cells. An objectID of -1 stands for no object and is
// stored as reference 0.
TEST_F(NavigationSpaceTest, TheRegionCellsResizeTheList)
{
    AddRegionObject(5001, {0, 0}, 10);
    KS::FieldInstance* cells = mSpace->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells[0].elementCount, 1);
    EXPECT_EQ(cells[0].elementCapacity, NavigationSpaceComponent::kMaxRegions);
    EXPECT_FLOAT_EQ(cells[1].value.floatValue, 20.0f);
    // The count and the new elements are written by hand here, together with the mark that the
    // field was modified, before UpdateInfo reads them back.
    cells[0].modified = 1;
    cells[0].elementCount = 3;
    cells[0].value.elements[1].value.objectID = -1;
    cells[0].value.elements[2].value.objectID = cells[0].value.elements[0].value.objectID;
    mSpace->UpdateInfo(cells);
    KS::DestroyFields(cells, mSpace->Describe());
    ASSERT_EQ(mSpace->GetRegions().size(), 3u);
    EXPECT_EQ(mSpace->GetRegions()[1]->GetValue(), 0u);
    EXPECT_EQ(mSpace->GetRegions()[2]->GetValue(), 5001u);

    // Never more cells than the field holds, however long the list.
    for (int32_t i = 0; i < NavigationSpaceComponent::kMaxRegions; ++i) {
        mSpace->AddRegion(5);
    }
    cells = mSpace->GetInfo(false);
    EXPECT_EQ(cells[0].elementCount, NavigationSpaceComponent::kMaxRegions);
}

/*
 * Checks how the hit region and render bounds components pass through an archive. Both write
 * themselves on a project save and answer -1 to an export save, and the render bounds are also
 * read back from a one-byte entry built by hand. The tests make their components and archives
 * through the scene root in the fixture, then compare entries, payload bytes and getters.
 */
#include <gtest/gtest.h>

#include "components/HitRegionComponent.h"
#include "components/RenderBoundsComponent.h"
#include "core/Archive.h"
#include "scene/SceneRoot.h"

namespace {

using KS::Archive;
using KS::Handle;
using KS::HitRegionComponent;
using KS::RenderBoundsComponent;

class BoundsComponentsTest : public ::testing::Test {
protected:
    SceneRoot mRoot;
};

// A project save holds both components; a save for export holds neither.
TEST_F(BoundsComponentsTest, OnlyProjectSavesHoldThem)
{
    Handle<HitRegionComponent> region = mRoot.Make<HitRegionComponent>();
    Handle<RenderBoundsComponent> bounds = mRoot.Make<RenderBoundsComponent>();
    bounds->SetEditMode(RenderBoundsComponent::kImage);
    Handle<Archive> archive = mRoot.Make<Archive>();
    const int32_t regionEntry = region->Serialize(archive, -1, false);
    const int32_t boundsEntry = bounds->Serialize(archive, -1, false);
    ASSERT_GE(regionEntry, 0);
    ASSERT_GE(boundsEntry, 0);
    EXPECT_EQ(archive->GetChildType(-1, 0), int32_t('HTRG'));
    EXPECT_EQ(archive->GetLength(boundsEntry), 1u);
    EXPECT_EQ(KS::GetArchivePayload(*archive, boundsEntry, 1)[0], 4);
    // With true as the third argument Serialize returns -1 and adds nothing, so the entry count
    // below stays at the two entries written by the first pass.
    EXPECT_EQ(region->Serialize(archive, -1, true), -1);
    EXPECT_EQ(bounds->Serialize(archive, -1, true), -1);
    EXPECT_EQ(archive->GetEntryCount(), 2);
}

// Only the edit mode is stored, as a signed byte; the drawing fields keep their defaults.
TEST_F(BoundsComponentsTest, RenderBoundsReadsASignedEditMode)
{
    struct Case {
        uint8_t byte;
        int32_t mode;
    };
    // The byte 0xFF tells the two readings apart: signed it is -1, unsigned it would be 255. For 1
    // and 4 both readings agree.
    for (const Case& c : {Case{0xFF, -1}, Case{1, 1}, Case{4, 4}}) {
        SCOPED_TRACE(c.mode);
        Handle<Archive> archive = mRoot.Make<Archive>();
        const int32_t entry = archive->Add('RBND', -1, &c.byte, 1, true);
        Handle<RenderBoundsComponent> bounds = mRoot.Make<RenderBoundsComponent>();
        // Moved off its default before Init and Deserialize, so the check for true further down
        // shows that the default was put back.
        bounds->SetSelectedOnly(false);
        bounds->Init();
        bounds->Deserialize(archive, entry);
        EXPECT_EQ(bounds->GetEditMode(), c.mode);
        EXPECT_FLOAT_EQ(bounds->GetLineWidth(), 1.0f);
        EXPECT_FLOAT_EQ(bounds->GetLineColor().b, 1.0f);
        EXPECT_TRUE(bounds->GetSelectedOnly());
        EXPECT_EQ(bounds->GetBuiltFrame(), -1);
    }
    Handle<HitRegionComponent> region = mRoot.Make<HitRegionComponent>();
    EXPECT_FLOAT_EQ(region->GetFillColor().b, 1.0f);
    EXPECT_FLOAT_EQ(region->GetFillColor().a, 0.2f);
    EXPECT_EQ(region->GetBuiltFrame(), -1);
}

} // namespace

/*
 * Checks the outline component's fields and the draw records its processor emits for them. A test
 * makes an outline, sets its switches, places it on an object through the processor, then runs the
 * processor and inspects the records in order. The outline record comes first, then the drop
 * shadow, then one record for each further layer when children are included. Archive and
 * editor-cell tests cover the same fields without drawing.
 */
#include <gtest/gtest.h>

#include "components/DrawCommandRoot.h"
#include "components/OutlineComponent.h"
#include "components/OutlineProcessor.h"
#include "core/Archive.h"

namespace {

using KS::Handle;
using C = KS::OutlineComponent;

constexpr KS::Color kGreen{0, 1, 0, 1};
constexpr KS::Color kShade{0.1f, 0.2f, 0.3f, 0.5f};

class OutlineComponentTest : public ::testing::Test {
protected:
    Handle<C> MakeOutline()
    {
        return Handle<C>(static_cast<C*>(C::Factory(mRoot.Pool())));
    }
    // Drawing goes through the processor, so an outline yields records only after it has been
    // added there with its object.
    Handle<KS::GameObject> Place(const Handle<C>& outline, int32_t layer)
    {
        Handle<KS::GameObject> object = mRoot.MakeObject(layer);
        mProcessor->Add(KS::HandleCast<KS::GameComponent>(outline), object);
        return object;
    }
    // Children may be switched off, which lets a test check that a hidden branch is left out.
    Handle<KS::GameObject> Child(const Handle<KS::GameObject>& parent, int32_t layer, bool enabled = true)
    {
        Handle<KS::GameObject> child = mRoot.MakeObject(layer);
        child->SetParent(parent, -1);
        child->SetEnabledFlag(enabled);
        return child;
    }
    std::vector<Mesh> Run() { return mRoot.Run(*mProcessor); }

    DrawCommandRoot mRoot;
    Handle<KS::OutlineProcessor> mProcessor = mRoot.Make<KS::OutlineProcessor>();
};

// The values all differ from the defaults, so a field that was not saved would show up as its
// default. The second half loads an entry with no child entries and checks what each field falls
// back to.
TEST_F(OutlineComponentTest, ARoundTripKeepsEveryFieldAndMissingEntriesTakeTheDefaults)
{
    Handle<C> outline = MakeOutline();
    outline->SetOutline(false, kGreen, 4.5f);
    outline->SetDropShadow(true, kShade, 90.0f, 7.0f);
    outline->Set(C::kSoftness, 2.5);
    outline->SetFlag(C::kIncludeChildren, true);
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    int32_t entry = outline->Serialize(archive, -1, false);
    Handle<C> loaded = MakeOutline();
    loaded->Deserialize(archive, entry);
    EXPECT_FALSE(loaded->GetFlag(C::kOutline));
    EXPECT_TRUE(loaded->GetFlag(C::kDropShadow));
    EXPECT_TRUE(loaded->GetFlag(C::kIncludeChildren));
    EXPECT_EQ(loaded->GetColor(C::kOutlineColor), kGreen);
    EXPECT_EQ(loaded->GetColor(C::kShadowColor), kShade);
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kWidth), 4.5f);
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kAngle), 90.0f);
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kOffset), 7.0f);
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kSoftness), 2.5f);

    int32_t bare = archive->Add('OUTL', -1, "", 1, true);
    Handle<C> fresh = MakeOutline();
    fresh->Deserialize(archive, bare);
    EXPECT_TRUE(fresh->GetFlag(C::kOutline)) << "no 'OOUT': outline on";
    EXPECT_FLOAT_EQ(fresh->Evaluate(C::kWidth), 1.0f) << "no 'OWID': width 1";
    EXPECT_FLOAT_EQ(fresh->Evaluate(C::kAngle), 135.0f);
    EXPECT_EQ(fresh->GetColor(C::kShadowColor), (KS::Color{0, 0, 0, 1}));
}

TEST_F(OutlineComponentTest, TheCellsCarryTheFieldsBackAndForth)
{
    Handle<C> outline = MakeOutline();
    KS::FieldInstance* cells = outline->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(outline->Describe()->fieldCount, 9);
    EXPECT_EQ(cells[1].id, uint32_t('OCOL'));
    EXPECT_FLOAT_EQ(cells[1].value.color[3], 1.0f) << "opaque black";
    // Raising only the green channel of the opaque black default gives exactly kGreen, which shows
    // that the other three channels come back unchanged.
    cells[1].value.color[1] = 1.0f;
    cells[2].value.floatValue = 6.0f;
    cells[3].value.boolValue = 1;
    outline->UpdateInfo(cells);
    KS::DestroyFields(cells, outline->Describe());
    EXPECT_EQ(outline->GetColor(C::kOutlineColor), kGreen);
    EXPECT_FLOAT_EQ(outline->Evaluate(C::kWidth), 6.0f);
    EXPECT_TRUE(outline->GetFlag(C::kDropShadow));
}

// The visible layers are 5 from the object itself and 7, 3, 7 and 5 from its children, which
// reduce to the set 3, 5, 7. The lowest one carries the outline and shadow records, and 5 and 7
// follow as layer records, with the repeated 7 named once.
TEST_F(OutlineComponentTest, AnOutlineWithChildrenNamesItsLayersInOrder)
{
    Handle<C> outline = MakeOutline();
    outline->Init();
    outline->SetOutline(true, kGreen, 3.0f);
    outline->SetDropShadow(true, kShade, 135.0f, 2.0f);
    outline->SetFlag(C::kIncludeChildren, true);
    Handle<KS::GameObject> object = Place(outline, 5);
    Child(object, 7);
    Child(object, 3);
    Child(object, 7);
    Child(object, 5);
    // Layers 1 and 0 lie under a disabled child. If either were gathered, the lowest layer would
    // no longer be 3, so this covers the hidden object and its own child together.
    Handle<KS::GameObject> hidden = Child(object, 1, false);
    Child(hidden, 0);
    std::vector<Mesh> records = Run();
    ASSERT_EQ(records.size(), 4u);
    const uint64_t id = outline->GetUniqueID();
    EXPECT_EQ(records[0].vertexOffset, OUTLINE);
    EXPECT_EQ(records[0].layer, 3) << "the lowest layer of the set";
    EXPECT_EQ(records[0].textureId, 5) << "the object's own layer";
    EXPECT_FLOAT_EQ(records[0].uvOffsetScale[0], 3.0f);
    EXPECT_FLOAT_EQ(records[0].tintColor[1], 1.0f);
    EXPECT_EQ(records[0].objectId, id);
    EXPECT_EQ(records[1].vertexOffset, DROP_SHADOW);
    EXPECT_EQ(records[1].layer, 3);
    // The angle runs clockwise from straight up, so x is offset times sine and y is offset times
    // cosine. For 135 degrees and offset 2 that gives 2 * 0.707 = 1.414 and -1.414, down and to
    // the right.
    EXPECT_NEAR(records[1].uvOffsetScale[0], 1.414f, 1e-3f);
    EXPECT_NEAR(records[1].uvOffsetScale[1], -1.414f, 1e-3f);
    EXPECT_EQ(records[1].blendMode, 0);
    EXPECT_FLOAT_EQ(records[1].tintColor[3], 0.5f);
    EXPECT_EQ(records[2].vertexOffset, OUTLINE_LAYER);
    EXPECT_EQ(records[2].layer, 5);
    EXPECT_EQ(records[3].vertexOffset, OUTLINE_LAYER);
    EXPECT_EQ(records[3].layer, 7);
    EXPECT_EQ(records[3].objectId, id);
}

TEST_F(OutlineComponentTest, WhatTheOutlineAndShadowSwitchesSend)
{
    // One row holds the settings, the record codes expected in order and the numbers those records
    // should carry.
    struct Case {
        const char* what;
        bool outlineOn;
        float width;
        bool shadowOn;
        float angle, offset, softness;
        std::vector<int> codes;
        float sent[3];  // outline width, shadow x, shadow y
        float sentSoftness;
    };
    // A shadow without an outline still sends the outline record, with width 0 in place of the 3
    // that was set, because the shadow record follows it. The second row also shows a softness of
    // -3 being sent as 0, and its angle of 90 puts the whole offset of 2 into x.
    const Case cases[] = {
        {"width 0, no shadow: nothing", true, 0.0f, false, 135, 2, 0, {}, {}, 0},
        {"outline off, shadow on", false, 3.0f, true, 90, 2, -3, {OUTLINE, DROP_SHADOW}, {0, 2, 0}, 0},
        {"angle 0 points up", false, 3.0f, true, 0, 2, 1, {OUTLINE, DROP_SHADOW}, {0, 0, 2}, 1},
        {"outline only", true, 2.0f, false, 0, 2, 0, {OUTLINE}, {2, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Handle<C> outline = MakeOutline();
        outline->Init();
        outline->SetOutline(c.outlineOn, kGreen, c.width);
        outline->SetDropShadow(c.shadowOn, kShade, c.angle, c.offset);
        outline->Set(C::kSoftness, c.softness);
        Handle<KS::GameObject> object = Place(outline, 2);
        std::vector<Mesh> records = Run();
        ASSERT_EQ(records.size(), c.codes.size()) << c.what;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].vertexOffset, c.codes[i]) << c.what;
        }
        if (!records.empty()) {
            EXPECT_FLOAT_EQ(records[0].uvOffsetScale[0], c.sent[0]) << c.what;
        }
        if (records.size() > 1) {
            EXPECT_NEAR(records[1].uvOffsetScale[0], c.sent[1], 1e-5f) << c.what;
            EXPECT_NEAR(records[1].uvOffsetScale[1], c.sent[2], 1e-5f) << c.what;
            EXPECT_FLOAT_EQ(records[1].uvOffsetScale[2], c.sentSoftness) << c.what;
        }
        // The processor is shared by all rows, so an outline left in it would add its records to
        // the next row's run.
        mProcessor->Remove(KS::HandleCast<KS::GameComponent>(outline), object);
    }
}

// The same object with both camera flags set is drawn once by an editor root and once by a player
// root. Only the second may pass the flags on to the record.
TEST(OutlineCameraFlags, OnlyAPlayingRootCopiesTheObjectsCameraFlags)
{
    for (int32_t mode : {int32_t(KS::AppRoot::kModeEditor), int32_t(KS::AppRoot::kModePlayer)}) {
        DrawCommandRoot root(mode);
        Handle<KS::OutlineProcessor> processor = root.Make<KS::OutlineProcessor>();
        Handle<C> outline(static_cast<C*>(C::Factory(root.Pool())));
        Handle<KS::GameObject> object = root.MakeObject(1);
        object->SetFlags(2 | 4);
        processor->Add(KS::HandleCast<KS::GameComponent>(outline), object);
        std::vector<Mesh> records = root.Run(*processor);
        // A factory-made outline with no settings changed draws the outline alone: the shadow and
        // the children are off.
        ASSERT_EQ(records.size(), 1u);
        const bool playing = mode == KS::AppRoot::kModePlayer;
        EXPECT_EQ(records[0].ignoreCameraZoom, playing) << mode;
        EXPECT_EQ(records[0].ignoreCameraPan, playing) << mode;
    }
}

} // namespace

/*
 * Holds the table of component processors against a hand-written list of names and scene kinds, in
 * order. The first test runs each row's factory on a scene and compares the processor it gets with
 * both the list and the row. The second checks the rule that decides whether a row applies to an
 * editor or a player scene. A processor added, removed or moved in the table needs the same change
 * in the list here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProcessorRows.h"
#include "scene/Scene.h"
#include "scene/SceneRoot.h"

namespace {

using KS::ProcessorRow;

// Only the name and scene kind are written out. Type, phase and priority are compared between the
// row and the processor it makes, so they are not repeated here.
struct ExpectedRow {
    const char* name;
    ProcessorRow::Scenes scenes;
};

constexpr ProcessorRow::Scenes kEvery = ProcessorRow::kEveryScene;
constexpr ProcessorRow::Scenes kEditor = ProcessorRow::kEditorOnly;
constexpr ProcessorRow::Scenes kPlayer = ProcessorRow::kPlayerOnly;

// Creation order decides the order among processors of equal priority.
const std::vector<ExpectedRow> kExpectedRows = {
    {"RenderImageProcessor", kEvery},
    {"TextProcessor", kEvery},
    {"FrameAnimationProcessor", kEvery},
    {"FlipbookProcessor", kEvery},
    {"FadeScreenProcessor", kEvery},
    {"SnippetProcessor", kEvery},
    {"TagProcessor", kEvery},
    {"DebugRenderMousePositionProcessor", kEvery},
    {"RenderEffectProcessor", kEvery},
    {"RenderPathProcessor", kEvery},
    {"ClipViewProcessor", kEvery},
    {"ParticleProcessor", kEvery},
    {"OutlineProcessor", kEvery},
    {"BoundsEditorProcessor", kEditor},
    {"RenderBoundsProcessor", kEditor},
    {"RenderHitRegionProcessor", kEditor},
    {"RulerProcessor", kEditor},
    {"PathProcessor", kEditor},
    {"RenderPhysicsShapeProcessor", kEditor},
    {"RenderPhysicsConstraintProcessor", kEditor},
    {"AnimationProcessor", kPlayer},
    {"ClipViewInputProcessor", kPlayer},
    {"DragProcessor", kPlayer},
    {"ClickProcessor", kPlayer},
    {"ActionProcessor", kPlayer},
    {"EventProcessor", kPlayer},
    {"SoundProcessor", kPlayer},
    {"CameraAnimationProcessor", kPlayer},
    {"ButtonProcessor", kPlayer},
    {"ScreenShakeProcessor", kPlayer},
    {"DialogFlowProcessor", kPlayer},
    {"TimeScaleProcessor", kPlayer},
    {"FollowPathProcessor", kPlayer},
    {"NavigationProcessor", kPlayer},
    {"FocusProcessor", kPlayer},
    {"PhysicsProcessor", kPlayer},
    {"PhysicsConstraintProcessor", kPlayer},
    {"NetworkProcessor", kPlayer},
};

// Each row makes its own class, which agrees with the row on type, phase and
// priority, and the rows keep their order and their kind of scene.
TEST(ProcessorRowsTest, RowsMakeTheirProcessorsInOrderForTheirScenes)
{
    // The root is declared before the scene handle and is therefore destroyed after it.
    SceneRoot root;
    KS::Handle<KS::Scene> scene = root.Make<KS::Scene>();
    std::span<const ProcessorRow> rows = KS::ProcessorRows();
    // The loop uses one index for both tables, so a difference in length must stop the test before
    // it reads past the end of the shorter one.
    ASSERT_EQ(rows.size(), kExpectedRows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ProcessorRow& row = rows[i];
        SCOPED_TRACE(kExpectedRows[i].name);
        ASSERT_NE(row.factory, nullptr);
        KS::Handle<KS::ComponentProcessor> processor = row.factory(*scene);
        ASSERT_TRUE(processor.Valid());
        EXPECT_EQ(std::string(processor->GetName()), kExpectedRows[i].name);
        EXPECT_EQ(row.scenes, kExpectedRows[i].scenes);
        // The row states type, phase and priority separately from the class, so a change to one of
        // them has to be made in both places.
        EXPECT_EQ(processor->GetTypeIdentifier(), row.typeIdentifier);
        EXPECT_EQ(processor->GetProcessPhase(), row.phase);
        EXPECT_EQ(processor->GetPhasePriority(), row.priority);
        // The processor must land in the same pool as the scene it was made for.
        EXPECT_EQ(processor->GetPool(), root.Pool());
    }
}

TEST(ProcessorRowsTest, EachKindOfSceneTakesItsOwnRowsAndTheCommonOnes)
{
    struct Case {
        ProcessorRow::Scenes scenes;
        bool inEditor;
        bool inPlayer;
    };
    const Case cases[] = {{kEvery, true, true}, {kEditor, true, false}, {kPlayer, false, true}};
    for (const Case& c : cases) {
        ProcessorRow row;
        // The scene kind is the one field set, as the answer of IsCreatedIn is expected to follow
        // from it alone. The factory is not called here.
        row.scenes = c.scenes;
        // The argument true asks about an editor scene and false about a player scene, so a
        // kEditor row answers true and then false.
        EXPECT_EQ(row.IsCreatedIn(true), c.inEditor) << int(c.scenes);
        EXPECT_EQ(row.IsCreatedIn(false), c.inPlayer) << int(c.scenes);
    }
}

} // namespace

/*
 * Holds the constant table from which scenes get their processors, each row pairing a processor
 * type with the kind of scene it is meant for. Only the click processor has a creation function of
 * its own here, because it needs a link to another processor of the same scene. That link makes
 * row order matter: the drag processor has to exist by the time the click processor is created.
 */
#include "app/ProcessorRows.h"

#include "actions/ActionProcessor.h"
#include "components/AnimationProcessor.h"
#include "components/ButtonProcessor.h"
#include "components/CameraProcessor.h"
#include "components/ClickProcessor.h"
#include "components/ClipViewInputProcessor.h"
#include "components/ClipViewProcessor.h"
#include "actions/DialogFlowProcessor.h"
#include "components/DragProcessor.h"
#include "actions/EventProcessor.h"
#include "components/FadeScreenProcessor.h"
#include "components/FlipbookProcessor.h"
#include "components/FocusProcessor.h"
#include "components/FollowPathProcessor.h"
#include "components/FrameAnimationProcessor.h"
#include "components/NavigationProcessor.h"
#include "components/OutlineProcessor.h"
#include "components/ParticleProcessor.h"
#include "components/PhysicsConstraintProcessor.h"
#include "components/PhysicsProcessor.h"
#include "components/RenderEffectProcessor.h"
#include "components/RenderImageProcessor.h"
#include "components/RenderPathProcessor.h"
#include "components/ScreenShakeProcessor.h"
#include "components/SoundProcessor.h"
#include "components/TagProcessor.h"
#include "components/TextProcessor.h"
#include "components/TimeScaleProcessor.h"
#include "editor/BoundsEditorProcessor.h"
#include "editor/DebugRenderMousePositionProcessor.h"
#include "editor/PathProcessor.h"
#include "editor/RenderBoundsProcessor.h"
#include "editor/RenderHitRegionProcessor.h"
#include "editor/RenderPhysicsConstraintProcessor.h"
#include "editor/RenderPhysicsShapeProcessor.h"
#include "editor/RulerProcessor.h"
#include "network/NetworkProcessor.h"
#include "scene/SnippetProcessor.h"

namespace KS {

namespace {

// The click processor asks the drag processor, made just before it, whether a
// press started a drag.
Handle<ComponentProcessor> CreateClickProcessor(Scene& scene)
{
    Handle<ClickProcessor> click(ObjectTracker::GetInstance()->CreateObject<ClickProcessor>(scene.GetPool()));
    // The lookup gives null when the scene has no drag processors; the click processor is then
    // returned without a link. A list that is found is taken to hold at least one entry, since
    // front() on an empty one is undefined.
    if (const Scene::ProcessorList* drags = scene.GetProcessorsForType(DragProcessor::kTypeIdentifier)) {
        // The list holds the general processor type, so the first entry is cast back to the drag
        // type before it is linked.
        click->SetDragProcessor(HandleCast<DragProcessor>(drags->front()));
    }
    return click;
}

constexpr ProcessorRow::Scenes kEvery = ProcessorRow::kEveryScene;
constexpr ProcessorRow::Scenes kEditor = ProcessorRow::kEditorOnly;
constexpr ProcessorRow::Scenes kPlayer = ProcessorRow::kPlayerOnly;

// Add a row to the group whose scenes need it, and mind its place within the group. DragProcessor
// must stay above ClickProcessor: with the two swapped, CreateClickProcessor would run before the
// scene has a drag processor to find, and the link would be left out without any error.
constexpr ProcessorRow kRows[] = {
    MakeProcessorRow<RenderImageProcessor>(kEvery),
    MakeProcessorRow<TextProcessor>(kEvery),
    MakeProcessorRow<FrameAnimationProcessor>(kEvery),
    MakeProcessorRow<FlipbookProcessor>(kEvery),
    MakeProcessorRow<FadeScreenProcessor>(kEvery),
    MakeProcessorRow<SnippetProcessor>(kEvery),
    MakeProcessorRow<TagProcessor>(kEvery),
    MakeProcessorRow<DebugRenderMousePositionProcessor>(kEvery),
    MakeProcessorRow<RenderEffectProcessor>(kEvery),
    MakeProcessorRow<RenderPathProcessor>(kEvery),
    MakeProcessorRow<ClipViewProcessor>(kEvery),
    MakeProcessorRow<ParticleProcessor>(kEvery),
    MakeProcessorRow<OutlineProcessor>(kEvery),

    MakeProcessorRow<BoundsEditorProcessor>(kEditor),
    MakeProcessorRow<RenderBoundsProcessor>(kEditor),
    MakeProcessorRow<RenderHitRegionProcessor>(kEditor),
    MakeProcessorRow<RulerProcessor>(kEditor),
    MakeProcessorRow<PathProcessor>(kEditor),
    MakeProcessorRow<RenderPhysicsShapeProcessor>(kEditor),
    MakeProcessorRow<RenderPhysicsConstraintProcessor>(kEditor),

    MakeProcessorRow<AnimationProcessor>(kPlayer),
    MakeProcessorRow<ClipViewInputProcessor>(kPlayer),
    MakeProcessorRow<DragProcessor>(kPlayer),
    MakeProcessorRow<ClickProcessor>(kPlayer, &CreateClickProcessor),
    MakeProcessorRow<ActionProcessor>(kPlayer),
    MakeProcessorRow<EventProcessor>(kPlayer),
    MakeProcessorRow<SoundProcessor>(kPlayer),
    MakeProcessorRow<CameraProcessor>(kPlayer),
    MakeProcessorRow<ButtonProcessor>(kPlayer),
    MakeProcessorRow<ScreenShakeProcessor>(kPlayer),
    MakeProcessorRow<DialogFlowProcessor>(kPlayer),
    MakeProcessorRow<TimeScaleProcessor>(kPlayer),
    MakeProcessorRow<FollowPathProcessor>(kPlayer),
    MakeProcessorRow<NavigationProcessor>(kPlayer),
    MakeProcessorRow<FocusProcessor>(kPlayer),
    MakeProcessorRow<PhysicsProcessor>(kPlayer),
    MakeProcessorRow<PhysicsConstraintProcessor>(kPlayer),
    MakeProcessorRow<NetworkProcessor>(kPlayer),
};

} // namespace

// The span points at a constant array with static storage, so callers may keep it for the life of
// the process and nobody has to free it.
std::span<const ProcessorRow> ProcessorRows()
{
    return kRows;
}

} // namespace KS

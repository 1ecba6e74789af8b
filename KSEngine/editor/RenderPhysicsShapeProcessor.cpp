/*
 * Fills the physics shapes of the selected objects with translucent orange on top of the scene.
 * Asking a shape for its region may rewrite its sizes, so they are copied before and after that
 * call, and a difference goes to the undo manager. The region is then tessellated into a mesh
 * keyed by the shape's unique id and submitted at the object's pivot and rotation.
 */
#include "editor/RenderPhysicsShapeProcessor.h"

#include <iterator>

#include "components/PhysicsShapeComponent.h"
#include "components/WorldPivotPoint.h"
#include "core/RootServices.h"
#include "editor/EditorMesh.h"
#include "editor/EditorOverlay.h"
#include "editor/SelectionManager.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The sizes a shape sized to its object's bounds takes from them.
constexpr PhysicsShapeComponent::Setting kDerived[] = {PhysicsShapeComponent::kSizeX, PhysicsShapeComponent::kSizeY,
                                                       PhysicsShapeComponent::kRadius};

// Entry i belongs to kDerived[i], both when reading and when writing back.
struct DerivedSizes {
    double values[std::size(kDerived)] = {};

    static DerivedSizes Of(const PhysicsShapeComponent& shape)
    {
        DerivedSizes sizes;
        for (size_t i = 0; i < std::size(kDerived); ++i) {
            sizes.values[i] = shape.GetSetting(kDerived[i]).Get(shape.GetPool());
        }
        return sizes;
    }
    void WriteTo(PhysicsShapeComponent& shape) const
    {
        for (size_t i = 0; i < std::size(kDerived); ++i) {
            ValueReference value = shape.GetSetting(kDerived[i]);
            value.Set(values[i], shape.GetPool());
            shape.SetSetting(kDerived[i], value);
        }
    }
    // Compares the doubles exactly, so even the smallest change in a size counts as one.
    bool operator==(const DerivedSizes& other) const = default;
};

} // namespace

const char* RenderPhysicsShapeProcessor::GetName() const
{
    return "RenderPhysicsShapeProcessor";
}

void RenderPhysicsShapeProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<RenderContext> context = root.Get<RenderContext>();
    Handle<SelectionManager> selection = root.Get<SelectionManager>();
    Handle<UndoManager> undo = root.Get<UndoManager>();
    // The undo manager may be absent: shapes are still drawn, and just the recording of changed
    // sizes is skipped.
    if (!context.Valid() || !selection.Valid()) {
        return;
    }
    const Color colour{Color::ORANGE.r, Color::ORANGE.g, Color::ORANGE.b, 0.7f};
    EditorOverlay::ForEachSelectedComponent<PhysicsShapeComponent>(
        *selection, [&](const Handle<GameObject>& object, const Handle<PhysicsShapeComponent>& shape) {
            // Drawing a shape sized to the bounds writes its sizes, a change
            // no step made: it goes with the step it was derived on.
            const DerivedSizes before = DerivedSizes::Of(*shape);
            const Region polygon = shape->GetShapeAsRegion(object);
            if (const DerivedSizes after = DerivedSizes::Of(*shape); undo.Valid() && !(after == before)) {
                // The closure owns copies of the handle and both size sets, because it runs after
                // these locals are gone: redo writes the later sizes, undo the earlier ones.
                undo->AttachDerivedChange([shape, before, after](bool redo) { (redo ? after : before).WriteTo(*shape); });
            }
            const RenderContext::MeshRange range =
                EditorMesh::Rebuild(context, shape.GetUniqueID(), [&](int32_t& offset, int32_t& count) {
                    return MeshUtils::TesselatePolygon(context, Vector2::ONE, polygon, offset, count);
                });
            EditorMesh::Submit(*context, range, EditorOverlay::kLayer, EditorOverlay::kAlpha, colour,
                               WorldPivotPoint(*object), object->GetWorldTransform().rotation, Vector2::ONE);
        });
}

} // namespace KS

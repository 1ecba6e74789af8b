#include "editor/RenderPhysicsShapeProcessor.h"

#include "components/PhysicsShapeComponent.h"
#include "components/WorldPivotPoint.h"
#include "core/RootServices.h"
#include "editor/EditorMesh.h"
#include "editor/EditorOverlay.h"
#include "editor/SelectionManager.h"
#include "scene/GameObject.h"

namespace KS {

const char* RenderPhysicsShapeProcessor::GetName() const
{
    return "RenderPhysicsShapeProcessor";
}

void RenderPhysicsShapeProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<RenderContext> context = root.Get<RenderContext>();
    Handle<SelectionManager> selection = root.Get<SelectionManager>();
    if (!context.Valid() || !selection.Valid()) {
        return;
    }
    const Color colour{Color::ORANGE.r, Color::ORANGE.g, Color::ORANGE.b, 0.7f};
    EditorOverlay::ForEachSelectedComponent<PhysicsShapeComponent>(
        *selection, [&](const Handle<GameObject>& object, const Handle<PhysicsShapeComponent>& shape) {
            const Region polygon = shape->GetShapeAsRegion(object);
            const RenderContext::MeshRange range =
                EditorMesh::Rebuild(context, shape.GetUniqueID(), [&](int32_t& offset, int32_t& count) {
                    return MeshUtils::TesselatePolygon(context, Vector2::ONE, polygon, offset, count);
                });
            EditorMesh::Submit(*context, range, EditorOverlay::kLayer, EditorOverlay::kAlpha, colour,
                               WorldPivotPoint(*object), object->GetWorldTransform().rotation, Vector2::ONE);
        });
}

} // namespace KS

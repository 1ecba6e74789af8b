#include "editor/RenderPhysicsShapeProcessor.h"

#include <vector>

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
    std::vector<Handle<PhysicsShapeComponent>> shapes;
    const int32_t selected = selection->GetSelectedCount();
    for (int32_t i = 0; i < selected; ++i) {
        Handle<GameObject> object = selection->GetSelected(i);
        if (!object.Valid() || !object->GetEnabled()) {
            continue;
        }
        object->GetComponents<PhysicsShapeComponent>(shapes);
        const GameObject::WorldTransform world = object->GetWorldTransform();
        const Vector2 pivot = WorldPivotPoint(*object);
        for (const Handle<PhysicsShapeComponent>& shape : shapes) {
            const Region polygon = shape->GetShapeAsRegion(object);
            const RenderContext::MeshRange range =
                EditorMesh::Rebuild(context, shape.GetUniqueID(), [&](int32_t& offset, int32_t& count) {
                    return MeshUtils::TesselatePolygon(context, Vector2::ONE, polygon, offset, count);
                });
            EditorMesh::Submit(*context, range, EditorOverlay::kLayer, EditorOverlay::kAlpha, colour, pivot,
                               world.rotation, Vector2::ONE);
        }
    }
}

} // namespace KS

/*
 * While the current scene has debug tools enabled, a translucent magenta square is submitted at
 * the mouse position each time Process runs. Its mesh is kept in the render context under this
 * processor's id, and Shutdown discards it.
 */
#include "editor/DebugRenderMousePositionProcessor.h"

#include "components/DiscardComponentMesh.h"
#include "core/RootServices.h"
#include "editor/EditorMesh.h"
#include "editor/EditorOverlay.h"
#include "input/InputManager.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

constexpr float kSide = 20.0f;
constexpr int32_t kQuadVertices = 6;
constexpr Color kColour{1.0f, 0.0f, 1.0f, 0.5f};

} // namespace

const char* DebugRenderMousePositionProcessor::GetName() const
{
    return "DebugRenderMousePositionProcessor";
}

void DebugRenderMousePositionProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<RenderContext> context = root.Get<RenderContext>();
    Handle<InputManager> input = root.Get<InputManager>();
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    if (!context.Valid() || !input.Valid() || !scene.Valid() || !scene->GetDebugToolsEnabled()) {
        return;
    }
    RenderContext::MeshRange range = context->GetMeshRange(GetUniqueID());
    // An empty range means no mesh is held under this id yet, so the quad is built then and reused
    // on later frames. Its 6 vertices are two triangles.
    if (range.count <= 0) {
        range = {MeshUtils::CreateQuad(context, kSide, kSide), kQuadVertices};
        range = EditorMesh::Settle(*context, GetUniqueID(), true, range);
    }
    EditorMesh::Submit(*context, range, EditorOverlay::kLayer, EditorOverlay::kAlpha, kColour,
                       input->GetMousePosition(), 0.0f, Vector2::ONE);
}

void DebugRenderMousePositionProcessor::Shutdown()
{
    // Discarded before the base class shuts down, while the processor is still intact.
    DiscardComponentMesh(*this);
    ComponentProcessor::Shutdown();
}

} // namespace KS

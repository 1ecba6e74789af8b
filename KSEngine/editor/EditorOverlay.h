#pragma once

#include <cstdint>
#include <vector>

#include "components/RenderImageComponent.h"
#include "core/Handle.h"
#include "editor/SelectionManager.h"
#include "input/CameraManager.h"
#include "scene/GameObject.h"

namespace KS {

// The editor's overlays draw above everything of the scene.
namespace EditorOverlay {

constexpr int32_t kLayer = 2100000000;
constexpr int32_t kOpaque = RenderImageComponent::kOpaque;
constexpr int32_t kAlpha = RenderImageComponent::kAlpha;
constexpr int32_t kInverse = RenderImageComponent::kInverse;

// The camera's zoom; 1 without a camera or with a zoom that scales nothing.
inline float ZoomOf(const Handle<CameraManager>& camera)
{
    return camera.Valid() && camera->GetZoom() > 0.0f ? camera->GetZoom() : 1.0f;
}

// Visits each component of type T of each enabled selected object, in
// selection order; the selection's count is taken once.
template <typename T, typename Visit>
void ForEachSelectedComponent(const SelectionManager& selection, Visit&& visit)
{
    std::vector<Handle<T>> components;
    const int32_t selected = selection.GetSelectedCount();
    for (int32_t i = 0; i < selected; ++i) {
        Handle<GameObject> object = selection.GetSelected(i);
        if (!object.Valid() || !object->GetEnabled()) {
            continue;
        }
        object->GetComponents<T>(components);
        for (const Handle<T>& component : components) {
            visit(object, component);
        }
    }
}

} // namespace EditorOverlay

} // namespace KS

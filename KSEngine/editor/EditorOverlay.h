#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "editor/SelectionManager.h"
#include "scene/GameObject.h"

namespace KS {

// The editor's overlays draw above everything of the scene.
namespace EditorOverlay {

constexpr int32_t kLayer = 2100000000;
constexpr int32_t kOpaque = 0;
constexpr int32_t kAlpha = 1;
constexpr int32_t kInverse = 3;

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

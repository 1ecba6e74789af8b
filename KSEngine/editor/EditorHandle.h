#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class GameObject;

// The square handles the editor shows on vertices, pivots and path points:
// unsaved, hidden helper objects that the selection manager picks as the
// control and drags.
namespace EditorHandle {

constexpr int32_t kLayer = 100000;

// Named name, in the pool, showing the built-in white image inverted; not yet in a scene.
Handle<GameObject> Make(int32_t pool, const char* name);
// 8 / 3 / zoom: the same size on screen at every zoom.
void SetScale(GameObject& handle, float zoom);

} // namespace EditorHandle

} // namespace KS

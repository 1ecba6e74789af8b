#pragma once

#include <cstdint>

namespace KS {

// The editor's overlays draw above everything of the scene.
namespace EditorOverlay {

constexpr int32_t kLayer = 2100000000;
constexpr int32_t kOpaque = 0;
constexpr int32_t kAlpha = 1;
constexpr int32_t kInverse = 3;

} // namespace EditorOverlay

} // namespace KS

#pragma once

#include "core/Object.h"

namespace KS {

// Collects the meshes of one root's frame.
class RenderContext : public Object {
};

} // namespace KS

#pragma once

#include "render/RenderSystem_Base.h"

namespace KS {

// The render system of the Linux client. Everything it does lives in the
// base; the class marks which one the client runs.
class RenderSystem_Linux final : public RenderSystem_Base {};

} // namespace KS

#pragma once

#include "core/Object.h"

namespace KS {

// Stage zoom and pan of one root.
class CameraManager : public Object {
};

} // namespace KS

#pragma once

#include "core/Object.h"

namespace KS {

// Publishing to external services.
class ExternalDeploymentManager : public Object {
};

} // namespace KS

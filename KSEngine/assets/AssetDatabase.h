#pragma once

#include "core/Object.h"

namespace KS {

// Assets of one root by project-relative path.
class AssetDatabase : public Object {
};

} // namespace KS

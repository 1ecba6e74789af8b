/*
 * Defines the device pointer that resources share, null until it is set.
 */
#include "render/Resource.h"

namespace KS {

gfx::GraphicsDevice* Resource::sDevice = nullptr;

} // namespace KS

#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class ImageAsset;

// How components and actions load images: an Aseprite asset for the "ase"
// and "aseprite" extensions (any letter case), an image asset for the rest,
// including a path without extension. Through the pool's asset database;
// null without one.
Handle<ImageAsset> LoadImageAsset(const char* path, bool blocking, int32_t pool);

} // namespace KS

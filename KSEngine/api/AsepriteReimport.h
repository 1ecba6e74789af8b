#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class Asset;

// Every object of the pool's current scene that shows the Aseprite asset
// gets its sprite animation rebuilt from it; one that was playing a sequence
// plays it again from its first frame. Anything but an Aseprite asset
// changes nothing. The scene is the pool's, not always the editor's: an
// image added while a game plays lands in the game's scene.
void ReimportAsepriteAnimations(const Handle<Asset>& asset, int32_t pool);
// In the current root: at once when the asset is loaded, else once its load is announced.
void ReimportAsepriteAnimationsWhenLoaded(const Handle<Asset>& asset);

} // namespace KS

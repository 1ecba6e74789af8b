#pragma once

#include "core/Handle.h"

namespace KS {

class AsepriteAsset;

// Every object of the editor's current scene (also while a game plays) that
// shows the Aseprite asset gets its sprite animation rebuilt from it; one
// that was playing a sequence the file still has plays it again from its
// first frame, any other shows frame 0.
void ReimportAsepriteAnimations(const Handle<AsepriteAsset>& asset);
// At once when the asset is loaded, else once its load (or its failure) is
// announced in the current root. However many objects ask while it loads,
// the re-import runs once.
void ReimportAsepriteAnimationsWhenLoaded(const Handle<AsepriteAsset>& asset);

} // namespace KS

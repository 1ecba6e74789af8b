// Aseprite files, loaded through the asset database: read, composited into
// the atlas and sliced, as a scene's sprite sheet loads.
#include "FuzzProject.h"
#include "assets/AsepriteAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    project.Release(project.LoadAsset<KS::AsepriteAsset>("Sprites/Fuzz.aseprite", data, size));
    return 0;
}

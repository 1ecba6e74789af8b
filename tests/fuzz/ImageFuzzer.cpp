// Image files, loaded through the asset database as a scene's images load.
#include "FuzzProject.h"
#include "assets/ImageAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    project.Release(project.LoadAsset<KS::ImageAsset>("Images/Fuzz.png", data, size));
    return 0;
}

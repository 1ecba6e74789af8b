// Image files, loaded through the asset database as a scene's images load,
// and the header's size peek, which must name the size the decode gives:
// the editor bounds its thumbnail decodes by it.
#include <cstdlib>

#include "FuzzProject.h"
#include "assets/ImageAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    KS::Handle<KS::ImageAsset> image = project.LoadAsset<KS::ImageAsset>("Images/Fuzz.png", data, size);
    int32_t width = 0, height = 0;
    if (KS::ImageDecoder::PeekSize(data, size, &width, &height) && image.Valid() && image->Loaded() &&
        !image->IsTexturePlaceholder() && (image->GetWidth() != width || image->GetHeight() != height)) {
        std::abort();
    }
    project.Release(image);
    return 0;
}

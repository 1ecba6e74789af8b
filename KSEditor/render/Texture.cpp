/*
 * Gives up device textures as their owners die, and frees textures in bulk by type.
 */
#include "render/Texture.h"

#include <vector>

#include "graphics/GraphicsDevice.h"

namespace KS {

TypedResourceManager<Texture> Texture::mResourceManager;

Texture::~Texture()
{
    // Textures in the static registry can outlive the device, and then there is nothing to destroy
    // them on.
    if (sDevice != nullptr && handle.Valid()) {
        sDevice->Destroy(handle);
    }
}

void Texture::FreeAllTexturesOfType(TextureType type)
{
    // Collected first, because freeing inside the loop would shift the indices.
    std::vector<Resource*> matching;
    for (size_t index = 0; index < mResourceManager.Count(); ++index) {
        if (static_cast<Texture*>(mResourceManager.At(index))->type == type) {
            matching.push_back(mResourceManager.At(index));
        }
    }
    mResourceManager.FreeResources(matching);
}

} // namespace KS

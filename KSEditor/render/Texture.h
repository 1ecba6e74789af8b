#pragma once

#include "graphics/GfxTypes.h"
#include "render/ResourceManager.h"

namespace KS {

// A texture on the device, named "texture_<id>" for the engine's textures.
// Whoever creates it fills it; it destroys its device texture when freed.
class Texture : public Resource {
public:
    enum TextureType : int {
        kNone = 0,
        kEngine = 1,     // made by the engine's texture callbacks
        kThumbnail = 2,  // a file-browser thumbnail made by the client
    };

    using Resource::Resource;
    ~Texture() override;

    // Frees every texture of one type.
    static void FreeAllTexturesOfType(TextureType type);

    gfx::TextureHandle handle;
    gfx::TextureFormat format = gfx::TextureFormat::RGBA8;
    int width = 0;   // pixels, as last uploaded
    int height = 0;
    bool hasMips = false;
    int frame = 0;   // render-system frame of the last upload
    TextureType type = kNone;

    static TypedResourceManager<Texture> mResourceManager;
};

} // namespace KS

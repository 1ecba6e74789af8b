#pragma once

#include <cstdint>

#include "core/Archive.h"
#include "scene/SceneAsset.h"
#include "scene/SceneTestSupport.h"

namespace SceneTest {

// An empty scene built and made current in the root's scene manager, as a
// host's scene load does; null when the scene could not be built.
inline Handle<Scene> MakeCurrentScene(const SceneTestRoot& root)
{
    Handle<KS::Archive> archive = root.Make<KS::Archive>();
    const uint8_t version[4] = {1, 0, 0, 0};
    archive->Add('SVER', -1, version, sizeof(version), true);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!archive->EncodeBuffer(&bytes, size)) {
        return Handle<Scene>();
    }
    Handle<KS::SceneAsset> asset = root.Make<KS::SceneAsset>();
    if (asset->DecodeRawData(bytes, int32_t(size)) != 0) {
        delete[] bytes;
    }
    root.Manager().ConstructScene(asset);
    root.Manager().SelectScene(asset);
    return root.Manager().GetCurrentScene();
}

} // namespace SceneTest

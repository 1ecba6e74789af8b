#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/Asset.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "core/ObjectMutex.h"

namespace KS {

class Archive;
class Scene;

// A scene file (.sne). Loading decodes the file into an archive, possibly on a
// worker; building the scene from the archive happens later on the main
// thread, and the archive is dropped once the scene exists. Never lent to
// another pool's database: a scene belongs to the root it runs in.
class SceneAsset : public Asset {
public:
    // Keeps the archive of the bytes (which it adopts) and drops a scene built
    // before. No bytes, or an empty file, is the failed state with no archive.
    void DecodeRawData(ByteBuffer& bytes) override;
    // Drops the built scene.
    void Discard() override;
    // The scene is built or the archive is ready for building it.
    bool Loaded() const override;
    bool SharableAcrossPools() const override { return false; }
    // The archive lets its records go as the scene is built from them.
    // The built scene written out, owned by the caller; null and 0 when no
    // scene was built.
    ByteBuffer GetRawData(bool forExport) override;

    // Builds the scene from the archive, then drops the archive. Nothing
    // without an archive or once the scene is built. Main thread only.
    void ConstructScene();
    bool Constructed() const;
    // Null until built.
    Handle<Scene> GetScene() const;
    // Takes a scene built elsewhere as this asset's own, dropping any archive.
    void SetScene(const Handle<Scene>& scene);
    // Null before decoding and once the scene is built.
    Handle<Archive> GetArchive() const;

private:
    // Both guarded by mContentMutex: a worker may decode while the main thread asks Loaded.
    Handle<Scene> mScene;
    Handle<Archive> mArchive;
    mutable ObjectMutex mContentMutex;
};

} // namespace KS

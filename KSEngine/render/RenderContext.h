#pragma once

#include <cstdint>

#include "core/Object.h"

namespace KS {

// Collects the meshes of one root's frame and hands them to the host's
// renderer. It never calls a graphics API: everything goes through the
// process-wide host callbacks below, each named by the root's pool.
class RenderContext : public Object {
public:
    using UploadCallback = int (*)(int pool, const unsigned char* pixels, int width, int height, int channels,
                                   bool hasMips);
    using UpdateCallback = void (*)(int pool, int textureID, int level, const unsigned char* pixels, int width,
                                    int height, int channels, bool hasMips);
    using ReleaseTextureCallback = void (*)(int pool, int textureID);
    using DrawMeshesCallback = void (*)(int pool, const void* meshes, int meshCount, const float* vertices,
                                        int vertexBytes);
    using VertexBufferUpdatedCallback = void (*)(int pool, int firstVertex, const float* data, int byteCount);
    using ContextCallback = void (*)(int pool);

    // Tells the host a context exists for this pool.
    void Init() override;
    // Reset, then tells the host the context is gone.
    void Shutdown() override;
    // Tells the host to drop what it holds for this pool.
    void Reset();
    // Bracket the drawing phase of a scene frame. The draw list arrives with
    // the drawing processors; until then a frame has nothing to hand the host.
    void StartFrame() {}
    void SubmitFrame() {}

    // Each stores one pointer for every context; null switches the callback off.
    static void SetUploadCallback(UploadCallback callback);
    static void SetUpdateCallback(UpdateCallback callback);
    static void SetReleaseTextureCallback(ReleaseTextureCallback callback);
    static void SetDrawMeshesCallback(DrawMeshesCallback callback);
    static void SetVertexBufferUpdatedCallback(VertexBufferUpdatedCallback callback);
    static void SetClearGraphicsContextCallback(ContextCallback callback);
    static void SetContextCreatedCallback(ContextCallback callback);
    static void SetContextDestroyedCallback(ContextCallback callback);
};

} // namespace KS

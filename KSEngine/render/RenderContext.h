#pragma once

#include <cstdint>

#include "core/Object.h"

namespace KS {

// Collects the meshes of one root's frame and hands them to the host's
// renderer. It never calls a graphics API: everything goes through the
// process-wide host callbacks below, each named by the root's pool.
class RenderContext : public Object {
public:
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
};

} // namespace KS

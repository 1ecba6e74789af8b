#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

// A host that takes every frame the engine draws without drawing pixels: it
// hands out texture ids, takes them back, and checks each frame's records
// against what it holds. It keeps the engine's drawing side running as under
// a renderer while leaving the GPU driver's heap out of the process's. Its
// callbacks are process-wide, so one at a time.
class CountingDrawHost {
public:
    CountingDrawHost();
    ~CountingDrawHost();
    CountingDrawHost(const CountingDrawHost&) = delete;
    CountingDrawHost& operator=(const CountingDrawHost&) = delete;

    // Textures uploaded and not yet released.
    size_t LiveTextures() const;
    uint64_t Frames() const;
    // Records naming a texture not live, records reaching past the frame's
    // vertices, and updates or releases of ids not live.
    uint64_t Faults() const;
};

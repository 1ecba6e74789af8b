#pragma once

#include <cstdint>

namespace KS {

// The summary of a game object that the editor's command interface reads and
// writes. The five bindable transform values come in two orders: the floats
// as below, the ids and owners in TransformIndex order (x, y, rotation,
// scale x, scale y).
struct ObjectInfo {
    enum TransformIndex : int32_t { kX = 0, kY, kRotation, kScaleX, kScaleY, kTransformCount };

    const char* name = nullptr;       // may be null; points into the object's own string
    const char* layerPath = nullptr;  // likewise
    float x = 0.0f;                   // local values
    float y = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float rotation = 0.0f;  // degrees
    int32_t layer = 0;
    uint8_t inheritRotation = 0;
    uint8_t locked = 0;
    uint64_t variableIdentifiers[kTransformCount] = {};  // 0: a constant
    uint64_t ownerIdentifiers[kTransformCount] = {};     // 0: none, or not bound
    int32_t componentCount = 0;
};

} // namespace KS

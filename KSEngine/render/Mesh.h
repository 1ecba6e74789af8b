#pragma once

#include <cstdint>

// Codes carried in Mesh::vertexOffset by records that are commands, not drawn
// vertices. An effect layer's effect index i (1 to 11) is written as -i, the
// sphere distortion as DISTORT_SPHERE.
enum RenderCommands : int32_t {
    BLOOM = -1,
    BLUR = -2,
    NOISE = -3,
    COLOR_CONTROL = -4,
    COLOR_DESATURATE = -5,
    COLOR_SEPIA = -6,
    COLOR_FILMIC = -7,
    COLOR_CHROMATIC_ABERRATION = -8,
    VHS = -9,
    PIXELATE = -10,
    DISTORT_WAVE = -11,
    CLIP_CAPTURE = -12,
    CLIP_DRAW = -13,
    PARTICLES = -14,
    OUTLINE = -15,
    OUTLINE_LAYER = -16,
    DROP_SHADOW = -17,
    DISTORT_SPHERE = -18,
};

// One draw record of a frame, as processors append it and the host's renderer
// reads it. A plain record: the host receives an array of them as they are.
// Every field starts at 0, as command records expect of the fields they do not name.
struct Mesh {
    int32_t vertexOffset = 0;  // first vertex in the context's array; negative: a RenderCommands code
    int32_t vertexCount = 0;   // a multiple of 3 for drawn meshes; records of 0 or less are dropped
    int32_t textureId = 0;     // from RenderContext::GetTextureHandle; -1: none
    float x = 0.0f;            // stage-space origin; vertex positions are relative to it
    float y = 0.0f;
    float scaleX = 0.0f;  // times the camera zoom unless ignoreCameraZoom
    float scaleY = 0.0f;
    int32_t layer = 0;      // sort key, ascending
    float rotation = 0.0f;  // about the origin, degrees
    float tintColor[4] = {};  // red, green, blue, alpha, 0 to 1
    // UV offset u, v and UV scale u, v; the renderer clamps texture
    // coordinates when the four add up to 2 and repeats them otherwise.
    float uvOffsetScale[4] = {};  // identity: 0, 0, 1, 1
    uint64_t objectId = 0;  // ties records together; 0 on plain meshes
    bool masked = false;    // screen fade through a mask image; progress in tintColor's alpha
    bool ignoreCameraZoom = false;
    bool ignoreCameraPan = false;
    // Written by SubmitFrame: the record's range was rewritten since the last submit.
    bool verticesChanged = false;
    int32_t blendMode = 0;   // images: 0 to 6; commands: as each command says
    int32_t filterMode = 0;  // 1: point sampling and the plain program; else linear
};

namespace KS {

// The draw order: ascending layer; within a layer clip captures, then clip
// draws, then outlines, then everything else. Used with a stable sort, so
// records of equal rank keep the order they were drawn in.
bool MeshSort(const Mesh& a, const Mesh& b);

} // namespace KS

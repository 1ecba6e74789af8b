#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "graphics/GfxTypes.h"
#include "render/Mesh.h"
#include "render/RenderSystem_Base.h"

namespace KS {

class RenderProgram;
struct PlayerRenderState;

// Outlines and drop shadows around the meshes of an outlined object's
// layers: they are captured off-screen, spread by an OutlinePass into a
// distance image, and one quad at the outline record composites outline and
// shadow behind them. Captures are cached per render state and object and
// redone only when something visible changed. Main thread only.
class Outline {
public:
    struct OutlineTarget {
        gfx::FrameBufferHandle frameBuffer;  // the spread distance image, RGBA8
        int width = 0, height = 0;           // capture pixels
        float scale = 0.0f;                  // capture pixels per world unit
        float outlineWidth = 0.0f;           // capture pixels
        float radius = 0.0f;                 // spread radius, capture pixels
        float shadowColor[4] = {};
        float shadowOffset[2] = {};  // capture pixels
        float shadowSoftness = 0.0f;  // capture pixels
        float bounds[4] = {};        // min x, min y, max x, max y, relative to the first member
        float position[2] = {};      // the first member's x, y
        float origin[2] = {};        // capture's lower-left corner relative to position, world units
        float lastFraction[2] = {};
        float captureFraction[2] = {};
        int captureFrame = -1;
        std::vector<Mesh> members;  // as captured
        bool used = false;
        bool dirty = true;
    };
    using TargetMap = std::map<uint64_t, OutlineTarget>;

    explicit Outline(RenderSystem_Base& system) : mSystem(system) {}

    void Init();
    void Shutdown();
    // Renders this frame's captures, before the state's own view; vertices
    // holds vertexCount vertices of 8 floats; commands are the indices of
    // the command records among meshes, ascending, so a frame of thousands of
    // images is not searched for its few outlines. An empty list drops every target.
    void Prepare(PlayerRenderState* state, const Mesh* meshes, int count, const std::vector<int>& commands,
                 const float* vertices, size_t vertexCount, const RenderSystem_Base::CameraParams& camera);
    // Draws the outline of the record into the state's current view.
    void Draw(PlayerRenderState* state, const Mesh& outline, const RenderSystem_Base::CameraParams& camera);
    void Release(PlayerRenderState* state);

    const TargetMap* GetTargets(PlayerRenderState* state) const;

    bool MembersChanged(const OutlineTarget& target, const std::vector<Mesh>& members) const;
    // Members whose vertices lie outside the vertexCount given add nothing.
    static void MeasureBounds(OutlineTarget& target, const std::vector<Mesh>& members, const float* vertices,
                              size_t vertexCount);

private:
    void PrepareOutline(PlayerRenderState* state, TargetMap& map, const Mesh& outline, const Mesh* meshes, int count,
                        const float* vertices, size_t vertexCount, const RenderSystem_Base::CameraParams& camera);
    void Capture(PlayerRenderState* state, OutlineTarget& target, const std::vector<Mesh>& members);
    void ReleaseTarget(OutlineTarget& target);
    bool ProgramReady() const;

    RenderSystem_Base& mSystem;
    std::map<PlayerRenderState*, TargetMap> mTargets;
    const RenderProgram* mProgram = nullptr;
    gfx::VertexLayout mLayout;  // PosUVColorVertex
    gfx::UniformHandle mTexColor, mResolutionScale, mOriginRotation, mTintColor, mUVOffsetScale, mOutlineParams,
        mShadowColor, mShadowParams;
};

} // namespace KS

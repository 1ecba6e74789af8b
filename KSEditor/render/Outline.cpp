/*
 * Draws outlines and drop shadows from cached captures, one per render state and object id.
 * Prepare gathers an object's meshes, sizes its target and, when something that affects the
 * picture has changed, has Capture draw the meshes and run the OutlinePass over them. Draw then
 * places that target on the stage as a quad, with width, colours and shadow offset applied as
 * uniforms. Prepare must therefore run before Draw for the same state, and a target no longer
 * asked for is freed by the next full Prepare.
 */
#include "render/Outline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>

#include "graphics/GraphicsDevice.h"
#include "render/OutlinePass.h"
#include "render/PlayerRenderState.h"
#include "render/RenderProgram.h"
#include "render/Texture.h"

namespace KS {

namespace {

// The spread radius never exceeds this many capture pixels, and the capture's
// larger side stays near kMaxExtent: the resolution is lowered instead.
constexpr float kMaxRadius = 127.0f;
constexpr float kMaxExtent = 2040.0f;
constexpr float kPhaseTolerance = 0.01f;

bool Near(const float* a, const float* b)
{
    return std::fabs(a[0] - b[0]) < kPhaseTolerance && std::fabs(a[1] - b[1]) < kPhaseTolerance;
}

// Compares bits, so 0.0 and -0.0 count as different; the cost is one more capture, not a stale
// one.
bool SameFloats(const float* a, const float* b, int count)
{
    return std::memcmp(a, b, sizeof(float) * size_t(count)) == 0;
}

} // namespace

void Outline::Init()
{
    gfx::GraphicsDevice& device = mSystem.GetDevice();
    // Eight floats per vertex, which the corner table in Draw must match exactly because it is
    // copied in as raw memory.
    mLayout.Begin().Add(gfx::Attrib::Position, 2).Add(gfx::Attrib::TexCoord0, 2).Add(gfx::Attrib::Color0, 4).End();
    mProgram = static_cast<const RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/outline.prog"));
    mTexColor = device.CreateUniform("s_texColor", gfx::UniformType::Sampler);
    mResolutionScale = device.CreateUniform("u_resolutionScale", gfx::UniformType::Vec4);
    mOriginRotation = device.CreateUniform("u_originRotation", gfx::UniformType::Vec4);
    mTintColor = device.CreateUniform("u_tintColor", gfx::UniformType::Vec4);
    mUVOffsetScale = device.CreateUniform("u_uvOffsetScale", gfx::UniformType::Vec4);
    mOutlineParams = device.CreateUniform("u_outlineParams", gfx::UniformType::Vec4);
    mShadowColor = device.CreateUniform("u_shadowColor", gfx::UniformType::Vec4);
    mShadowParams = device.CreateUniform("u_shadowParams", gfx::UniformType::Vec4);
}

void Outline::Shutdown()
{
    for (auto& [state, map] : mTargets) {
        for (auto& [id, target] : map) {
            ReleaseTarget(target);
        }
    }
    mTargets.clear();
    // The uniforms are shared by name with the render system, which the device frees.
    mProgram = nullptr;
}

bool Outline::ProgramReady() const
{
    return mProgram != nullptr && mProgram->GetHandle().Valid();
}

const Outline::TargetMap* Outline::GetTargets(PlayerRenderState* state) const
{
    auto found = mTargets.find(state);
    return found != mTargets.end() ? &found->second : nullptr;
}

void Outline::Release(PlayerRenderState* state)
{
    // The state serves purely as a key here and is not dereferenced.
    auto found = mTargets.find(state);
    if (found == mTargets.end()) {
        return;
    }
    for (auto& [id, target] : found->second) {
        ReleaseTarget(target);
    }
    mTargets.erase(found);
}

void Outline::ReleaseTarget(OutlineTarget& target)
{
    if (target.frameBuffer.Valid()) {
        mSystem.GetDevice().Destroy(target.frameBuffer);
    }
    target.frameBuffer = gfx::FrameBufferHandle();
    target.width = 0;
    target.height = 0;
    // Marked dirty because the captured pixels are gone with the buffer.
    target.dirty = true;
}

void Outline::Prepare(PlayerRenderState* state, const Mesh* meshes, int count, const std::vector<int>& commands,
                      const float* vertices, size_t vertexCount, const RenderSystem_Base::CameraParams& camera)
{
    if (!ProgramReady() || state == nullptr) {
        return;
    }
    TargetMap& map = mTargets[state];
    // Mark and sweep: the marks are cleared here, set again by PrepareOutline, and targets still
    // unmarked at the end are released. An outline whose members have all vanished loses its
    // target this way too, since PrepareOutline returns before marking it.
    for (auto& [id, target] : map) {
        target.used = false;
    }
    for (int index : commands) {
        if (meshes[index].vertexOffset == OUTLINE) {
            PrepareOutline(state, map, meshes[index], meshes, count, vertices, vertexCount, camera);
        }
    }
    for (auto it = map.begin(); it != map.end();) {
        if (!it->second.used) {
            ReleaseTarget(it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

void Outline::PrepareOutline(PlayerRenderState* state, TargetMap& map, const Mesh& outline, const Mesh* meshes,
                             int count, const float* vertices, size_t vertexCount,
                             const RenderSystem_Base::CameraParams& camera)
{
    // The object's meshes are found by layer: the outline's own layer plus that of each
    // OUTLINE_LAYER record with the same object id. If several DROP_SHADOW records match, the last
    // one wins.
    std::set<int32_t> layers{outline.layer};
    const Mesh* shadow = nullptr;
    for (int index = 0; index < count; ++index) {
        const Mesh& mesh = meshes[index];
        if (mesh.objectId != outline.objectId) {
            continue;
        }
        if (mesh.vertexOffset == DROP_SHADOW) {
            shadow = &mesh;
        } else if (mesh.vertexOffset == OUTLINE_LAYER) {
            layers.insert(mesh.layer);
        }
    }
    // A record the draw would refuse is no member: it is neither measured nor captured.
    std::vector<Mesh> members;
    for (int index = 0; index < count; ++index) {
        const Mesh& mesh = meshes[index];
        // Negative vertex offsets mark command records, not geometry. The object id is not
        // compared here, so every unmasked mesh on a gathered layer becomes a member.
        if (mesh.vertexOffset >= 0 && !mesh.masked && layers.count(mesh.layer) != 0 &&
            RenderSystem_Base::VertexRangeFits(mesh.vertexOffset, mesh.vertexCount, vertexCount)) {
            members.push_back(mesh);
        }
    }
    const float zoom = outline.ignoreCameraZoom ? 1.0f : camera.zoom;
    if (camera.sizeX <= 0.0f || members.empty()) {
        return;
    }
    // Screen pixels per stage unit: a state 1920 pixels wide showing 960 units at zoom 1 gives G =
    // 2.
    const float G = float(state->width) * zoom / camera.sizeX;
    // Written as a negation so that NaN is refused as well as zero and negative values.
    if (!(G > 0.0f)) {
        return;
    }
    OutlineTarget& target = map[outline.objectId];
    target.used = true;
    // Bounds are kept relative to the first member, so they are measured again when the members
    // change but not when the whole object merely moves.
    if (MembersChanged(target, members)) {
        MeasureBounds(target, members, vertices, vertexCount);
        target.dirty = true;
    }
    const float position[2] = {members[0].x, members[0].y};
    std::copy(position, position + 2, target.position);

    // The scale of the outlined object's own meshes widens the outline with it.
    float F = 1.0f;
    for (const Mesh& member : members) {
        // The outline record's textureId is compared with layers here: it names the layer whose
        // first member supplies the scale. A scale of (2, -3) gives F = 3.
        if (member.layer == outline.textureId) {
            F = std::max(std::fabs(member.scaleX), std::fabs(member.scaleY));
            break;
        }
    }
    const float K = outline.uvOffsetScale[0] * F;
    const float E[2] = {shadow != nullptr ? F * shadow->uvOffsetScale[0] : 0.0f,
                        shadow != nullptr ? F * shadow->uvOffsetScale[1] : 0.0f};
    const float V = shadow != nullptr ? F * shadow->uvOffsetScale[2] : 0.0f;
    const float R0 = std::max(K, V);
    // R0 is how far the spread must reach, and O how far anything may stick out beyond the meshes,
    // both in stage units. With width K = 4, shadow offset (6, -10) and softness V = 3, R0 is 4
    // and O is 10 + 3 = 13.
    const float O = std::max(R0, std::max(std::fabs(E[0]), std::fabs(E[1])) + V);
    const float P[2] = {target.bounds[2] - target.bounds[0], target.bounds[3] - target.bounds[1]};
    const float R = (2.0f * O + std::max(P[0], P[1])) * G;
    float c = 1.0f;
    // Lowers the resolution until both limits hold. With G = 2 and R0 = 100 the radius would be
    // 200 pixels, so c becomes 0.635; if R is 4000, the side would still be 2540, so c drops to
    // 0.51 and the radius to 102. Since c only shrinks in the inner step, the radius limit stays
    // satisfied.
    if (G * R0 > kMaxRadius) {
        c = kMaxRadius / (G * R0);
        if (c * R > kMaxExtent) {
            c = kMaxExtent / R;
        }
    } else if (R > kMaxExtent) {
        c = kMaxExtent / R;
    }
    const float S = G * c;
    const float pad = std::ceil(O * S);
    // Room for the outreach on both sides plus a few spare pixels. With O = 13 and S = 2, pad is
    // 26 and margin 56, so bounds 100 units wide need 200 + 56 + 1 = 257 pixels.
    const float margin = 4.0f + 2.0f * pad;
    const int width = int(std::ceil(P[0] * S + margin)) + 1;
    const int height = int(std::ceil(P[1] * S + margin)) + 1;

    // Scale and spread radius are baked into the captured picture, so a change to either calls for
    // a new capture. Width, shadow offset, softness and colour below are stored for Draw, and
    // changing them alone costs no capture while the radius and target size stay the same.
    if (S != target.scale || R0 * S != target.radius) {
        target.scale = S;
        target.radius = R0 * S;
        target.dirty = true;
    }
    target.outlineWidth = K * S;
    target.shadowOffset[0] = E[0] * S;
    target.shadowOffset[1] = E[1] * S;
    target.shadowSoftness = V * S;
    for (int i = 0; i < 4; ++i) {
        target.shadowColor[i] = shadow != nullptr ? shadow->tintColor[i] : 0.0f;
    }
    if (width != target.width || height != target.height || !target.frameBuffer.Valid()) {
        if (target.frameBuffer.Valid()) {
            mSystem.GetDevice().Destroy(target.frameBuffer);
        }
        target.frameBuffer = mSystem.GetDevice().CreateFrameBuffer(uint16_t(width), uint16_t(height),
                                                                    gfx::TextureFormat::RGBA8, gfx::kSamplerClamp);
        target.width = width;
        target.height = height;
        target.dirty = true;
    }

    // A settled sub-pixel phase that differs from the captured one is captured
    // again, aligned to the screen's pixel grid.
    const bool snap = camera.sizeY > 0.0f && c == 1.0f;
    const float Zs = snap ? float(state->height) * zoom / camera.sizeY : S;
    const float panX = outline.ignoreCameraPan ? 0.0f : camera.panX;
    const float panY = outline.ignoreCameraPan ? 0.0f : camera.panY;
    // The first member's position in pixels, of which the fraction is the phase. At zoom 1, with
    // no pan or offset and S = 2, a position of 10.3 gives X = 20.6 and a phase of 0.6.
    const float X = ((panX + position[0]) * zoom + camera.offsetX) * S / zoom;
    const float Y = ((panY + position[1]) * zoom + camera.offsetY) * Zs / zoom;
    const float phase[2] = {X - std::floor(X), Y - std::floor(Y)};
    const bool stable = Near(phase, target.lastFraction);
    const bool captured = Near(phase, target.captureFraction);
    // A moving object changes phase from call to call and keeps its old capture; once the phase
    // repeats on two calls running, the picture is captured again for that phase.
    if (snap && stable && !captured) {
        target.dirty = true;
    }
    // Stored before the early return, because the next call needs it to tell whether the phase has
    // settled.
    std::copy(phase, phase + 2, target.lastFraction);
    if (!target.dirty) {
        return;
    }
    // The target's top left corner relative to the first member, chosen so that the bounds lie
    // centred in the target.
    float origin[2] = {(target.bounds[0] + target.bounds[2]) / 2.0f - float(width) / S / 2.0f,
                       (target.bounds[1] + target.bounds[3]) / 2.0f - float(height) / S / 2.0f};
    if (snap) {
        // Shifts the corner onto a whole pixel. With S = 2, X = 20.6 and an origin of -5.2, the
        // edge lies at pixel 10.2; flooring to 10 gives (10 - 20.6) / 2 = -5.3.
        origin[0] = (std::floor(origin[0] * S + X) - X) / S;
        origin[1] = (std::floor(origin[1] * Zs + Y) - Y) / Zs;
    }
    std::copy(origin, origin + 2, target.origin);
    std::copy(phase, phase + 2, target.captureFraction);
    Capture(state, target, members);
}

bool Outline::MembersChanged(const OutlineTarget& target, const std::vector<Mesh>& members) const
{
    // A target never captured has no stored members, so this test must precede the access to
    // target.members[0]. Prepare has already turned away an empty member list.
    if (target.captureFrame < 0 || members.size() != target.members.size()) {
        return true;
    }
    const Mesh& first = members[0];
    const Mesh& storedFirst = target.members[0];
    for (size_t index = 0; index < members.size(); ++index) {
        const Mesh& a = members[index];
        const Mesh& b = target.members[index];
        if (a.verticesChanged || a.vertexOffset != b.vertexOffset || a.vertexCount != b.vertexCount ||
            a.textureId != b.textureId || a.filterMode != b.filterMode || a.scaleX != b.scaleX ||
            a.scaleY != b.scaleY || a.rotation != b.rotation || !SameFloats(a.tintColor, b.tintColor, 4) ||
            !SameFloats(a.uvOffsetScale, b.uvOffsetScale, 4)) {
            return true;
        }
        // Positions are compared relative to each list's first member, so moving the object as a
        // whole is no change, while a part shifting against the others is.
        const float relative[2] = {a.x - first.x, a.y - first.y};
        const float stored[2] = {b.x - storedFirst.x, b.y - storedFirst.y};
        if (!Near(relative, stored)) {
            return true;
        }
        if (const Texture* texture = mSystem.FindTexture(a.textureId)) {
            // Equality counts as changed, so a texture carrying the capture's own frame number
            // leads to another capture.
            if (texture->frame >= target.captureFrame) {
                return true;
            }
        }
    }
    return false;
}

void Outline::MeasureBounds(OutlineTarget& target, const std::vector<Mesh>& members, const float* vertices,
                            size_t vertexCount)
{
    // Starts inside out, so the first vertex sets all four sides.
    float bounds[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    const Mesh& first = members[0];
    for (const Mesh& member : members) {
        if (vertices == nullptr || !RenderSystem_Base::VertexRangeFits(member.vertexOffset, member.vertexCount,
                                                                       vertexCount)) {
            continue;
        }
        const float a = member.rotation * 3.1415927f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        for (int vertex = 0; vertex < member.vertexCount; ++vertex) {
            // Vertices are eight floats apart with x and y first, and vertexOffset counts
            // vertices, not floats.
            const float* v = vertices + size_t(member.vertexOffset + vertex) * 8;
            const float x0 = v[0] * member.scaleX, y0 = v[1] * member.scaleY;
            // Scale comes first, then rotation, then the offset from the first member. At 90
            // degrees the point (10, 0) becomes (0, -10).
            const float x = x0 * c + y0 * s + (member.x - first.x);
            const float y = -x0 * s + y0 * c + (member.y - first.y);
            bounds[0] = std::min(bounds[0], x);
            bounds[1] = std::min(bounds[1], y);
            bounds[2] = std::max(bounds[2], x);
            bounds[3] = std::max(bounds[3], y);
        }
    }
    std::copy(bounds, bounds + 4, target.bounds);
}

void Outline::Capture(PlayerRenderState* state, OutlineTarget& target, const std::vector<Mesh>& members)
{
    auto* pass = static_cast<OutlinePass*>(mSystem.GetEffect(state, OUTLINE));
    // Without a pass the target stays dirty, so the next Prepare tries again.
    if (pass == nullptr) {
        return;
    }
    pass->Configure(target.width, target.height, target.radius, target.frameBuffer);
    const gfx::ViewId captureView = pass->GetView(OutlinePass::kCaptureView);
    // The capture view is pushed before the meshes are submitted, and the pass renders after them,
    // because it works on what they drew.
    mSystem.PushView(captureView);
    for (const Mesh& member : members) {
        const Texture* texture = mSystem.FindTexture(member.textureId);
        if (texture == nullptr) {
            continue;
        }
        // The target covers width / scale by height / scale stage units, starting at the first
        // member's position plus the origin.
        mSystem.SubmitMeshToCapture(state, captureView, member, texture, mSystem.PackSamplerFlags(member),
                                    mSystem.GetProgramForTexture(member, texture), float(target.width) / target.scale,
                                    float(target.height) / target.scale, target.position[0] + target.origin[0],
                                    target.position[1] + target.origin[1]);
    }
    pass->Render();
    // Members, frame number and the dirty flag are updated together, after the capture, as they
    // describe what the target now holds for MembersChanged.
    target.members = members;
    target.captureFrame = mSystem.GetFrameNumber();
    target.dirty = false;
}

void Outline::Draw(PlayerRenderState* state, const Mesh& outline, const RenderSystem_Base::CameraParams& camera)
{
    auto found = mTargets.find(state);
    if (found == mTargets.end() || !ProgramReady()) {
        return;
    }
    auto targetFound = found->second.find(outline.objectId);
    if (targetFound == found->second.end() || !targetFound->second.frameBuffer.Valid()) {
        return;
    }
    const OutlineTarget& target = targetFound->second;
    gfx::GraphicsDevice& device = mSystem.GetDevice();
    gfx::TransientVertexBuffer quad;
    if (device.GetAvailTransientVertexBuffer(6, mLayout) < 6 || !device.AllocTransientVertexBuffer(&quad, 6, mLayout)) {
        return;
    }
    // Half the target's size in stage units; dividing by the capture scale lets a capture of
    // lowered resolution still cover its full area.
    const float hw = float(target.width) / target.scale / 2.0f;
    const float hh = float(target.height) / target.scale / 2.0f;
    const float corners[6][8] = {{-hw, -hh, 0, 0, 1, 1, 1, 1}, {-hw, hh, 0, 1, 1, 1, 1, 1}, {hw, hh, 1, 1, 1, 1, 1, 1},
                                 {-hw, -hh, 0, 0, 1, 1, 1, 1}, {hw, hh, 1, 1, 1, 1, 1, 1},  {hw, -hh, 1, 0, 1, 1, 1, 1}};
    std::memcpy(quad.data, corners, sizeof(corners));
    const float zoom = outline.ignoreCameraZoom ? 1.0f : camera.zoom;
    const float panX = outline.ignoreCameraPan ? 0.0f : camera.panX;
    const float panY = outline.ignoreCameraPan ? 0.0f : camera.panY;
    // For position 100, origin -28 and a target 112 pixels wide at scale 2, hw is 28 and the
    // centre lands at 100. The current pan and position are used, so a moved object reuses its
    // capture.
    const float centreX = target.position[0] + target.origin[0] + hw + panX;
    const float centreY = target.position[1] + target.origin[1] + hh + panY;
    const bool bottomLeft = device.GetCaps().originBottomLeft;
    const float resolution[4] = {camera.sizeX, camera.sizeY, zoom, zoom};
    const float origin[4] = {centreX * zoom + camera.offsetX, centreY * zoom + camera.offsetY, 0.0f, 1.0f};
    const float uv[4] = {0.0f, bottomLeft ? 0.0f : 1.0f, 1.0f, bottomLeft ? 1.0f : -1.0f};
    const float params[4] = {target.outlineWidth, 1.0f / float(target.width), 1.0f / float(target.height), 0.0f};
    // A width of zero makes the outline fully transparent, leaving a shadow to be drawn by itself.
    const float tint[4] = {outline.tintColor[0], outline.tintColor[1], outline.tintColor[2],
                           target.outlineWidth > 0.0f ? outline.tintColor[3] : 0.0f};
    // Turns the offset from pixels into fractions of the target: 20 pixels in a target 400 wide
    // become 0.05. The sign of y follows the vertical flip in uv.
    const float shadow[4] = {target.shadowOffset[0] / float(target.width),
                             target.shadowOffset[1] / float(target.height) * (bottomLeft ? 1.0f : -1.0f),
                             target.shadowSoftness, 0.0f};
    device.SetVertexBuffer(&quad);
    device.SetUniform(mResolutionScale, resolution);
    device.SetUniform(mOriginRotation, origin);
    device.SetUniform(mUVOffsetScale, uv);
    device.SetUniform(mOutlineParams, params);
    device.SetUniform(mTintColor, tint);
    device.SetUniform(mShadowColor, target.shadowColor);
    device.SetUniform(mShadowParams, shadow);
    device.SetTexture(0, mTexColor, device.GetTexture(target.frameBuffer), gfx::kSamplerPoint | gfx::kSamplerClamp);
    // Colour is blended by source alpha, and the alpha channel of the destination is left
    // unwritten.
    device.SetState(gfx::kStateWriteRGB |
                    gfx::StateBlendFunc(gfx::BlendFactor::SrcAlpha, gfx::BlendFactor::InvSrcAlpha));
    // Goes into the state's current view, so the outline takes its place among the draws submitted
    // there.
    device.Submit(state->currentView, mProgram->GetHandle());
}

} // namespace KS

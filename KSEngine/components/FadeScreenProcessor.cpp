/*
 * Asks the screen effects for the current fade each frame and draws it with a single mesh record
 * that is kept between frames. Process picks colour, mask and texture, while UpdateQuad makes sure
 * the vertices behind the record exist and fit the window. An invisible fade returns before
 * either, so no quad is built until a fade can be seen.
 */
#include "components/FadeScreenProcessor.h"

#include <cmath>

#include "components/ScreenEffects.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "input/Device.h"
#include "project/Project.h"
#include "render/MeshUtils.h"
#include "render/RenderContext.h"

namespace KS {

namespace {

constexpr float kInvisibleAlpha = 1e-5f;
constexpr int32_t kQuadVertices = 6;

} // namespace

const char* FadeScreenProcessor::GetName() const
{
    return "FadeScreenProcessor";
}

void FadeScreenProcessor::Init()
{
    mRecord = Mesh{};
    // No vertices yet; UpdateQuad fills in the offset and replaces the position below with the
    // viewport centre.
    mRecord.vertexOffset = -1;
    mRecord.vertexCount = kQuadVertices;
    mRecord.textureId = -1;
    mRecord.x = 640.0f;
    mRecord.y = 480.0f;
    mRecord.scaleX = 1.0f;
    mRecord.scaleY = 1.0f;
    mRecord.layer = kLayer;
    mRecord.uvOffsetScale[2] = 1.0f;
    mRecord.uvOffsetScale[3] = 1.0f;
    mRecord.ignoreCameraZoom = true;
    mRecord.ignoreCameraPan = true;
    mRecord.blendMode = 1;
    mShownMask.Clear();
    mQuadBuiltFrame = -1;
}

void FadeScreenProcessor::Process()
{
    const RootServices::Found root(GetPool());
    ScreenEffects* effects = root.Get<ScreenEffects>();
    RenderContext* context = root.Get<RenderContext>();
    TimeManager* time = root.Get<TimeManager>();
    if (effects == nullptr || context == nullptr || time == nullptr) {
        return;
    }
    const float now = time->SecondsSinceStart();
    const Color color = effects->GetCurrentFadeColor(now);
    if (std::fabs(color.a) < kInvisibleAlpha) {
        return;
    }

    Handle<ImageAsset> mask = effects->GetCurrentFadeMask();
    if (!mask.Equal(mShownMask)) {
        mRecord.masked = mask.Valid();
        mShownMask = mask.Valid() ? Handle<Object>(mask) : context->GetWhiteImage();
    }

    UpdateQuad(root, context);

    // A masked fade shows its target colour from the start unless the tint is to be animated too;
    // an unmasked one uses the colour of this moment.
    const Color tint = mRecord.masked && !effects->GetAnimateTint() ? effects->GetTargetFadeColor() : color;
    mRecord.tintColor[0] = tint.r;
    mRecord.tintColor[1] = tint.g;
    mRecord.tintColor[2] = tint.b;
    mRecord.tintColor[3] = tint.a;
    if (mRecord.masked) {
        // The masked program turns the progress into the reveal.
        const float progress = effects->GetPercentComplete(now);
        // Alpha carries the progress here and no longer the colour's own alpha: at a quarter of
        // the fade it is 0.25, or 0.75 when reversed.
        mRecord.tintColor[3] = effects->GetReversed() ? 1.0f - progress : progress;
        mRecord.textureId = context->GetTextureHandle(mShownMask);
    } else {
        mRecord.textureId = context->GetTextureHandle(context->GetWhiteImage());
    }
    context->DrawMesh(mRecord);
}

void FadeScreenProcessor::UpdateQuad(const RootServices::Found& root, const Handle<RenderContext>& context)
{
    const uint64_t id = GetUniqueID();
    Device* device = root.Get<Device>();
    // A size set after this frame's quad was built carries this frame's
    // number too, so an equal stamp counts as newer: at worst one extra rebuild.
    const bool resized = device != nullptr && mQuadBuiltFrame <= device->GetWindowSizeFrame();
    if (resized) {
        // The old vertices are given up first, because the new quad is registered under the same
        // id.
        context->DiscardMesh(id);
    } else if (context->GetVertexOffsetForMesh(id) != -1) {
        return;
    }
    Project* project = root.Get<Project>();
    const float width = project != nullptr ? float(project->mStageWidth) : 0.0f;
    const float height = project != nullptr ? float(project->mStageHeight) : 0.0f;
    const int32_t offset = MeshUtils::CreateQuad(context, width, height);
    // The build frame is left unchanged on failure.
    if (offset < 0) {
        return;
    }
    context->RegisterMesh(id, offset, kQuadVertices);
    context->MarkVertexRangeChanged(offset, kQuadVertices);
    mRecord.vertexOffset = offset;
    mRecord.vertexCount = kQuadVertices;
    const Vector2 center = device != nullptr ? device->GetViewportCenter() : Vector2::ZERO;
    mRecord.x = center.x;
    mRecord.y = center.y;
    // Stamped only after a successful build. For a size set in frame 10 and a quad built in frame
    // 10, frame 11 rebuilds once more and stamps 11, after which 11 <= 10 fails and the quad is
    // kept.
    mQuadBuiltFrame = RootServices::FrameNumberOf(GetPool());
}

} // namespace KS

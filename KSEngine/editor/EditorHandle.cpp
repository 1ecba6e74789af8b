/*
 * Makes the square objects and fits their size to the zoom. Make gives a handle its name, flags,
 * bounds and inverted image; SetScale divides a fixed scale by the zoom, so it has to run again
 * when the zoom changes.
 */
#include "editor/EditorHandle.h"

#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "core/ObjectTracker.h"
#include "core/Region.h"
#include "core/RootServices.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"

namespace KS {

namespace EditorHandle {

namespace {

constexpr float kSize = 8.0f / 3.0f;
constexpr float kHalfSide = 4.0f;  // the "White" image is 8 by 8

} // namespace

Handle<GameObject> Make(int32_t pool, const char* name)
{
    Handle<GameObject> handle(ObjectTracker::GetInstance()->CreateObject<GameObject>(pool));
    if (!handle.Valid()) {
        return handle;
    }
    handle->GetName()->Set(name);
    handle->SetSaved(false);
    handle->SetEnabledFlag(false);
    handle->SetLayer(kLayer);
    Region square;
    // The square is centred on the origin, so scaling grows it evenly around the handle's
    // position.
    square.points = {{-kHalfSide, -kHalfSide}, {-kHalfSide, kHalfSide}, {kHalfSide, kHalfSide}, {kHalfSide, -kHalfSide}};
    handle->SetBounds(square);
    if (Handle<RenderImageComponent> image = handle->AddComponent<RenderImageComponent>(); image.Valid()) {
        Handle<RenderContext> context = RootServices(pool).Get<RenderContext>();
        if (context.Valid()) {
            // The render context finds its built-in images as image assets.
            image->SetImage(HandleCast<ImageAsset>(context->GetWhiteImage()));
        }
        image->SetBlending(RenderImageComponent::kInverse);
    }
    return handle;
}

void SetScale(GameObject& handle, float zoom)
{
    // At zoom 2 the scale is 4 / 3. The zoom is a divisor and must not be 0; EditorOverlay::ZoomOf
    // answers a positive one.
    const float side = kSize / zoom;
    handle.SetLocalScale({side, side});
}

} // namespace EditorHandle

} // namespace KS

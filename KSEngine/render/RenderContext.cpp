#include "render/RenderContext.h"

#include "core/SceneSwitchSubscribers.h"

namespace KS {

namespace {

// Main thread only, like every render context.
RenderContext::UploadCallback sTextureUploadCallback = nullptr;
RenderContext::UpdateCallback sTextureUpdateCallback = nullptr;
RenderContext::ReleaseTextureCallback sReleaseTextureCallback = nullptr;
RenderContext::DrawMeshesCallback sDrawMeshesCallback = nullptr;
RenderContext::VertexBufferUpdatedCallback sVertexBufferUpdatedCallback = nullptr;
RenderContext::ContextCallback sClearGraphicsCallback = nullptr;
RenderContext::ContextCallback sContextCreatedCallback = nullptr;
RenderContext::ContextCallback sContextDestroyedCallback = nullptr;

void Notify(RenderContext::ContextCallback callback, int32_t pool)
{
    if (callback != nullptr) {
        callback(pool);
    }
}

} // namespace

void RenderContext::Init()
{
    SceneSwitchSubscribers::Instance().SubscribeRootManager<RenderContext, &RenderContext::Reset>(
        SceneSwitchSubscribers::kRenderContext);
    Notify(sContextCreatedCallback, GetPool());
}

void RenderContext::Shutdown()
{
    Reset();
    Notify(sContextDestroyedCallback, GetPool());
}

void RenderContext::Reset()
{
    Notify(sClearGraphicsCallback, GetPool());
}

void RenderContext::SetUploadCallback(UploadCallback callback)
{
    sTextureUploadCallback = callback;
}

void RenderContext::SetUpdateCallback(UpdateCallback callback)
{
    sTextureUpdateCallback = callback;
}

void RenderContext::SetReleaseTextureCallback(ReleaseTextureCallback callback)
{
    sReleaseTextureCallback = callback;
}

void RenderContext::SetDrawMeshesCallback(DrawMeshesCallback callback)
{
    sDrawMeshesCallback = callback;
}

void RenderContext::SetVertexBufferUpdatedCallback(VertexBufferUpdatedCallback callback)
{
    sVertexBufferUpdatedCallback = callback;
}

void RenderContext::SetClearGraphicsContextCallback(ContextCallback callback)
{
    sClearGraphicsCallback = callback;
}

void RenderContext::SetContextCreatedCallback(ContextCallback callback)
{
    sContextCreatedCallback = callback;
}

void RenderContext::SetContextDestroyedCallback(ContextCallback callback)
{
    sContextDestroyedCallback = callback;
}

} // namespace KS

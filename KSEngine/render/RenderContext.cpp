#include "render/RenderContext.h"

#include "core/HostCallbacks.h"
#include "core/SceneSwitchSubscribers.h"

namespace KS {

namespace {

void Notify(HostCallbacks::Context HostCallbacks::*event, int32_t pool)
{
    HostCallbacks::Context callback = (*HostCallbacks::Current()).*event;
    if (callback != nullptr) {
        callback(pool);
    }
}

} // namespace

void RenderContext::Init()
{
    SceneSwitchSubscribers::Instance().SubscribeRootManager<RenderContext, &RenderContext::Reset>(
        SceneSwitchSubscribers::kRenderContext);
    Notify(&HostCallbacks::contextCreated, GetPool());
}

void RenderContext::Shutdown()
{
    Reset();
    Notify(&HostCallbacks::contextDestroyed, GetPool());
}

void RenderContext::Reset()
{
    Notify(&HostCallbacks::clearGraphicsContext, GetPool());
}

} // namespace KS

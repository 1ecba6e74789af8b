#include "mcpserver/InjectedInput.h"

#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "input/InputManager.h"
#include "mcpserver/ServerThread.h"

namespace KS {

std::vector<InjectedInput> InjectedInputQueue::sToSend;
std::vector<InjectedRelease> InjectedInputQueue::sReleases;

void SendInjectedInput(const Handle<InputManager>& input, const InjectedInput& event)
{
    if (!event.isMouse) {
        event.down ? input->KeyDownEvent(event.keyMask) : input->KeyUpEvent(event.keyMask);
        return;
    }
    const Vector2 stage(event.x, event.y);
    const Handle<CameraManager> camera = RootServices(input->GetPool()).Get<CameraManager>();
    const Vector2 window = camera.Valid() ? camera->StageSpaceToWindowSpace(stage) : stage;
    input->SetMousePosition(stage);
    if (event.down) {
        input->MouseDownEvent(window.x, window.y, event.mouseButton);
    } else {
        input->MouseUpEvent(window.x, window.y, false, event.mouseButton);
    }
}

void InjectedInputQueue::Queue(const InjectedInput& event)
{
    ServerThread::Require("Injected input");
    sToSend.push_back(event);
}

void InjectedInputQueue::QueueTap(const InjectedInput& press)
{
    ServerThread::Require("Injected input");
    InjectedInput down = press;
    down.down = true;
    InjectedRelease release;
    release.event = press;
    release.event.down = false;
    sToSend.push_back(down);
    sReleases.push_back(release);
}

void InjectedInputQueue::Deliver(bool playing)
{
    if (!playing) {
        sToSend.clear();
        sReleases.clear();
        return;
    }
    const Handle<InputManager> input = RootServices::Current().Get<InputManager>();
    if (!input.Valid()) {
        return;
    }
    for (const InjectedInput& event : sToSend) {
        SendInjectedInput(input, event);
    }
    sToSend.clear();
    size_t kept = 0;
    for (InjectedRelease& release : sReleases) {
        if (release.framesLeft-- > 1) {
            sReleases[kept++] = release;
        } else {
            SendInjectedInput(input, release.event);
        }
    }
    sReleases.resize(kept);
}

} // namespace KS

/*
 * Holds input events until the game's update can take them. Queue and QueueTap fill two shared
 * vectors on the server thread, and Deliver empties them, waiting events first and tap releases
 * after, so a release cannot overtake its press.
 */
#include "mcpserver/InjectedInput.h"

#include <algorithm>
#include <cstddef>

#include "api/VirtualInputCommands.h"
#include "mcpserver/ServerThread.h"

namespace KS {

std::vector<InjectedInput> InjectedInputQueue::sToSend;
std::vector<InjectedRelease> InjectedInputQueue::sReleases;

bool SendInjectedInput(const InjectedInput& event)
{
    return event.isMouse ? InjectMouseEvent(event.x, event.y, event.mouseButton, event.down)
                         : InjectKeyEvent(event.keyMask, event.down);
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
    // Sending stops at the first refusal, which keeps the unsent tail in order; releases do not
    // count down meanwhile.
    size_t sent = 0;
    while (sent < sToSend.size() && SendInjectedInput(sToSend[sent])) {
        ++sent;
    }
    sToSend.erase(sToSend.begin(), sToSend.begin() + std::ptrdiff_t(sent));
    if (!sToSend.empty()) {
        return;
    }
    size_t kept = 0;
    for (InjectedRelease& release : sReleases) {
        // A count of 4 falls to 3 on the press's own update and is sent three updates later; a
        // refused release returns to 1 and retries.
        if (release.framesLeft-- > 1 || !SendInjectedInput(release.event)) {
            release.framesLeft = std::max(release.framesLeft, 1);
            sReleases[kept++] = release;
        }
    }
    sReleases.resize(kept);
}

} // namespace KS

/*
 * Matches finished screenshots to the requests behind them, first in, first out. Capture and
 * Update queue a request and then ask for the screenshot; Complete takes the oldest and, by its
 * fields, passes the pixels to a receiver, records a new snapshot or updates an existing one.
 */
#include "client/SnapshotRequests.h"

#include <algorithm>

#include "api/HostInterface.h"

namespace KS {

bool SnapshotRequests::Queue(const Request& request, const Ask& ask)
{
    // Queued first, so a screenshot completed during ask() already finds its request.
    mQueue.push_back(request);
    if (!ask()) {
        mQueue.pop_back();
        return false;
    }
    return true;
}

bool SnapshotRequests::Capture(int baseIndex, ScreenshotReadyCallback receiver, const Ask& ask)
{
    return Queue(Request{-1, baseIndex, receiver}, ask);
}

bool SnapshotRequests::Update(int index, const Ask& ask)
{
    return Queue(Request{index, -1, nullptr}, ask);
}

bool SnapshotRequests::Complete(const uint8_t* pixels, int width, int height)
{
    if (mQueue.empty()) {
        return false;
    }
    const Request request = mQueue.front();
    mQueue.pop_front();
    // Tested before updateIndex, which is -1 for a receiver's request too.
    if (request.receiver != nullptr) {
        request.receiver(pixels, width, height, 4);
        return false;
    }
    if (request.updateIndex < 0) {
        RecordSnapshot(pixels, width, height, false, 4, request.baseIndex);
        return true;
    }
    // The thumbnail adopts what it is given; the screenshot's buffer stays the render system's.
    const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4;
    uint8_t* copy = new uint8_t[bytes];
    std::copy(pixels, pixels + bytes, copy);
    UpdateSnapshot(request.updateIndex, copy, width, height);
    return true;
}

} // namespace KS

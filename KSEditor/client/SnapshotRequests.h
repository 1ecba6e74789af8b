#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "shell/EditorUI.h"

namespace KS {

// The editor's requests for a screenshot of the stage, in the order they
// were made: each says what its screenshot becomes before the screenshot is
// asked for, and each completion goes to the oldest, so a second request
// never turns an update into a new snapshot. Main thread only.
class SnapshotRequests {
public:
    // Asks for the screenshot; false when it was refused, and the request is dropped.
    using Ask = std::function<bool()>;

    // A new snapshot of the objects snapshot baseIndex holds (-1: every
    // object), or the receiver's screenshot alone when one is given.
    // False when the screenshot was refused.
    bool Capture(int baseIndex, ScreenshotReadyCallback receiver, const Ask& ask);
    // Snapshot index recorded again with the screenshot as its picture.
    bool Update(int index, const Ask& ask);
    // The oldest request's screenshot, RGBA rows top first; true when a snapshot changed.
    bool Complete(const uint8_t* pixels, int width, int height);

    size_t Pending() const { return mQueue.size(); }

private:
    struct Request {
        int updateIndex = -1;
        int baseIndex = -1;
        ScreenshotReadyCallback receiver = nullptr;
    };

    bool Queue(const Request& request, const Ask& ask);

    std::deque<Request> mQueue;
};

} // namespace KS

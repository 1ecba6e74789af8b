#pragma once

#include <functional>
#include <string>
#include <vector>

union SDL_Event;

namespace KS {

// The window's side of the run loop: files dropped from the desktop are
// gathered into a new list and handed on at the next iteration with the
// pointer where they fell, and any number of size and display changes in
// one frame fold into one renderer reset. Main thread only.
class WindowDelegate {
public:
    // The pointer in window points as the drop completes; false when the
    // platform cannot tell, and the last pointer event seen stands in.
    using PointerSource = std::function<bool(float& x, float& y)>;

    struct Drop {
        std::vector<std::string> files;  // UTF-8 paths, in the order dropped
        float x = 0.0f;                  // window points
        float y = 0.0f;
    };

    explicit WindowDelegate(PointerSource pointer = {}) : mPointer(std::move(pointer)) {}

    // Takes the drop events (true; their text is freed here, as SDL asks)
    // and notes size and display changes (false: others see them too).
    bool Handle(const SDL_Event& event);
    // The last completed drop, once; false when none came since the last take.
    bool TakeDrop(Drop& drop);
    // True once after any number of size or display changes since the last call.
    bool TakeReset();
    // The last drop that held files; a drop of text alone leaves it as it was.
    const std::vector<std::string>& GetDroppedFiles() const { return mDrop.files; }

private:
    void TrackPointer(int x, int y);

    PointerSource mPointer;
    std::vector<std::string> mIncoming;  // the drop under way
    Drop mDrop;
    bool mDropWaiting = false;
    bool mResetWaiting = false;
    float mLastX = 0.0f;
    float mLastY = 0.0f;
};

} // namespace KS

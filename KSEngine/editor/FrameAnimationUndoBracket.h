#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace KS {

// Turns any number of sprite-animation edits of one object into one undo
// step: the state when the bracket opens against the state when it is
// committed, recorded only when they differ. Held by the editor of an editor
// root, for objects of that root's pool. A bracket still open when the scene
// changes closes without a step, so nothing lands on the new scene's stack.
class FrameAnimationUndoBracket {
public:
    FrameAnimationUndoBracket();
    ~FrameAnimationUndoBracket();
    FrameAnimationUndoBracket(const FrameAnimationUndoBracket&) = delete;
    FrameAnimationUndoBracket& operator=(const FrameAnimationUndoBracket&) = delete;

    // Ignored while a bracket is open, and for an object of another pool.
    void Begin(int32_t pool, uint64_t objectID, const char* name);
    // Pushes a step on the pool's undo stack when the state changed; closes the bracket either way.
    void Commit(int32_t pool);
    void Cancel() { mObjectID = 0; }
    bool IsOpen(int32_t pool) const;

private:
    struct Capture;

    // The unique id of the pool's current scene; 0 for none.
    static uint64_t CurrentSceneID(int32_t pool);

    uint64_t mObjectID = 0;  // 0: no bracket open
    uint64_t mSceneID = 0;   // the scene current when it opened
    std::string mName;
    std::unique_ptr<Capture> mBefore;  // the state at the begin; kept out of this header
};

} // namespace KS

#pragma once

#include <cstdint>

#include "scene/GameObject.h"

namespace KS {

// The frame number a processor's moves stamp on the objects of its root,
// looked up on the first change and carried to the rest of the frame's moves,
// so the thousands of objects a frame moves do not each look it up.
class CarriedFrame {
public:
    explicit CarriedFrame(int32_t pool) : mPool(pool) {}

    // What to hand GameObject::SetLocalPosition for a move of object: the
    // carried frame for an object of the root, a fresh lookup for another's.
    int32_t& For(const GameObject& object)
    {
        if (object.GetPool() == mPool) {
            return mFrame;
        }
        mOtherRoot = GameObject::kFrameUnknown;
        return mOtherRoot;
    }

private:
    int32_t mPool;
    int32_t mFrame = GameObject::kFrameUnknown;
    int32_t mOtherRoot = GameObject::kFrameUnknown;
};

} // namespace KS

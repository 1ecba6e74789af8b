/*
 * Answers path lookups from a short list searched linearly by reference value, and falls back to a
 * scene lookup per call once the list is full.
 */
#include "components/FramePathCache.h"

#include <utility>

#include "components/FollowPathComponent.h"
#include "components/PathComponent.h"
#include "scene/Scene.h"

namespace KS {

FramePathCache::FramePathCache(Handle<Scene> scene) : mScene(std::move(scene)), mHasScene(mScene.Valid())
{
    // Find returns references into this list; reserving the full capacity means adding a path
    // never moves the earlier entries.
    mFound.reserve(kCapacity);
}

const Handle<PathComponent>& FramePathCache::Find(const FollowPathComponent& follower)
{
    mUncached.Clear();
    const Handle<GameObjectReference>& reference = follower.GetPathReference();
    if (!mHasScene || !reference.Valid()) {
        return mUncached;
    }
    const uint64_t value = reference->GetValue();
    for (const auto& [key, path] : mFound) {
        if (key == value) {
            return path;
        }
    }
    if (mFound.size() < kCapacity) {
        // A null result is stored too, so a missing path is not searched for again.
        mFound.emplace_back(value, follower.GetPathComponent(*mScene));
        return mFound.back().second;
    }
    mUncached = follower.GetPathComponent(*mScene);
    return mUncached;
}

} // namespace KS

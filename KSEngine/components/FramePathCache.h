#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"

namespace KS {

class FollowPathComponent;
class PathComponent;
class Scene;

// The paths a frame's followers travel, looked up once each: many followers
// usually share a few paths, and finding an object by identifier is a hash
// lookup with references taken and given back.
class FramePathCache {
public:
    // Without a scene no follower has a path.
    explicit FramePathCache(Handle<Scene> scene);

    // The follower's path component in the scene, or null; good until the next Find.
    const Handle<PathComponent>& Find(const FollowPathComponent& follower);

private:
    // A frame's distinct paths are few; past this many they are looked up every time.
    static constexpr size_t kCapacity = 16;

    Handle<Scene> mScene;
    bool mHasScene = false;  // tested once: the scene outlives the frame
    Handle<PathComponent> mUncached;  // a path found past the capacity, or none
    std::vector<std::pair<uint64_t, Handle<PathComponent>>> mFound;  // by the value of the path reference
};

} // namespace KS

#pragma once

#include <cstdint>

// The story's global variables, written into the project file by
// write-title-scene and read by the other story scenes through these ids,
// which every writer knows without the project file at hand.
struct StoryVariables {
    // 1 after the player chose the road in the talk, 2 after the fire; 0 before.
    static constexpr const char* kChoiceName = "choice";
    static constexpr uint64_t kChoice = 0x53544F5259000001;
    // Where the player last clicked in the meadow, in the project's coordinates.
    static constexpr const char* kWalkXName = "walkX";
    static constexpr uint64_t kWalkX = 0x53544F5259000002;
    static constexpr const char* kWalkYName = "walkY";
    static constexpr uint64_t kWalkY = 0x53544F5259000003;
};

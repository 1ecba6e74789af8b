#pragma once

#include <string>
#include <vector>

// Whatever in the current root moves when a game plays, as lines of text that
// two moments of one scene can be compared by: the current scene, camera,
// running actions and sounds, the project's, scene's and actions' variables,
// and object by object its transform, its variables and the running state
// of its tweens, path followers, frame animations, flipbooks, emitters,
// shakes, physics bodies, typewriters and dialogs.
struct PlayState {
    static std::vector<std::string> Capture();
    // The lines of after that are not in before and the other way round, marked + and -.
    static std::string Difference(const std::vector<std::string>& before, const std::vector<std::string>& after);
};

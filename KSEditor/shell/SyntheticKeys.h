#pragma once

#include <vector>

namespace KS {

// Key presses the menu makes for ImGui so that the active text field
// undoes, redoes, cuts, copies or pastes by itself. This ImGui reads keys
// and modifiers as state, so a press made between frames is seen whole by
// the next frame, and released at that frame's end. Keys already down are
// left alone: a shortcut typed on the keyboard is not pressed twice.
class SyntheticKeys {
public:
    // Modifiers have no key index here; these stand for them.
    static constexpr int kCtrl = -1;
    static constexpr int kShift = -2;

    // A key index of ImGui's key state, or kCtrl or kShift.
    void Press(int key);
    // Lets go of every key pressed since the last release.
    void ReleaseAll();
    bool IsEmpty() const { return mToRelease.empty(); }

private:
    std::vector<int> mToRelease;
};

} // namespace KS

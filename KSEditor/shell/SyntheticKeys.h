#pragma once

#include <imgui.h>

namespace KS {

// A key press the menu makes for ImGui so that the active text field
// undoes, redoes, cuts, copies or pastes by itself. This ImGui sees a key
// go down only at a frame's start, so the key is pressed for the next frame
// to see whole; the chord's modifiers replace the keyboard's while that
// frame's widgets draw (the user's own keys may be let go meanwhile), and
// both are let go at its end. A key already down is left alone: a shortcut
// typed on the keyboard is not pressed twice.
class SyntheticKeys {
public:
    // A key index of ImGui's key state with exactly Ctrl and Shift as given
    // held. One chord at a time: another before it is let go is not pressed.
    void Press(int key, bool ctrl, bool shift);
    // Before the frame's widgets: a chord the frame sees holds its modifiers.
    void BeginFrame();
    // At the frame's end: a chord the frame saw is let go, the keyboard's modifiers come back.
    void ReleaseAll();
    bool IsEmpty() const { return mKey < 0; }

private:
    struct Modifiers {
        bool ctrl = false;
        bool shift = false;
        bool alt = false;
        bool super = false;
        ImGuiKeyModFlags flags = 0;
    };
    static void Apply(const Modifiers& modifiers);
    // The frame the key was pressed in: the chord is seen by the frames after it.
    bool Seen() const;

    int mKey = -1;
    int mPressedFrame = 0;
    Modifiers mChord;
    Modifiers mKeyboard;
    bool mHolding = false;
};

} // namespace KS

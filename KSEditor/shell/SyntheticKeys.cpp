#include "shell/SyntheticKeys.h"

namespace KS {

void SyntheticKeys::Press(int key, bool ctrl, bool shift)
{
    if (ImGui::GetCurrentContext() == nullptr || mKey >= 0) {
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    if (key < 0 || key >= int(IM_ARRAYSIZE(io.KeysDown)) || io.KeysDown[key]) {
        return;
    }
    io.KeysDown[key] = true;
    mKey = key;
    mPressedFrame = ImGui::GetFrameCount();
    mChord = Modifiers{ctrl, shift, false, false,
                       (ctrl ? ImGuiKeyModFlags_Ctrl : 0) | (shift ? ImGuiKeyModFlags_Shift : 0)};
}

bool SyntheticKeys::Seen() const
{
    return mKey >= 0 && ImGui::GetFrameCount() > mPressedFrame;
}

void SyntheticKeys::Apply(const Modifiers& modifiers)
{
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = modifiers.ctrl;
    io.KeyShift = modifiers.shift;
    io.KeyAlt = modifiers.alt;
    io.KeySuper = modifiers.super;
    // The fields read the merged flags, which NewFrame filled from the keyboard.
    io.KeyMods = modifiers.flags;
}

void SyntheticKeys::BeginFrame()
{
    if (ImGui::GetCurrentContext() == nullptr || mHolding || !Seen()) {
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    mKeyboard = Modifiers{io.KeyCtrl, io.KeyShift, io.KeyAlt, io.KeySuper, io.KeyMods};
    Apply(mChord);
    mHolding = true;
}

void SyntheticKeys::ReleaseAll()
{
    // A chord pressed during a frame (a command run before the widgets) waits for the next.
    if (ImGui::GetCurrentContext() == nullptr || !Seen()) {
        return;
    }
    if (mHolding) {
        Apply(mKeyboard);
        mHolding = false;
    }
    ImGui::GetIO().KeysDown[mKey] = false;
    mKey = -1;
}

} // namespace KS

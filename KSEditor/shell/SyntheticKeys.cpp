#include "shell/SyntheticKeys.h"

#include <imgui.h>

namespace KS {

namespace {

bool* StateOf(int key)
{
    ImGuiIO& io = ImGui::GetIO();
    if (key == SyntheticKeys::kCtrl) {
        return &io.KeyCtrl;
    }
    if (key == SyntheticKeys::kShift) {
        return &io.KeyShift;
    }
    return key >= 0 && key < int(IM_ARRAYSIZE(io.KeysDown)) ? &io.KeysDown[key] : nullptr;
}

} // namespace

void SyntheticKeys::Press(int key)
{
    bool* down = ImGui::GetCurrentContext() != nullptr ? StateOf(key) : nullptr;
    if (down == nullptr || *down) {
        return;
    }
    *down = true;
    mToRelease.push_back(key);
}

void SyntheticKeys::ReleaseAll()
{
    if (ImGui::GetCurrentContext() != nullptr) {
        for (int key : mToRelease) {
            *StateOf(key) = false;
        }
    }
    mToRelease.clear();
}

} // namespace KS

#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "shell/Dock.h"
#include "shell/Pane.h"

// What the popup panes that are opened once per thing they edit share.
namespace KS::detail {

// A pane's title, built before the pane (a base listed first) so that the
// pane's title can point into it.
struct OwnedTitle {
    std::string text;
};

// An editor already open for the thing asked again: shown, focused and its tab brought to the front.
inline void ShowOpenPane(Pane& pane)
{
    pane.SetOpen(true);
    ImGui::SetWindowFocus(pane.GetTitle());
    Dock::SelectWindowTab(ImHashStr(pane.GetTitle()));
}

} // namespace KS::detail

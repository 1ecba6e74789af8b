#pragma once

#include <imgui.h>

#include "shell/EditorUIFrameParameters.h"
#include "shell/Pane.h"
#include "support/UITestDriver.h"

// The driver's one window becomes the pane as the shell draws it, held over
// the rectangle at the display's corner that a benchmark's floor uses.
inline void ShowPaneFrame(UITestDriver& driver, KS::Pane* pane, ImVec2 size)
{
    driver.SetUI([pane, size] {
        if (ImGui::FindWindowByName(pane->GetTitle()) != nullptr) {
            ImGui::SetWindowPos(pane->GetTitle(), ImVec2(0.0f, 0.0f));
            ImGui::SetWindowSize(pane->GetTitle(), size);
        }
        KS::EditorUIFrameParameters parameters;
        pane->BeginPane(parameters);
        pane->UpdatePane(parameters);
        pane->EndPane(parameters);
    });
}

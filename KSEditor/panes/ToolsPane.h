#pragma once

#include "shell/Pane.h"

namespace KS {

// The stage's tools as one row of icon buttons: selection, region, text
// box and zoom, the current one highlighted. Keeps no state: the tool is
// read from the editor every frame.
class ToolsPane : public Pane {
public:
    static constexpr int kButtonCount = 4;

    ToolsPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    static void DrawToolsButtons();
};

} // namespace KS

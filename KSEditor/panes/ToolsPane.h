#pragma once

#include <imgui_internal.h>

#include "shell/Pane.h"

namespace KS {

// The stage's tools as one row of icon buttons: selection, region, text
// box and zoom, the current one highlighted. Keeps no state of the tool: it is
// read from the editor every frame.
class ToolsPane : public Pane {
public:
    static constexpr int kButtonCount = 4;

    ToolsPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    void DrawToolsButtons();
    // The button row as last drawn (screen pixels).
    const ImRect& GetRowRect() const { return mRowRect; }

private:
    ImRect mRowRect;
};

} // namespace KS

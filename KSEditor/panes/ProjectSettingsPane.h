#pragma once

#include "shell/Pane.h"

namespace KS {

// The settings kept in the open project's file, edited in place: every
// change goes to the engine at once and the project is saved at the end of
// the frame that changed it. Keeps no copy of a setting between frames.
// Today it holds the MCP Server page: the toggle that starts and stops the
// editor's MCP server, its port, and the addresses agents connect to.
class ProjectSettingsPane : public Pane {
public:
    static constexpr int kOriginLocationCount = 2;
    static constexpr int kResizeBehaviorCount = 5;
    // Indexed by the project's origin location and resize behaviour.
    static const char* const ORIGIN_LOCATION_NAMES[kOriginLocationCount];
    static const char* const RESIZE_BEHAVIOR_NAMES[kResizeBehaviorCount];

    ProjectSettingsPane(const char* title, uint32_t identifier) : Pane(title, identifier, false) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

private:
    // True when a setting changed that the project file keeps.
    bool DrawMCPServerPage();
    static void DrawCopyBlock(const char* caption, const char* text, const char* button);
};

} // namespace KS

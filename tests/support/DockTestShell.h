#pragma once

#include <string>
#include <vector>

#include "shell/Dock.h"
#include "support/UITestDriver.h"

// The editor's frame in small, for tests of docking: a full-window host with the dock space
// "DockSpace" and panes begun as the editor's are (docked into the dock
// space on first use, a close button only while floating).
class DockTestShell {
public:
    struct Pane {
        std::string Title;
        bool Open = true;
        bool Docked = false;
        bool Visible = false;
        ImGuiWindowFlags Flags = 0;
        int Frames = 0;  // frames its contents were drawn
    };

    explicit DockTestShell(UITestDriver& driver);

    Pane& AddPane(const char* title, ImGuiWindowFlags flags = 0);
    Pane* FindPane(const char* title);
    // Runs before the dock space each frame, as a layout does.
    void SetBeforeDockSpace(std::function<void()> step) { mBefore = std::move(step); }

    ImGuiID DockSpaceId() const { return ImHashStr("DockSpace"); }
    void Draw();

    // Rebuilds the dock space as one leaf of that size holding `central`.
    void ResetDockSpace(const char* central, ImVec2 size = ImVec2(1280.0f, 720.0f));
    // Splits a leaf; returns the node at `dir`, the other goes to `rest` when given.
    static ImGuiID Split(ImGuiID node, ImGuiDir dir, float ratio, ImGuiID* rest = nullptr);
    // The layout most tests start from: Project on the left (a fifth), Stage in
    // the centre, Inspector and Objects tabbed on the right (a quarter of the rest).
    struct Columns {
        ImGuiID Left = 0;
        ImGuiID Centre = 0;
        ImGuiID Right = 0;
    };
    Columns BuildColumns();

private:
    UITestDriver& mDriver;
    std::vector<Pane> mPanes;
    std::function<void()> mBefore;
};

#pragma once

#include <string>
#include <vector>

#include "shell/Dock.h"
#include "support/UITestDriver.h"

// The editor's frame in small: a full-window host with the dock space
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
    // Drawn inside the host after the panes, as the editor's modal panes are.
    void SetAfterPanes(std::function<void()> step) { mAfter = std::move(step); }
    ImGuiID DockSpaceId() const { return ImHashStr("DockSpace"); }
    void Draw();

private:
    UITestDriver& mDriver;
    std::vector<Pane> mPanes;
    std::function<void()> mBefore;
    std::function<void()> mAfter;
};

#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <vector>

namespace KS::Dock {

class DockContext;
struct DockNode;

// Keeps the dock trees and where each window is docked, by title, in the
// ImGui settings as one "[Docking][Data]" entry. The file is outside input:
// what is unsound in it (cycles, unknown parents, bad ratios, too many
// entries) is dropped and the rest loads.
class DockSettings {
public:
    // Bounds on what a file may hold; entries past them are ignored.
    static constexpr size_t kMaxNodes = 1024;
    static constexpr size_t kMaxWindows = 4096;
    static constexpr int kMaxDockOrder = 4096;
    static constexpr float kMaxNodeExtent = 100000.0f;

    static void Register(ImGuiContext& context, DockContext* dock);

    struct NodeRecord {
        ImGuiID Id = 0;
        ImGuiID Parent = 0;
        int Index = 0;
        ImGuiAxis Split = ImGuiAxis_None;
        float Ratio = 0.5f;
        int Flags = 0;
        ImGuiID Selected = 0;
        ImVec2 Size;
    };
    struct WindowRecord {
        std::string Title;
        ImGuiID Node = 0;
        int Order = -1;
    };
    // Parses one line of the entry; false for a line it does not take.
    bool ReadLine(const char* line);
    // Rebuilds the context's trees from the records read, keeping what is sound.
    void Apply(DockContext& dock);
    static void Write(DockContext& dock, ImGuiTextBuffer& out);
    void Clear();
    void MarkRead() { mRead = true; }
    bool WasRead() const { return mRead; }

private:
    bool ReadNode(const char* line);
    // Clears the central role of every central node after the first; true once one was seen.
    static bool KeepOneCentralNode(DockNode* node, bool found);
    bool ReadWindow(const char* line);

    std::vector<NodeRecord> mNodes;
    std::vector<WindowRecord> mWindows;
    bool mRead = false;  // the file had a docking entry
};

} // namespace KS::Dock

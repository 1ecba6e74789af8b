/*
 * Draws a small docked editor layout each frame and offers helpers to arrange it. The constructor
 * hands Draw to the test driver; Draw begins the host window, the dock space and then each open
 * pane, writing back into the Pane records what the dock reported. Layouts are built separately:
 * ResetDockSpace starts afresh, Split divides nodes, and DockBuilderFinish has to close the
 * sequence.
 */
#include "support/DockTestShell.h"

DockTestShell::DockTestShell(UITestDriver& driver) : mDriver(driver)
{
    // AddPane returns references into this vector, and the reserved room keeps them valid for up
    // to 32 panes; growth beyond that would move the elements.
    mPanes.reserve(32);
    // The callback holds this pointer, so the shell must stay at its address for as long as the
    // driver draws with it.
    mDriver.SetUI([this] { Draw(); });
}

DockTestShell::Pane& DockTestShell::AddPane(const char* title, ImGuiWindowFlags flags)
{
    Pane pane;
    pane.Title = title;
    pane.Flags = flags;
    mPanes.push_back(pane);
    return mPanes.back();
}

DockTestShell::Pane* DockTestShell::FindPane(const char* title)
{
    for (Pane& pane : mPanes) {
        if (pane.Title == title) {
            return &pane;
        }
    }
    return nullptr;
}

void DockTestShell::Draw()
{
    if (mBefore) {
        mBefore();
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::Begin("Editor DockSpace", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus);
    // Popped right after Begin so that the style shapes the host alone and not the panes; the
    // count matches the three pushes.
    ImGui::PopStyleVar(3);
    KS::Dock::DockSpace(DockSpaceId(), ImVec2(0.0f, 0.0f), KS::Dock::DockNodeFlags_PassthruCentralNode);
    for (Pane& pane : mPanes) {
        // A closed pane isn't begun, so its Docked, Visible and Frames keep their last values.
        if (!pane.Open) {
            continue;
        }
        if ((pane.Flags & KS::Dock::WindowFlags_NoDocking) == 0) {
            KS::Dock::SetNextWindowDockID(DockSpaceId(), ImGuiCond_FirstUseEver);
        }
        ImGui::SetNextWindowPos(ImVec2(100.0f, 100.0f), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(300.0f, 200.0f), ImGuiCond_FirstUseEver);
        // Docked still holds the previous frame's answer here, so the close button appears or goes
        // one frame after the pane floats or docks.
        pane.Visible = KS::Dock::Begin(pane.Title.c_str(), pane.Docked ? nullptr : &pane.Open, pane.Flags);
        pane.Docked = KS::Dock::IsWindowDocked();
        if (pane.Visible) {
            ImGui::Text("%s contents", pane.Title.c_str());
            ImGui::Button("Press");
            ++pane.Frames;
        }
        // Called whatever Begin returned, as ImGui requires for windows.
        KS::Dock::End();
    }
    ImGui::End();
}

// Leaves the layout unfinished so that the caller can still split the root and dock more windows
// before DockBuilderFinish.
void DockTestShell::ResetDockSpace(const char* central, ImVec2 size)
{
    mDriver.MakeCurrent();
    const ImGuiID root = DockSpaceId();
    KS::Dock::DockBuilderRemoveNode(root);
    KS::Dock::DockBuilderAddNode(root, KS::Dock::DockNodeFlags_DockSpace);
    KS::Dock::DockBuilderSetNodeSize(root, size);
    KS::Dock::DockBuilderDockWindow(central, root);
}

ImGuiID DockTestShell::Split(ImGuiID node, ImGuiDir dir, float ratio, ImGuiID* rest)
{
    ImGuiID atDir = 0;
    ImGuiID other = 0;
    KS::Dock::DockBuilderSplitNode(node, dir, ratio, &atDir, &other);
    if (rest != nullptr) {
        *rest = other;
    }
    return atDir;
}

DockTestShell::Columns DockTestShell::BuildColumns()
{
    Columns columns;
    ResetDockSpace("Stage");
    ImGuiID rest = 0;
    columns.Left = Split(DockSpaceId(), ImGuiDir_Left, 0.2f, &rest);
    // Splits what the first split left over. At 1280 wide, and ignoring separators, the left takes
    // 256, the right a quarter of the remaining 1024, also 256, and the centre keeps 768.
    columns.Right = Split(rest, ImGuiDir_Right, 0.25f, &columns.Centre);
    KS::Dock::DockBuilderDockWindow("Project", columns.Left);
    KS::Dock::DockBuilderDockWindow("Inspector", columns.Right);
    KS::Dock::DockBuilderDockWindow("Objects", columns.Right);
    KS::Dock::DockBuilderFinish(DockSpaceId());
    return columns;
}

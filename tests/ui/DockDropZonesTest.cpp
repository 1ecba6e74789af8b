#include <gtest/gtest.h>

#include "shell/Dock.h"
#include "shell/DockDropTarget.h"
#include "ui/UIRendererFixture.h"

namespace {

using namespace KS;

class DockDropZonesTest : public UIRendererFixture {
protected:
    void Shell()
    {
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->Pos);
        ImGui::SetNextWindowSize(viewport->Size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::Begin("Editor DockSpace", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        Dock::DockSpace(ImHashStr("DockSpace"), ImVec2(0.0f, 0.0f), Dock::DockNodeFlags_PassthruCentralNode);
        for (const char* title : {"Project", "Stage", "Palette"}) {
            ImGui::SetNextWindowPos(ImVec2(170.0f, 140.0f), ImGuiCond_FirstUseEver);
            ImGui::SetNextWindowSize(ImVec2(130.0f, 80.0f), ImGuiCond_FirstUseEver);
            if (Dock::Begin(title, nullptr, ImGuiWindowFlags_NoSavedSettings)) {
                ImGui::Text("%s", title);
            }
            Dock::End();
        }
        ImGui::End();
    }
};

TEST_F(DockDropZonesTest, AWindowDraggedOverANodeShowsTheFiveDropZones)
{
    Dock::CreateContext();
    auto shell = [&] { Shell(); };
    UIFrame(shell);
    const ImGuiID root = ImHashStr("DockSpace");
    Dock::DockBuilderRemoveNode(root);
    Dock::DockBuilderAddNode(root, Dock::DockNodeFlags_DockSpace);
    Dock::DockBuilderSetNodeSize(root, ImVec2(kWidth, kHeight));
    Dock::DockBuilderDockWindow("Stage", root);
    ImGuiID left = 0;
    ImGuiID centre = 0;
    Dock::DockBuilderSplitNode(root, ImGuiDir_Left, 0.3f, &left, &centre);
    Dock::DockBuilderDockWindow("Project", left);
    Dock::DockBuilderFinish(root);
    UIFrame(shell);
    UIFrame(shell);

    // The palette is taken by its title bar and held over the stage's centre zone.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(200.0f, 148.0f);
    UIFrame(shell);
    io.MouseDown[0] = true;
    UIFrame(shell);
    const ImVec2 target = Dock::DockDropTarget::GetZoneRect(Dock::DockBuilderGetNode(centre), ImGuiDir_Right).GetCenter();
    for (int step = 1; step <= 4; ++step) {
        const float t = float(step) / 4.0f;
        io.MousePos = ImVec2(200.0f + (target.x - 200.0f) * t, 148.0f + (target.y - 148.0f) * t);
        UIFrame(shell);
    }
    UIFrame(shell);
    ExpectMatchesGolden(ReadTarget(), "dock-drop-zones.png");

    io.MouseDown[0] = false;
    UIFrame(shell);
    UIFrame(shell);
    const Dock::DockNode* palette = Dock::DockBuilderGetNode(Dock::GetWindowDockIDByID(ImHashStr("Palette")));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->ParentNode->ID, centre);
}

} // namespace

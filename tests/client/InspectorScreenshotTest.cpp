/*
 * Each test brings one object or file of the sample into the inspector and compares the client's
 * last frame with a golden picture. ShowObject and ShowFile both go through Float, which opens a
 * scene and gives the inspector a fixed place and size, then they select and run more frames.
 * ShotMatches reads the picture written by the latest update, so a change to the UI needs frames
 * after it before it can be compared.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "client/SampleClientFixture.h"
#include "panes/ProjectPane.h"
#include "shell/Dock.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

// The inspector on the sample's objects, drawn by the client on EGL, floated
// and made large so that the sections below the transform are in the picture.
class InspectorScreenshotTest : public SampleClientFixture {
protected:
    void Float(const char* scene)
    {
        ASSERT_TRUE(mClient.OpenSceneFile((mProject / scene).string()));
        // The window can be looked up by name only after frames have drawn it.
        Frames(2);
        ImGuiWindow* inspector = ImGui::FindWindowByName("Inspector");
        ASSERT_NE(inspector, nullptr);
        Dock::DockContextProcessUndockWindow(inspector, true);
        // Undocking is handled by the dock code during a frame, so the position and size are set
        // after it has left its node.
        Frames(1);
        // Over the whole stage: a running emitter draws no two frames alike.
        ImGui::SetWindowPos("Inspector", ImVec2(250, 30));
        ImGui::SetWindowSize("Inspector", ImVec2(1020, 690));
    }
    void ShowObject(const char* scene, const char* name)
    {
        Float(scene);
        uint64_t found = 0;
        const ::GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        // The search stops at the first object of that name. Zero stands for not found, which the
        // assertion below turns into a failure naming the object.
        for (int i = 0; i < count && found == 0; ++i) {
            if (records[i].name != nullptr && std::string(records[i].name) == name) {
                found = records[i].id;
            }
        }
        ASSERT_NE(found, 0u) << name;
        SetSelected(found);
        Frames(3);
    }
    void ShowFile(const char* path)
    {
        // A file needs no particular scene, but Float opens one, so the file tests share this one.
        Float("Start.sne");
        auto* project = dynamic_cast<ProjectPane*>(mClient.GetEditor().GetStaticPane(kProjectPane));
        ASSERT_NE(project, nullptr);
        project->SelectPath(path);
        Frames(3);
    }
    // Scrolls the inspector so that the given share of its content is above the window.
    void Scroll(float share)
    {
        ImGuiWindow* inspector = ImGui::FindWindowByName("Inspector");
        // A share of 1 targets ScrollMax, the very end; 0.5 would target half of it. The centre
        // ratio of 0 puts the target at the window's top edge, and ImGui applies it on a following
        // frame.
        inspector->ScrollTarget.y = inspector->ScrollMax.y * share;
        inspector->ScrollTargetCenterRatio.y = 0.0f;
        Frames(3);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // A failed assertion leaves this helper alone; the calling test goes on to its
            // comparison.
            ASSERT_TRUE(mClient.Update());
        }
    }
};

TEST_F(InspectorScreenshotTest, TheWalkersTransformAndComponents)
{
    ShowObject("Start.sne", "Walker");
    EXPECT_TRUE(ShotMatches("inspector_walker.png"));
}

TEST_F(InspectorScreenshotTest, ATextBoxWithItsAlignmentAndBox)
{
    ShowObject("Title.sne", "Title");
    EXPECT_TRUE(ShotMatches("inspector_text_box.png"));
}

TEST_F(InspectorScreenshotTest, APathsPoints)
{
    ShowObject("Road.sne", "Firefly Path");
    EXPECT_TRUE(ShotMatches("inspector_path.png"));
}

TEST_F(InspectorScreenshotTest, AnEmittersGradient)
{
    ShowObject("Flipbooks.sne", "Fountain");
    // The picture is taken at the end of the content, as the first screenful does not reach that
    // far.
    Scroll(1.0f);
    EXPECT_TRUE(ShotMatches("inspector_emitter.png"));
}

TEST_F(InspectorScreenshotTest, TheTalkScenesActionLibraryAndDialogFlow)
{
    ShowObject("Talk.sne", "Talk");
    EXPECT_TRUE(ShotMatches("inspector_talk.png"));
}

TEST_F(InspectorScreenshotTest, AnImagesImportSettings)
{
    ShowFile("Images/Crate.png");
    EXPECT_TRUE(ShotMatches("inspector_image_settings.png"));
}

} // namespace
} // namespace KS

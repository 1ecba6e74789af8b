#pragma once

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "KSBuildPaths.h"
#include "api/FrameAnimationCommands.h"
#include "api/UndoCommands.h"
#include "core/TempFolder.h"
#include "panes/AnimationEditorPane.h"
#include "panes/OpenAnimationEditor.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"
#include "widgets/WidgetServices.h"

namespace KS {

// The sample's Walker in an editor root, the editor shell driven as the
// client drives it, and the Walker's sprite animation editor opened with
// "Edit Clips...". Engine frames and UI frames alternate, as in the client.
class AnimationEditorFixture : public ::testing::Test {
protected:
    static UITestDriver::Options Options() {
        UITestDriver::Options options;
        options.DisplaySize = ImVec2(1280.0f, 800.0f);
        return options;
    }

    AnimationEditorFixture() : mDriver(Options()) {
        mEditor.SetPreferencesDirectory(std::string(mTemp.Path()) + "/");
        mEditor.Initialize();
        WidgetServices::SetEditorUI(&mEditor);
        mDriver.SetUI([this] {
            mRoot.RunFrames(1);
            EditorUIFrameParameters parameters;
            mEditor.BeginFrame(parameters);
            mEditor.Update(parameters);
            mEditor.EndFrame();
            mEditor.RunQueuedCommands();
        });
    }
    ~AnimationEditorFixture() override { WidgetServices::SetEditorUI(nullptr); }

    void SetUp() override {
        const std::string project = KS_SAMPLE_PROJECT;
        ASSERT_TRUE(mRoot.LoadProject(project + "/Sample.ksp"));
        ASSERT_TRUE(mRoot.LoadScene(project + "/Start.sne"));
        mWalker = mRoot.IdsOfObjectsNamed({"Walker"})[0];
        ASSERT_TRUE(ObjectHasFrameAnimation(mWalker));
        mEditor.NotifyProjectLoaded();
        mEditor.InitializePreferences();
        // The first start's layout closes popup panes: it goes first.
        mDriver.Frames(3);
    }

    // SetUp, then "Edit Clips..."; false when the set-up failed.
    bool SetUpOpened() {
        AnimationEditorFixture::SetUp();
        if (HasFatalFailure())
            return false;
        Open();
        return mPane != nullptr;
    }
    // "Edit Clips..." and the frames the nested layouts take to settle.
    AnimationEditorPane& Open() {
        mPane = OpenAnimationEditor(mWalker);
        EXPECT_NE(mPane, nullptr);
        mDriver.Frames(4);
        return *mPane;
    }
    void ClickTab(const char* label) {
        ImRect rect;
        ASSERT_TRUE(TabRect(label, &rect)) << label;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(3);
    }
    bool TabRect(const char* label, ImRect* rect) {
        mDriver.MakeCurrent();
        ImGuiContext& g = *GImGui;
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
            ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
            if (bar == nullptr)
                continue;
            for (ImGuiTabItem& tab : bar->Tabs) {
                if (std::string(bar->GetTabName(&tab)) == label) {
                    const float x = bar->BarRect.Min.x + tab.Offset;
                    *rect = ImRect(x, bar->BarRect.Min.y, x + tab.Width, bar->BarRect.Max.y);
                    return true;
                }
            }
        }
        return false;
    }
    // A window's rectangle by its name; a child's by its parent's name and its own.
    ImRect Rect(const std::string& window) { return mDriver.WindowRect(window.c_str()); }
    std::string ChildName(const std::string& parent, const char* child) {
        mDriver.MakeCurrent();
        ImGuiWindow* window = mDriver.FindWindow(parent.c_str());
        if (window == nullptr)
            return "";
        char name[256];
        ImFormatString(name, sizeof name, "%s/%s_%08X", window->Name, child, window->GetID(child));
        return name;
    }
    ImRect ChildRect(const std::string& parent, const char* child) {
        return mDriver.WindowRect(ChildName(parent, child).c_str());
    }
    // Clicks an item drawn at the top level of a window.
    void ClickItem(const std::string& window, const char* label) {
        ImRect rect;
        ASSERT_TRUE(mDriver.FindItemRect(window.c_str(), label, &rect)) << label << " in " << window;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    // A modern combo's field, whose id lives under the combo's own label.
    void ClickCombo(const std::string& window, const char* label) {
        mDriver.MakeCurrent();
        ImGuiContext& g = *GImGui;
        ImGuiWindow* found = mDriver.FindWindow(window.c_str());
        ASSERT_NE(found, nullptr);
        const ImGuiID id = ImHashStr(label, 0, ImHashStr(label, 0, found->ID));
        g.NavId = id;
        g.NavWindow = found;
        g.NavLayer = ImGuiNavLayer_Main;
        g.NavDisableHighlight = true;
        mDriver.Frame();
        ASSERT_TRUE(g.NavIdIsAlive && g.NavId == id) << label;
        const ImRect relative = found->NavRectRel[ImGuiNavLayer_Main];
        const ImVec2 origin = found->DC.CursorStartPos;
        mDriver.Click(ImVec2(origin.x + relative.GetCenter().x, origin.y + relative.GetCenter().y));
        mDriver.Frames(2);
    }
    void PressKey(ImGuiKey key) {
        mDriver.KeyDown(key);
        mDriver.Frames(1);
        mDriver.KeyUp(key);
        mDriver.Frames(1);
    }
    // The middle of a button the modal dialog shows, by its label.
    ImVec2 DialogButton(const char* label) {
        ImRect rect;
        EXPECT_TRUE(mDriver.FindItemRect(mEditor.GetModalDialog().GetTitle(), label, &rect)) << label;
        return rect.GetCenter();
    }
    // The sequencer's geometry, as its last frame drew it.
    ImRect TimelineArea() { return ChildRect(mPane->TimelineWindow(), "TimeLine_Child"); }
    float TrackTop(int track) {
        const Sequentity::SeqRegistry& r = mPane->GetSequencer();
        const float rows = r.zoom.y + 0.5f * r.zoom.y + 2.0f * Sequentity::EditorTheme.spacing + 2.0f;
        return TimelineArea().Min.y + Sequentity::TimelineTheme.height + r.pan.y + float(track) * rows;
    }
    float TimeX(float seconds) {
        const Sequentity::SeqRegistry& r = mPane->GetSequencer();
        return r.timelineOriginX + seconds * r.pixelsPerSecond;
    }
    // A point on a frame block: at a fraction of its length, halfway down its row.
    ImVec2 OnFrame(int track, int frame, float along = 0.5f) {
        float start = 0.0f;
        for (int j = 0; j < frame; ++j)
            start += GetSequenceHoldTime(mWalker, track, j);
        const float hold = GetSequenceHoldTime(mWalker, track, frame);
        return ImVec2(TimeX(start + along * hold), TrackTop(track) + 0.5f * mPane->GetSequencer().zoom.y);
    }
    ImVec2 OnEventsRow(int track, float seconds) {
        const Sequentity::SeqRegistry& r = mPane->GetSequencer();
        return ImVec2(TimeX(seconds), TrackTop(track) + r.zoom.y + Sequentity::EditorTheme.spacing + 0.25f * r.zoom.y);
    }
    ImVec2 LibraryTile(int cell) {
        mDriver.MakeCurrent();
        const ImRect child = ChildRect(mPane->LibraryWindow(), "SpriteNav_Child");
        const float spacing = ImGui::GetStyle().ItemSpacing.x, size = 64.0f;
        const int columns = std::max(1, int((child.GetWidth() + spacing) / (spacing + size)));
        const int column = cell % columns, row = cell / columns;
        return ImVec2(child.Min.x + float(column) * (size + ImGui::GetStyle().ItemSpacing.x) + size * 0.5f,
                      child.Min.y + float(row) * (size + ImGui::GetStyle().ItemSpacing.y) + size * 0.5f);
    }

    int Clips() const {
        FrameAnimationInfo info;
        return GetFrameAnimationInfo(&info, mWalker)->sequenceCount;
    }
    std::string ClipName(int clip) const {
        AnimationSequenceInfo info{};
        GetAnimationSequenceInfo(&info, mWalker, clip);
        return info.name != nullptr ? info.name : "";
    }
    AnimationSequenceInfo Clip(int clip) const {
        AnimationSequenceInfo info{};
        GetAnimationSequenceInfo(&info, mWalker, clip);
        return info;
    }
    std::string LastUndo() const {
        const char* name = GetLastUndoOperation();
        return name != nullptr ? name : "";
    }
    // The scene file with the preview rewound to the first clip's start:
    // playback is no edit, the undo steps leave it alone, and the file keeps
    // the frame shown.
    std::string Rewound() {
        StopFrameAnimation(mWalker);
        SelectSequence(mWalker, 0);
        ResetFrameAnimation(mWalker);
        // The image takes the shown frame in the engine's frame.
        mRoot.RunFrames(1);
        return mRoot.SerializedScene();
    }
    // Edit > Undo, then Edit > Redo, as the menu runs them: the scene file
    // before the step back, and after the redo the file the step made.
    void ExpectOneUndoStep(const std::string& before, const char* name) {
        EXPECT_EQ(LastUndo(), name);
        const std::string after = Rewound();
        EXPECT_TRUE(before != after) << name << " changed nothing";
        // No frames between: a clip left playing would move on.
        mEditor.Edit_UndoLocal();
        EXPECT_EQ(EditorTestRoot::Difference(before, Rewound()), "") << name;
        mEditor.Edit_Redo();
        EXPECT_EQ(EditorTestRoot::Difference(after, Rewound()), "") << name;
        mDriver.Frames(2);
    }

    TempFolder mTemp;
    EditorTestRoot mRoot;
    UITestDriver mDriver;
    EditorUI mEditor;
    uint64_t mWalker = 0;
    AnimationEditorPane* mPane = nullptr;
};

} // namespace KS

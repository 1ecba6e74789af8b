#pragma once

#include <imgui.h>

#include <cstdint>

#include "shell/EditorUIFrameParameters.h"
#include "widgets/VariableField.h"

namespace KS {

struct FieldInfo;
struct FieldInstance;
struct StructDescription;

// A window of the editor. The shell calls BeginPane, UpdatePane and EndPane
// once a frame while the pane is open, and reads back what the base keeps
// from the last EndPane. Every concrete pane begins its window in BeginPane;
// the base begins none.
class Pane {
public:
    Pane(const char* title, uint32_t identifier, bool open) : mOpen(open), mTitle(title), mIdentifier(identifier) {}
    virtual ~Pane() = default;
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    virtual void SceneLoaded() {}
    virtual void SelectionChanged() {}
    virtual void Refresh() { mRefreshRequested = true; }
    virtual void BeginPane(const EditorUIFrameParameters&) {}
    virtual void UpdatePane(EditorUIFrameParameters&) {}
    // Records hover, focus and the window's rectangle, then ends the window.
    virtual void EndPane(const EditorUIFrameParameters&);
    // Modal panes: never saved in preferences nor placed by layouts.
    virtual bool IsPopup() const { return false; }

    bool IsOpen() const { return mOpen; }
    void SetOpen(bool open) { mOpen = open; }
    // Opens the pane with its tab in front: a pane opened for the first time
    // docks a frame or two later, when its tab can be chosen.
    void ShowInFront()
    {
        mOpen = true;
        mFrontFrames = kFrontFrames;
    }
    bool IsHovered() const { return mHovered; }
    bool IsFocused() const { return mFocused; }
    bool IsVisible() const { return mVisible; }
    bool IsDocked() const { return mDocked; }
    // Framebuffer pixels: x, y, width, height.
    const float* GetWindowRect() const { return mWindowRect; }
    bool IsRefreshRequested() const { return mRefreshRequested; }
    const char* GetTitle() const { return mTitle; }
    uint32_t GetIdentifier() const { return mIdentifier; }

    // The property editor: a record's header and field rows from its
    // reflection (defined with the widget kit).
    static float INDENT_PERCENT;
    FieldEditResult DisplayComponentHeader(const StructDescription* description, FieldInstance* fields, int component);
    void DisplayComponentFooter(VariableField::Context context, const StructDescription* description,
                                FieldInstance* fields, int component);
    FieldEditResult DisplayHeaderAndFieldInstances(VariableField::Context context,
                                                   const StructDescription* description, FieldInstance* fields,
                                                   int component);
    FieldEditResult DisplayFieldInstances(VariableField::Context context, const StructDescription* description,
                                          FieldInstance* fields, int component, int first, int last);
    FieldEditResult DisplayField(VariableField::Context context, const StructDescription* description,
                                 FieldInstance* fields);
    static FieldEditResult MergeFieldResult(FieldEditResult sofar, FieldEditResult next);
    static bool FieldHiddenByDependencies(const FieldInfo& info, const FieldInstance& cell);
    FieldEditResult DrawFieldControl(VariableField::Context context, FieldInstance& cell, const FieldInfo& info,
                                     bool showLabel);
    // Set by the action editor: number fields also offer the running action's variables.
    bool IsActionEditor() const { return mActionEditor; }
    void SetActionEditor(bool actionEditor) { mActionEditor = actionEditor; }

protected:
    // The docked panes' window: into the editor's dock space on first use,
    // a close button only while floating.
    void BeginDockedWindow(const ImVec2& firstUseSize, ImGuiWindowFlags flags);
    // The pane's window where the caller placed it; a close button when closable.
    void BeginWindow(bool closable, ImGuiWindowFlags flags);
    // A pane may narrow what counts as hovering it, after the base's EndPane.
    void SetHovered(bool hovered) { mHovered = hovered; }
    void ClearRefreshRequest() { mRefreshRequested = false; }

private:
    bool mOpen;
    bool mHovered = false;
    bool mFocused = false;
    bool mVisible = false;
    float mWindowRect[4] = {};
    bool mRefreshRequested = false;
    bool mDocked = false;
    bool mActionEditor = false;
    static constexpr int kFrontFrames = 4;
    int mFrontFrames = 0; // frames left to bring the tab in front
    const char* mTitle;  // the ImGui window name; outlives the pane
    uint32_t mIdentifier;
};

} // namespace KS

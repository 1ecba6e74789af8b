#pragma once

#include <imgui.h>

#include <imgui_internal.h>

#include <cstdint>
#include <vector>

#include "panes/OwnedTitle.h"
#include "shell/Pane.h"
#include "shell/PaneIdentifiers.h"

namespace KS {

// The script of one dialog flow component as a scrolling list of blocks:
// each block's action name and text edited in place, its assignments, its
// choices and its links, whose labels scroll to their blocks. Edits record
// no undo step; they reach the script's file when the pane is destroyed.
// It keeps only the object's id and the component's index, and closes once
// they no longer name a dialog flow.
class DialogFlowPane : private detail::OwnedTitle, public Pane {
public:
    static constexpr uint32_t kIdentifier = FourCC("DGFL");
    static constexpr float kFirstWidth = 512.0f;
    static constexpr float kFirstHeight = 768.0f;
    // Assignment and condition texts are cut at this many bytes.
    static constexpr size_t kMaxBoxText = 1023;

    // The parent (not owned) is refreshed with this pane; it may be null.
    DialogFlowPane(Pane* parent, uint64_t objectID, int componentIndex);
    // Writes the edits into the script.
    ~DialogFlowPane() override;

    // The last open pane of that component among the shell's popups; null when none or without a shell.
    static DialogFlowPane* FindDialogFlowPane(uint64_t objectID, int componentIndex);
    // Focuses the component's pane when one is open, else opens one.
    static void Open(Pane* parent, uint64_t objectID, int componentIndex);

    void Refresh() override;
    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    void EndPane(const EditorUIFrameParameters& parameters) override;

    // Where a block's link to a label was drawn this frame, in screen pixels.
    struct DrawnLink {
        int block;
        ImRect rect;
    };
    const std::vector<DrawnLink>& GetDrawnLinks() const { return mDrawnLinks; }
    uint64_t GetObjectID() const { return mObjectID; }
    int GetComponentIndex() const { return mComponentIndex; }

private:
    bool NamesDialogFlow() const;
    void DrawActionName(int block, const ImVec4& shade, ImU32 textColour);
    void DrawText(int block, const ImVec4& shade);
    void DrawAssignments(int block, ImU32 textColour);
    // Each link's target as a link; true when one was clicked.
    bool DrawBranches(int block);
    bool DrawAutoLinks(int block, ImU32 textColour);
    bool DrawTarget(int block, const char* label);

    int mComponentIndex;
    uint64_t mObjectID;
    Pane* mParentPane;
    bool mPlacePending = true;
    int mScrollToBlock = -1; // from a link's click to the next frame's scroll
    std::vector<DrawnLink> mDrawnLinks; // emptied as each frame's blocks begin
};

// The text wrapped inside a filled, outlined box; the cursor moves down by
// twice the padding and the item spacing, not by the box's height.
void DrawInBox(const char* text, float margin, float padding, ImDrawList* drawList, const ImU32& borderColour);

} // namespace KS

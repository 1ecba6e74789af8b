#pragma once

#include <imgui.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "panes/ActionPaneBase.h"
#include "panes/OwnedTitle.h"
#include "shell/PaneIdentifiers.h"

namespace KS {

// The popup pane that edits one action sequence of one object: its actions
// as rows with their sub-sequences drawn inline, reordered and moved between
// sequences by dragging (also in from the palette), copied, pasted,
// duplicated, enabled, disabled and removed, and new ones added by type.
// It keeps only ids: a sequence that is gone shows no rows. Every change is
// a command, and so one undo step.
class ActionEditorPane : private detail::OwnedTitle, public ActionPaneBase {
public:
    static constexpr uint32_t kIdentifier = kActionEditorIdentifier;
    // Deeper sub-sequences are not drawn: only a damaged file nests so far.
    static constexpr int kMaxDepth = 64;
    static constexpr float kPaneSide = 512.0f;
    static constexpr float kCascadeX = 50.0f;
    static constexpr float kCascadeY = 75.0f;

    // The label may be null or empty.
    ActionEditorPane(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel);

    // The last open editor of that sequence among the shell's popups; null when none or without a shell.
    static ActionEditorPane* FindActionEditorPane(uint64_t sequenceID);
    // Focuses the sequence's editor when one is open, else opens one.
    static void Open(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel);
    // One setting for every action editor, not saved between runs.
    static bool GetShowInlineActions() { return sShowInlineActions; }
    static void SetShowInlineActions(bool show) { sShowInlineActions = show; }

    void Refresh() override;
    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // Draws the sequence's rows and its end zone; true when the list changed
    // this frame, so the caller stops drawing.
    bool DrawActionList(uint64_t sequenceID, int depth);

    uint64_t GetSequenceID() const { return mSequenceID; }
    uint64_t GetOwnerObjectID() const { return mOwnerObjectID; }
    ImVec2 GetPlacedPosition() const { return mPlacedPosition; }

private:
    using RowKey = std::pair<uint64_t, int>;
    struct RowSize {
        float height = 0.0f;
        float labelWidth = 0.0f;
    };
    // What the rows of one list asked for while they were drawn, applied after them.
    struct ListEdits {
        bool write = false;
        bool changed = false;
        int remove = -1;
        int paste = -1;
        int duplicate = -1;
    };

    void PlaceCascaded();
    bool OwnerInScene() const;
    void DrawTypePicker(bool owned);
    // A dropped row: moved within the sequence, else moved or copied in from another one.
    bool DropRow(const ImGuiPayload* payload, uint64_t sequenceID, int targetIndex);
    bool InOpenChain(uint64_t sequenceID, int index) const;
    bool SequenceOnOpenChain(uint64_t sequenceID) const;
    void DrawRowMenu(ActionList& list, int index, uint64_t sequenceID, ListEdits& edits);
    bool DrawSubSequences(const ActionList& list, int index, uint64_t sequenceID, int depth, const ImVec2& rowBottom,
                          const ImVec4& colour);
    void DrawEndZone(uint64_t sequenceID, int count, int depth, ListEdits& edits);
    void ApplyEdits(ActionList* list, uint64_t sequenceID, const ListEdits& edits);

    static bool sShowInlineActions;

    uint64_t mSequenceID;
    uint64_t mOwnerObjectID;
    int mActionTypeIndex = 0;
    int32_t mActionType = -1; // the type "Add Action" adds; -1 until the picker's first frame
    bool mPlacePending = true;
    ImVec2 mPlacedPosition = ImVec2(0.0f, 0.0f);
    std::vector<RowKey> mOpenChain; // actions whose sub-sequences are being drawn, outermost first
    std::map<RowKey, RowSize> mRowCache;
};

} // namespace KS

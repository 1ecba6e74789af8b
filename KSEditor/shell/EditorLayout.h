#pragma once

#include <cstdint>

#include "shell/StaticWindowPane.h"

namespace KS {

class EditorUI;
namespace Dock {
struct DockNode;
}

// The two built-in arrangements of the dock space, default and simple. A
// layout is applied in two phases of one frame: the tree is built before
// the panes are drawn, and after they were drawn every pane that is not
// where the layout put it is moved back and the tabs are ordered.
class EditorLayout {
public:
    enum State : int32_t {
        kNone = 0,
        kApplyDefault = 1,
        kDefaultBuilt = 2,
        kApplySimple = 3,
        kSimpleBuilt = 4,
    };

    static constexpr const char* kDockSpaceName = "DockSpace";
    // The dock space's id, the same wherever it is asked for.
    static uint32_t DockSpaceId();
    static constexpr float kSideColumnRatio = 0.2f;
    static constexpr float kRightColumnRatio = 0.25f;

    void Request(State state) { mState = state; }
    State GetState() const { return mState; }
    // Set at construction: the first frame applies the default layout.
    void SetResetRequested(bool requested) { mResetRequested = requested; }
    bool IsResetRequested() const { return mResetRequested; }
    uint32_t GetDockId(int pane) const { return pane >= 0 && pane < kStaticPaneCount ? mDockIds[pane] : 0; }

    // BeginFrame's phase, before the dock space is laid out.
    void BeforeDockSpace(EditorUI& editor);
    // Update's phase, after every pane was drawn.
    void AfterPanes(EditorUI& editor);
    // The listed panes' tabs to the front of the first one's node, in order.
    void OrderPaneTabs(const EditorUI& editor, const int* panes, int count);
    // In the node and below: the tab of the lowest dock order is selected.
    static void SelectLeftmostTabs(Dock::DockNode* node);

private:
    void ApplyLayout(EditorUI& editor, State state);
    void FinalizeLayout(EditorUI& editor, State state);
    void OpenAndDockPane(EditorUI& editor, int pane, uint32_t dockId);

    State mState = kNone;
    bool mResetRequested = true;
    uint32_t mDockIds[kStaticPaneCount] = {};
};

} // namespace KS

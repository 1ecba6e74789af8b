#pragma once

#include <imgui.h>

#include <imgui_internal.h>

#include <cstdint>
#include <vector>

#include "shell/Pane.h"

namespace KS {

struct ActionInfo;
struct ActionList;

// What the two panes that show actions share: one action drawn as a framed
// row in its category's colour (a header with a collapsing arrow, the name
// and a remove button; the summary when closed, the fields and the wait
// button when open), and the editors of the case statement and the object
// overlap, whose parallel arrays the generic field rows cannot keep in step.
// Rows only edit the cells they are given; the caller writes them back.
class ActionPaneBase : public Pane {
public:
    // What RenderAction reports.
    enum RowResult : int {
        kRowUnchanged = 0,
        kRowChanged = 1,   // a field or the wait mode changed
        kRowCommitted = 2, // a field editor ended its edit
        kRowRemoved = 3,   // the remove button was pressed
    };

    // Where a row (index -1: a list's end zone) was drawn this frame, in screen pixels.
    struct DrawnRow {
        uint64_t sequenceID;
        int index;
        ImRect rect;
    };

    using Pane::Pane;

    const std::vector<DrawnRow>& GetDrawnRows() const { return mDrawnRows; }

    // Clears the forced arrow state at the end of every frame.
    void EndPane(const EditorUIFrameParameters& parameters) override;

    // Draws one row; bottomLeft receives the screen position after its contents.
    int RenderAction(const ActionInfo* info, FieldInstance* fields, uint64_t ownerObjectID, uint64_t sequenceID,
                     int index, const ImVec4& colour, ImVec2& bottomLeft);
    // 1 when anything changed, else 0 (also for a null description).
    int DisplayCaseStatement(VariableField::Context context, const StructDescription* description,
                             FieldInstance* fields, int unused);
    int DisplayCheckObjectIntersection(VariableField::Context context, const StructDescription* description,
                                       FieldInstance* fields, int unused);

protected:
    // While set, every row drawn forces its arrow to mAllArrowsOpen first: an
    // Alt-click sets it for the rows below, a pane may start with it set.
    bool mSetAllArrows = false;
    bool mAllArrowsOpen = false;
    std::vector<DrawnRow> mDrawnRows; // emptied as each frame's rows begin

private:
    bool DrawArrowAndHeader(const ActionInfo& info, uint64_t sequenceID, int index);
    int DrawOpenFields(VariableField::Context context, const ActionInfo& info, FieldInstance* fields);
    int DrawWaitButton(const ActionInfo& info, FieldInstance* fields, uint64_t sequenceID, int index);
    // The value/action table of both custom editors over two parallel array cells.
    int DrawParallelTable(VariableField::Context context, const StructDescription* description, FieldInstance* fields,
                          int valueField, int actionField, const char* valueHeader);
};

} // namespace KS

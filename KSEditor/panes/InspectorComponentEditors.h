#pragma once

#include <cstdint>

#include "widgets/DragDrop.h"
#include "widgets/VariableField.h"

namespace KS {

class Pane;
struct FieldInstance;
struct StructDescription;

// The inspector's sections for the components whose fields need more than a
// row each: image, text box, sprite animation, action library, dialog flow,
// path and particle emitter. Each edits the borrowed cells in place, marks
// what it changed and answers like the generic display; some buttons call a
// command at once instead.
class InspectorComponentEditors {
public:
    explicit InspectorComponentEditors(Pane& pane) : mPane(pane) {}

    // The section for the component's type; the generic one for any other.
    FieldEditResult Display(VariableField::Context context, const StructDescription* description,
                            FieldInstance* fields, int component);

    FieldEditResult DisplayRenderImageComponent(VariableField::Context context, const StructDescription* description,
                                                FieldInstance* fields, int component);
    FieldEditResult DisplayTextComponent(VariableField::Context context, const StructDescription* description,
                                         FieldInstance* fields, int component);
    FieldEditResult DisplayFrameAnimationComponent(VariableField::Context context,
                                                   const StructDescription* description, FieldInstance* fields,
                                                   int component);
    FieldEditResult DisplayActionLibraryComponent(VariableField::Context context,
                                                  const StructDescription* description, FieldInstance* fields,
                                                  int component);
    FieldEditResult DisplayDialogFlowComponent(VariableField::Context context, const StructDescription* description,
                                               FieldInstance* fields, int component);
    FieldEditResult DisplayPathComponent(VariableField::Context context, const StructDescription* description,
                                         FieldInstance* fields, int component);
    FieldEditResult DisplayParticleComponent(VariableField::Context context, const StructDescription* description,
                                             FieldInstance* fields, int component);
    // The start colour, the array's colours and the end colour as one row of stops.
    bool DisplayParticleGradient(VariableField::Context context, const char* label, FieldInstance& start,
                                 FieldInstance& colours, FieldInstance& end, int component);

    // Moves element from to position to, shifting those between; false when either is outside the count.
    static bool MoveElement(FieldInstance& array, int from, int to);
    static void RemoveElement(FieldInstance& array, int index);

private:
    // Opens the section: false when there is no more to draw (no description,
    // the header asked for removal, fewer fields than the editor reads), the
    // section closed again and result set.
    bool BeginSection(VariableField::Context context, const StructDescription* description, FieldInstance* fields,
                      int component, int fieldsNeeded, FieldEditResult& result);
    FieldEditResult Generic(VariableField::Context context, const StructDescription* description,
                            FieldInstance* fields, int first, int last);

    Pane& mPane;
    DragDrop mDragDrop;  // the action library's rows
};

} // namespace KS

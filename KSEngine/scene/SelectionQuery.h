#pragma once

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class GameObject;

// What the drawing processors ask of the editor's selection, which sits on a
// floor above them.
class SelectionQuery : public Object {
public:
    ~SelectionQuery() override;

    // The handle is valid and the object is in the current selection.
    virtual bool IsSelected(const Handle<GameObject>& object) const = 0;
    // The user is dragging the selection with the mouse.
    virtual bool IsDraggingSelection() const = 0;
};

} // namespace KS

#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class GameObject;

// What drawing processors ask of an editor root's selection, implemented by
// the selection manager above them. A player root has none.
class ObjectSelection : public Object {
public:
    virtual bool IsSelected(const Handle<GameObject>& object) const = 0;
    // Changes whenever the selection does; equal signatures mean the same selection.
    virtual uint64_t GetSelectionSignature() const = 0;
    virtual int32_t GetSelectedCount() const = 0;
    // Null outside 0 to count - 1.
    virtual Handle<GameObject> GetSelected(int32_t index) const = 0;
    // The user is dragging the selection with the mouse.
    virtual bool IsDraggingSelection() const = 0;
};

// The selection of the pool's root; null without a selection manager.
Handle<ObjectSelection> SelectionOf(int32_t pool);

} // namespace KS

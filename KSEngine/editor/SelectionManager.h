#pragma once

#include <vector>

#include "components/ObjectSelection.h"
#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class GameObject;

// The selected objects of one root.
class SelectionManager : public ObjectSelection {
public:
    void Shutdown() override;

    // The handle is valid and the object is in the current selection.
    bool IsSelected(const Handle<GameObject>& object) const override;
    uint64_t GetSelectionSignature() const override { return mSignature; }
    int32_t GetSelectedCount() const override { return int32_t(mSelection.size()); }
    Handle<GameObject> GetSelected(int32_t index) const override;
    bool IsDraggingSelection() const override { return mDragging; }
    // Set while the mouse drags the selection.
    void SetDragging(bool dragging) { mDragging = dragging; }
    // The selection becomes the object alone; an invalid handle empties it
    // and any drag of the old selection ends.
    void SetSelection(const Handle<GameObject>& object);

    // When the old object is selected in its root's selection, the new one
    // alone becomes the selection: a rebuilt snippet instance stays selected.
    static void FollowReplacedObject(const Handle<GameObject>& oldObject, const Handle<GameObject>& newObject);

private:
    std::vector<Handle<GameObject>> mSelection;  // in the order selected
    uint64_t mSignature = 0;                     // bumped by every change of the selection
    bool mDragging = false;
};

} // namespace KS

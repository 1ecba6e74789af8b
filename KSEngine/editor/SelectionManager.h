#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "components/ObjectSelection.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/Region.h"
#include "core/UniqueIDSet.h"
#include "core/Vector2.h"

namespace KS {

class GameObject;
class Scene;

// The selected objects of one root, the editor helper held as the selected
// control, and the mouse drag of either: threshold, Shift axis lock, Option
// snapping to other objects' edges (shown by two guideline objects) and grid
// snapping. Distances are screen distances divided by the camera zoom. It
// follows scene switches. Main thread only.
class SelectionManager : public ObjectSelection {
public:
    class SceneChangedEventReceiver;

    enum Axis : int32_t { kNoAxis = -1, kAxisX = 0, kAxisY = 1 };

    // One object's part in the current drag.
    struct DragData {
        bool started = false;      // passed the start threshold
        bool constrained = false;  // the axis lock or a snap acted on it
        int32_t lockedAxis = kNoAxis;
        float lockedValue = 0.0f;
        Vector2 startPosition;     // world, when its drag started
        Vector2 freePosition;      // where it returns when the modifiers are let go
    };

    void Init() override;
    void Shutdown() override;

    // An editor helper ("__Bounds Point", "__Pivot", ...): never saved,
    // picked only as the control.
    static bool IsEditorHelper(const GameObject& object);

    // Picking. Helpers nearest by centroid of their bounds, then by index;
    // objects topmost first, passing over locked ones.
    Handle<GameObject> FindControlAtPoint(const Vector2& point, const Handle<Scene>& scene) const;
    Handle<GameObject> FindObjectAtPoint(const Vector2& point) const;
    bool IsObjectAtPointSelected(const Vector2& point) const;

    // The object under the point becomes the only selection, or the control
    // when it is a helper; nothing under it clears everything. Returns what was found.
    Handle<GameObject> SetSelection(const Vector2& point);
    // The object alone; an invalid handle empties the list. Ends any drag.
    void SetSelection(const Handle<GameObject>& object);
    // Null when nothing changed.
    Handle<GameObject> AddSelection(const Vector2& point);
    // Appended unless already selected.
    void AddSelection(const Handle<GameObject>& object);
    void AddSelection(Handle<GameObject>&& object);
    // Room for count more objects, so adding a range does not grow the list and its set again and again.
    void ReserveSelection(size_t count);
    // Asks for the memory an AddSelection of the object with this unique id reads first.
    void PrefetchSelection(uint64_t uniqueID) const { mSelectedIDs.Prefetch(uniqueID); }
    // A Shift-click on a selected object keeps the selection as it is.
    void RemoveSelection(const Vector2& point) { (void)point; }
    // The first entry of the object; the others keep their order.
    void RemoveSelection(const Handle<GameObject>& object);
    void RemoveSelectionByIndex(int32_t index);
    // The objects of those unique ids leave; the others keep their order. One pass.
    void RemoveSelections(const uint64_t* uniqueIDs, size_t count);
    // Every saved object of the current scene that is no helper, locked and disabled ones too.
    void SelectAll();
    // The list only.
    void ClearSelectedObjects();
    // The list, the control, the drag state and the guidelines.
    void ClearSelection();
    void ClearSelectedControl();
    const Handle<GameObject>& GetSelectedControl() const { return mControl; }

    // ObjectSelection
    bool IsSelected(const Handle<GameObject>& object) const override;
    // FNV-1a over the persistent identifiers in selection order, word by word.
    uint64_t GetSelectionSignature() const override;
    int32_t GetSelectedCount() const override { return int32_t(mSelection.size()); }
    // Grows when the list reads differently than at the last ask.
    uint64_t GetRevision() const;
    Handle<GameObject> GetSelected(int32_t index) const override;
    bool IsDraggingSelection() const override { return mDragging; }
    void SetDragging(bool dragging) { mDragging = dragging; }

    // One mouse-drag event: the control, or else every selected object, moves
    // by the stage delta once the drag has passed its threshold.
    void DragSelection(const Vector2& delta, const Vector2& position);
    void DragIndividualObject(const Handle<GameObject>& object, const Vector2& delta, bool threshold);
    // Mouse-up: the records go, the guidelines hide.
    void StopDraggingSelection();

    // The earliest vertex wins ties; nothing written for an empty region.
    static void FindBoundingPoints(const Region& region, Vector2& leftmost, Vector2& rightmost, Vector2& highest,
                                   Vector2& lowest);
    // a, b: the low and high edge of the object snapped to; c, d: the dragged
    // object's. The offset that aligns them best (abutting before same-side)
    // and the edge it aligns to.
    static void FindShortestDistance(float a, float b, float c, float d, float& edge, float& offset);

    // Shows the horizontal guideline at y = value, or the vertical one at x = value.
    void SetGuideline(bool horizontal, float value);
    void HideGuidelines();
    Handle<GameObject> MakeGuidelineObject() const;

    // The new scene's objects of the selected identifiers, in the old order; the control goes.
    void SceneChanged(const Handle<Scene>& scene);
    // Objects no longer in the current scene (their creation undone, a
    // deletion redone) leave the selection.
    void DropObjectsOutsideScene();

    // When the old object is selected in its root's selection, the new one
    // alone becomes the selection: a rebuilt snippet instance stays selected.
    static void FollowReplacedObject(const Handle<GameObject>& oldObject, const Handle<GameObject>& newObject);

private:
    // The camera's zoom; 1 without a camera.
    float Zoom() const;
    Handle<Scene> CurrentScene() const;
    bool IsKeyHeld(int32_t key) const;
    // The selection as the objects of scene with the same identifiers.
    void KeepObjectsOf(const Handle<Scene>& scene);
    void ResetDrag();
    // Option snapping: the target moved so that an edge meets another object's edge.
    void SnapToEdges(const Handle<GameObject>& object, const Vector2& delta, Vector2& target);
    void SnapToGrid(Vector2& target) const;
    void ReleaseGuidelines();
    // The list becomes objects, an object listed twice kept at its first place.
    void AssignSelection(std::vector<Handle<GameObject>> objects);

    // What the list was last checked against: the scene, its membership and the list's edits.
    struct SceneCheck {
        uint64_t scene = 0;
        uint64_t membership = 0;
        uint64_t edits = 0;
        bool operator==(const SceneCheck&) const = default;
    };

    std::vector<Handle<GameObject>> mSelection;  // in the order selected, each object once
    UniqueIDSet mSelectedIDs;                    // the unique ids of mSelection
    uint64_t mEdits = 0;                         // grows with every change of the list
    SceneCheck mChecked;                         // as of the last DropObjectsOutsideScene
    mutable std::vector<uint64_t> mNotedIds; // the list's unique ids at the last GetRevision
    mutable uint64_t mNotedEdits = ~uint64_t(0); // mEdits at the last GetRevision
    mutable uint64_t mRevision = 0;
    Handle<GameObject> mControl;
    Handle<GameObject> mHorizontalGuideline;
    Handle<GameObject> mVerticalGuideline;
    bool mDragging = false;
    std::map<uint64_t, DragData> mDragRecords;  // by persistent identifier
    Vector2 mPendingOffset;                     // dragged before the threshold was passed
    Handle<SceneChangedEventReceiver> mReceiver;
};

} // namespace KS

#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Region.h"
#include "core/Vector2.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class Scene;
class SelectionManager;

// The editor's handles on a selected object's bounds: one per vertex and one
// on the pivot. The selection manager drags them; each frame this turns the
// handles' places into an edit of the object by its render-bounds mode and
// puts the handles back on its vertices. It records nothing: the drag's
// undo step is the mouse handling's.
class BoundsEditorProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseFollow, 'RBND'> {
public:
    void Process() override;
    const char* GetName() const override;

    // A hidden, unsaved vertex handle added to the scene.
    Handle<GameObject> MakeBoundsPoint(const Handle<Scene>& scene) const;

    // After vertex i of a box moved, its two neighbours follow so the box stays axis-aligned.
    static void ConstrainRegionToRectangle(int32_t i, Region& region);
    static int32_t RectOppositeIndex(int32_t i) { return (i + 2) % 4; }
    // Vertex i set so the box takes the object's image aspect (1 without an
    // image); false, changing nothing, for an aspect that is not positive.
    static bool ConstrainToAspectRatio(int32_t i, const GameObject& object, const Vector2& delta, Region& region);
    // World polygon about centre into the object's unrotated, unscaled frame, and back.
    static Region WorldToLocalSpaceWithCentroid(const GameObject& object, const Region& region, const Vector2& centre);
    static Region LocalToWorldSpaceWithCentroid(const GameObject& object, const Region& region, const Vector2& centre);

    const std::vector<Handle<GameObject>>& GetBoundsPoints() const { return mBoundsPoints; }
    const Handle<GameObject>& GetPivot() const { return mPivot; }

private:
    struct Modifiers {
        bool shift = false;
        bool control = false;
    };
    void DragPivot(const SelectionManager& selection, const Modifiers& keys) const;
    void DragVertex(GameObject& object, int32_t mode, const Handle<GameObject>& control, const Modifiers& keys) const;
    // A box vertex moved: resized (text boxes) or scaled (boxes).
    void DragBoxVertex(GameObject& object, int32_t mode, int32_t i, Region world, const Vector2& centre,
                       bool shift) const;
    void DragImageVertex(GameObject& object, int32_t i, Region world, const Vector2& centre, bool shift) const;
    void PlaceHandles(GameObject& object, const Handle<Scene>& scene, bool control);

    std::vector<Handle<GameObject>> mBoundsPoints;  // entry k on vertex k; only grows
    Handle<GameObject> mPivot;
    float mZoom = 1.0f;  // this frame's
};

} // namespace KS

#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Vector2.h"
#include "editor/KeptPathBounds.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class InputManager;
class PathComponent;
class Scene;
class SelectionManager;

// The editor's handles on a selected path's control points. Each frame the
// points follow the path object's children, a dragged handle moves its point,
// a double-click inside the path's bounds inserts one where the path passes
// nearest, and a drag or an insertion fits the bounds around the points. The
// drag's undo step is the mouse handling's; an insertion records its own.
class PathProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseFollow, 'PTHC'> {
public:
    // Stage units between the outermost points and the fitted bounds.
    static constexpr float kBoundsMargin = 15.0f;

    void Process() override;
    const char* GetName() const override;

    const std::vector<Handle<GameObject>>& GetHandles() const { return mHandles; }
    // Where a point at the stage position goes: appended for paths of at most
    // one child, else after the nearest sample of the path.
    static int32_t InsertionIndex(const GameObject& object, const PathComponent& path, const Vector2& position);
    // Every path of the scene follows its object's children now, and one
    // without bounds gets them around its points. Both are saved, so the undo
    // stack calls this as a scene opens and whenever a step is recorded,
    // undone or redone: what a step does to the children it does to the path.
    static void Settle(const Scene& scene);
    // Every path's bounds now.
    static std::vector<KeptPathBounds> CaptureBounds(const Scene& scene);
    // Undo or redo of a step that left a path's bounds as they were gives
    // them back as kept, and the next frame refits no path's bounds for what
    // the step moved: they are the bounds that went with it.
    static void PutBackBounds(const Scene& scene, const std::vector<KeptPathBounds>& shown,
                              const std::vector<KeptPathBounds>& kept);

private:
    static void SynchronisePoints(const GameObject& object, PathComponent& path, int32_t frame);
    static void FollowChildren(const GameObject& object, PathComponent& path);
    void InsertOnDoubleClick(const Handle<GameObject>& object, PathComponent& path, const InputManager& input,
                             SelectionManager& selection);
    // True when it moved a point.
    bool DragPoint(PathComponent& path, const SelectionManager& selection) const;
    void PlaceHandles(const PathComponent& path, const Handle<Scene>& scene, float zoom);
    static void FitBounds(GameObject& object, const PathComponent& path);

    std::vector<Handle<GameObject>> mHandles;  // entry k on point k; only grows
    bool mPressLatch = false;                  // a press was seen on a selected path
    bool mBoundsKept = false;                  // an undo or redo gave the bounds back since the last frame
};

} // namespace KS

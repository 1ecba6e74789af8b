#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Vector2.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class InputManager;
class PathComponent;
class Scene;
class SelectionManager;

// The editor's handles on a selected path's control points. Each frame the
// points follow the path object's children, a dragged handle moves its point,
// a double-click inside the path's bounds inserts one where the path passes
// nearest, and the bounds are fitted around the points. The drag's undo step
// is the mouse handling's; an insertion records its own.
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

private:
    void SynchronisePoints(GameObject& object, PathComponent& path, int32_t frame) const;
    void InsertOnDoubleClick(const Handle<GameObject>& object, PathComponent& path, const InputManager& input,
                             SelectionManager& selection);
    void DragPoint(PathComponent& path, const SelectionManager& selection) const;
    void PlaceHandles(const PathComponent& path, const Handle<Scene>& scene, float zoom);
    static void FitBounds(GameObject& object, const PathComponent& path);

    std::vector<Handle<GameObject>> mHandles;  // entry k on point k; only grows
    bool mPressLatch = false;                  // a press was seen on a selected path
};

} // namespace KS

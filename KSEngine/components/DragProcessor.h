#pragma once

#include <cstdint>

#include "components/MouseTargetFinder.h"
#include "core/Handle.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class DraggableComponent;
class GameObject;

// Carries draggable objects with the mouse. A press over a draggable makes
// it the candidate; once the mouse has moved far enough from the press the
// drag starts, the object follows the mouse at the offset it was grabbed at
// (held inside its region, when it names one) and the start script runs;
// the release ends it and runs the end script. It finds the draggable
// through the object under the mouse, not through its own entries.
class DragProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'DRAG'> {
public:
    // Squared stage units the mouse must move from the press before a drag starts.
    static constexpr float kStartDistanceSquared = 6.0f;

    void Init() override;
    void Shutdown() override;
    const char* GetName() const override;
    void Process() override;

    // Monitored; the persistent identifier of the object pressed or dragged, 0 for none.
    const Handle<GameObjectReference>& GetCurrentDrag() const { return mCurrentDrag; }
    bool IsStarted() const { return mStarted; }

private:
    void BeginCandidate(const Scene& scene, const InputManager& input);
    // One frame of a candidate or a drag: starts, moves or ends it.
    void Follow(const Scene& scene, const InputManager& input);
    // The wanted world position, moved onto the region's outline when it lies outside.
    Vector2 KeepWithinRegion(const Handle<GameObject>& object, const Handle<DraggableComponent>& draggable,
                             const Vector2& wanted) const;

    Handle<GameObjectReference> mCurrentDrag;
    Vector2 mGrabOffset;     // the object's world position minus the mouse position at the press
    Vector2 mPressPosition;  // stage
    bool mStarted = false;   // the mouse has moved past the threshold since the press
    MouseTargetFinder mFinder;
};

} // namespace KS

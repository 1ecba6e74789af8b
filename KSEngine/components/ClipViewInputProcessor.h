#pragma once

#include "core/Handle.h"
#include "data/GameObjectReference.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class GameObject;
class InputManager;
class Scene;

// Makes clipped views that pass clicks through interactive: while the mouse
// is over one, the engine's mouse position moves to the matching point
// around its focal object, before the click, drag and focus processors of
// the frame look at it. A press that starts over a view keeps being remapped
// through it until the button is released; one that starts outside every
// view is never remapped.
class ClipViewInputProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'CLPV', 50> {
public:
    void Init() override;
    ~ClipViewInputProcessor() override;
    const char* GetName() const override;
    void Process() override;

    bool IsPressedOutside() const { return mPressedOutside; }
    uint64_t GetCapturedIdentifier() const { return mCaptured.Valid() ? mCaptured->GetValue() : 0; }

private:
    // The view under the mouse: the highest layer wins, the first found among equals.
    Handle<GameObject> FindViewUnderMouse(const InputManager& input, const Handle<Scene>& scene, const Vector2& mouse,
                                          Handle<GameObject>& focal) const;
    // The object qualifies as a view to remap through; focal receives its focal object.
    static bool IsUsableView(const Handle<GameObject>& object, const Handle<Scene>& scene, Handle<GameObject>& focal);

    Handle<GameObjectReference> mCaptured;  // monitored; the view the current press started on, 0 for none
    bool mPressedOutside = false;           // the current press started outside every view
};

} // namespace KS

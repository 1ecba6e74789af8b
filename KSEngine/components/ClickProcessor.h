#pragma once

#include <cstdint>

#include "components/DragProcessor.h"
#include "components/MouseTargetFinder.h"
#include "core/Handle.h"
#include "core/Vector2.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class ClickableComponent;
class GameObject;

// Sends the mouse to clickables: once a frame it picks the object under the
// mouse (the dragged one while a drag lasts), tracks the hovered and the
// pressed object, and starts the clickables' sequences for clicks, double
// clicks, presses, releases, hovers and drags. It finds clickables through
// the object under the mouse, not through its own entries. The scene hands
// it its drag processor right after creating both.
class ClickProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'CLIK'> {
public:
    void Init() override;
    void Shutdown() override;
    const char* GetName() const override;
    void Process() override;

    void SetDragProcessor(const Handle<DragProcessor>& dragProcessor) { mDragProcessor = dragProcessor; }
    const Handle<DragProcessor>& GetDragProcessor() const { return mDragProcessor; }

    // Starts the clickable's main sequence under the name when it is idle;
    // whether it runs afterwards.
    bool ExecuteClickable(const Handle<GameObject>& object, const Handle<ClickableComponent>& clickable,
                          const char* name);
    // Runs the "Button Up" clickables of an object whose press ended elsewhere.
    void CancelClick(const Handle<GameObject>& object);

    // 0 when nothing is hovered.
    uint64_t GetHoveredIdentifier() const { return mHovered; }
    // Null when nothing is pressed.
    const Handle<GameObject>& GetPressedObject() const { return mPressed; }

private:
    struct MouseState {
        bool moved = false;
        bool released = false;
        bool pressed = false;
        bool doubleClick = false;
        bool held = false;
    };

    void UpdateHover(const Scene& scene, const Handle<GameObject>& target);
    void RunTargetTriggers(const Handle<GameObject>& target, const MouseState& mouse);
    void RunDragTriggers(const MouseState& mouse);
    void UpdatePressed(const Handle<GameObject>& target, const MouseState& mouse);

    uint64_t mHovered = 0;          // persistent identifier of the hovered object, 0 for none
    Vector2 mLastMouse;             // stage position seen by the previous frame
    Handle<GameObject> mPressed;    // under the mouse when the primary button went down
    Handle<DragProcessor> mDragProcessor;
    MouseTargetFinder mFinder;
};

} // namespace KS

#pragma once

#include <cstdint>

#include "core/Vector2.h"
#include "input/InputCodes.h"

// Mouse and keys fed to the current root through the host interface, as a
// host feeds them: stage points go out as the window points the root's
// camera shows them at, drags as window deltas from the last point.
class StageInput {
public:
    void Press(const KS::Vector2& stage, int button = 0);
    // One drag event from the last point to this one.
    void DragTo(const KS::Vector2& stage, int button = 0);
    void Release(const KS::Vector2& stage, bool doubleClick = false, int button = 0);
    void MoveTo(const KS::Vector2& stage);
    void Click(const KS::Vector2& stage);
    // Press, one drag event to each point in turn, release at the last.
    void Drag(const KS::Vector2& from, const KS::Vector2& to);
    void Scroll(float amount);
    static void Hold(KS::Keycode key);
    static void Let(KS::Keycode key);
    static KS::Vector2 ToWindow(const KS::Vector2& stage);

private:
    KS::Vector2 mLast;  // window
};

/*
 * Turns stage points into window points and sends them to the host interface as mouse and key
 * input. mLast keeps the window point of the latest press, drag, release or move, and drags and
 * moves send their distance from it.
 */
#include "support/StageInput.h"

#include "api/HostInterface.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"

KS::Vector2 StageInput::ToWindow(const KS::Vector2& stage)
{
    KS::Handle<KS::CameraManager> camera = KS::RootServices::Current().Get<KS::CameraManager>();
    // Without a camera manager the stage point is used as the window point.
    return camera.Valid() ? camera->StageSpaceToWindowSpace(stage) : stage;
}

void StageInput::Press(const KS::Vector2& stage, int button)
{
    mLast = ToWindow(stage);
    MouseDownEvent(mLast.x, mLast.y, button);
}

void StageInput::DragTo(const KS::Vector2& stage, int button)
{
    const KS::Vector2 window = ToWindow(stage);
    // The delta is taken before mLast moves on: from (100, 50), a drag to (130, 60) sends 30 and
    // 10.
    MouseDragEvent(window.x, window.y, window.x - mLast.x, window.y - mLast.y, button);
    mLast = window;
}

void StageInput::Release(const KS::Vector2& stage, bool doubleClick, int button)
{
    mLast = ToWindow(stage);
    MouseUpEvent(mLast.x, mLast.y, doubleClick, button);
}

void StageInput::MoveTo(const KS::Vector2& stage)
{
    const KS::Vector2 window = ToWindow(stage);
    MouseMovedEvent(window.x, window.y, window.x - mLast.x, window.y - mLast.y);
    mLast = window;
}

void StageInput::Click(const KS::Vector2& stage)
{
    Press(stage);
    Release(stage);
}

void StageInput::Drag(const KS::Vector2& from, const KS::Vector2& to)
{
    Press(from);
    DragTo(to);
    Release(to);
}

void StageInput::Scroll(float amount)
{
    MouseScrolledEvent(amount);
}

void StageInput::Hold(KS::Keycode key)
{
    // One bit per key code, so code 5 gives 0x20; the 64-bit one keeps codes from 32 to 63 in
    // range.
    KeyDown(uint64_t(1) << key);
}

void StageInput::Let(KS::Keycode key)
{
    KeyUp(uint64_t(1) << key);
}

/*
 * Holds the pan, zoom and shake of one root's camera and converts points between stage and window
 * space. Zoom changes go through StoreZoom and pan or shake changes end in PanChanged, which pass
 * the new values to the host when it has set a callback.
 */
#include "input/CameraManager.h"

#include "core/HostCallbacks.h"

#include "core/RootServices.h"
#include "input/Device.h"

namespace KS {


void CameraManager::Init()
{
    StoreZoom(1.0f);
    ResetPan();
}

void CameraManager::ResetZoom()
{
    StoreZoom(1.0f);
}

void CameraManager::StoreZoom(float zoom)
{
    mZoom = zoom;
    HostCallbacks::ZoomChanged zoomChanged = HostCallbacks::Current()->zoomChanged;
    if (zoomChanged != nullptr) {
        zoomChanged(GetPool(), mZoom);
    }
}

void CameraManager::SetZoom(float zoom)
{
    // WindowSpaceToStageSpace divides by the zoom, so a zero must not be stored.
    if (zoom != 0.0f) {
        StoreZoom(zoom);
    }
}

Vector2 CameraManager::GetViewportCenter() const
{
    const Device* device = RootServices::Find<Device>(GetPool());
    return device != nullptr ? device->GetViewportCenter() : Vector2::ZERO;
}

void CameraManager::ResetPan()
{
    mPan = GetViewportCenter();
    PanChanged();
}

Vector2 CameraManager::GetPanOffset() const
{
    return mPan - GetViewportCenter();
}

void CameraManager::IncrementZoom(float factor, const Vector2& stagePoint)
{
    // With zoom 1, pan offset 0, factor 2 and stage x 100, window x is 100. At zoom 2 that pixel
    // shows stage x 50, so the pan grows by 50 and (100 - 50) * 2 is 100 again.
    Vector2 windowPoint = StageSpaceToWindowSpace(stagePoint);
    SetZoom(mZoom * factor);
    Vector2 moved = WindowSpaceToStageSpace(windowPoint);
    mPan = mPan - (moved - stagePoint);
    PanChanged();
}

void CameraManager::SetPan(const Vector2& stagePoint)
{
    mPan = stagePoint;
    PanChanged();
}

void CameraManager::SetShakeOffset(const Vector2& offset)
{
    mShakeOffset = offset;
    PanChanged();
}

void CameraManager::PanChanged()
{
    HostCallbacks::PanCenterChanged panCenterChanged = HostCallbacks::Current()->panCenterChanged;
    if (panCenterChanged != nullptr) {
        // The shake only reaches the host; the conversions below ignore it.
        Vector2 center = mShakeOffset - GetPanOffset();
        panCenterChanged(GetPool(), center.x, center.y);
    }
}

Vector2 CameraManager::StageSpaceToWindowSpace(const Vector2& stagePoint) const
{
    return (stagePoint - GetPanOffset()) * mZoom;
}

Vector2 CameraManager::WindowSpaceToStageSpace(const Vector2& windowPoint) const
{
    return windowPoint / mZoom + GetPanOffset();
}

} // namespace KS

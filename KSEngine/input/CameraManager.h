#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Vector2.h"

namespace KS {

// The 2D camera of one root: pan, zoom and screen-shake offset. Every change is
// reported to the host with the root's pool, so one host serves every root.
// Main thread only.
class CameraManager : public Object {
public:


    void Init() override;

    void ResetZoom();
    // The pan goes back to the device's viewport centre.
    void ResetPan();
    // 0 is ignored: the zoom is never 0.
    void SetZoom(float zoom);
    // Zooms by factor and keeps the stage point where it is on screen.
    void IncrementZoom(float factor, const Vector2& stagePoint);
    void SetPan(const Vector2& stagePoint);
    void SetShakeOffset(const Vector2& offset);
    // Reports shake - (pan - viewport centre) to the host.
    void PanChanged();

    Vector2 StageSpaceToWindowSpace(const Vector2& stagePoint) const;
    Vector2 WindowSpaceToStageSpace(const Vector2& windowPoint) const;

    float GetZoom() const { return mZoom; }
    Vector2 GetPan() const { return mPan; }
    Vector2 GetZoomCenter() const { return mPan; }
    Vector2 GetShakeOffset() const { return mShakeOffset; }

private:
    // The device's viewport centre, the origin when the root has no device.
    Vector2 GetViewportCenter() const;
    // The stage point shown at the window origin at zoom 1: pan - viewport centre.
    Vector2 GetPanOffset() const;
    void StoreZoom(float zoom);


    Vector2 mPan;          // stage point at the viewport centre
    Vector2 mShakeOffset;  // (0, 0) while no shake runs
    float mZoom = 0.0f;    // 1 after Init; never 0 after that
};

} // namespace KS

#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Vector2.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

// Makes its object the camera: every frame the camera processor moves the
// pan to the object, at once or at a limited speed per axis, and sets the zoom.
class CameraComponent : public TypedComponent<'CNIM'> {
public:
    static Object* Factory(int32_t pool);

    // Zoom 1, speeds 0, the speed limit on.
    void Init() override;
    const StructDescription* Describe() const override;
    // A one-byte entry with the zoom, both speeds and the limit flag as children.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // Reads nothing unless the entry holds a zoom level: without one, every
    // field keeps its Init default.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // The zoom level evaluated now.
    float GetZoomAmount() const;
    // The maximum pan speed per axis evaluated now, stage units per second of the object's clock.
    Vector2 GetCameraSpeed() const;
    bool GetLimitCameraSpeed() const { return mLimitCameraSpeed; }

    const ValueReference& GetZoomLevel() const { return mZoomLevel; }
    void SetZoomLevel(const ValueReference& zoom) { mZoomLevel = zoom; }
    void SetCameraSpeed(const ValueReference& x, const ValueReference& y);
    void SetLimitCameraSpeed(bool limit) { mLimitCameraSpeed = limit; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    ValueReference mZoomLevel;  // handed to the camera every frame; 0 leaves the zoom alone
    ValueReference mSpeedX;     // stage units per second; only with the limit on
    ValueReference mSpeedY;
    bool mLimitCameraSpeed = true;  // follow at the speeds instead of jumping
};

} // namespace KS

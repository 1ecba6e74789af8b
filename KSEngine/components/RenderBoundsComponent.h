#pragma once

#include <cstdint>

#include "core/Color.h"
#include "scene/TypedComponent.h"

namespace KS {

// How the editor draws an object's bounds outline and how the bounds editor
// may reshape it. Only the edit mode is stored; no reflected fields.
class RenderBoundsComponent : public TypedComponent<'RBND'> {
public:
    // How the bounds editor treats the polygon.
    enum EditMode : int32_t {
        kNotEdited = 0,
        kFreePolygon = 1,
        kTextBox = 2,
        kRectangle = 3,
        kImage = 4,  // images and flipbooks; the image processor sets it for four-point bounds
    };

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override { return nullptr; }
    // An 'RBND' entry holding the low byte of the edit mode; nothing for export.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // The first payload byte, signed.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    int32_t GetEditMode() const { return mEditMode; }
    void SetEditMode(int32_t mode) { mEditMode = mode; }
    float GetLineWidth() const { return mLineWidth; }
    void SetLineWidth(float width) { mLineWidth = width; }
    const Color& GetLineColor() const { return mLineColor; }
    void SetLineColor(const Color& color) { mLineColor = color; }
    bool GetSelectedOnly() const { return mSelectedOnly; }
    void SetSelectedOnly(bool selectedOnly) { mSelectedOnly = selectedOnly; }
    int32_t GetBuiltFrame() const { return mBuiltFrame; }
    void SetBuiltFrame(int32_t frame) { mBuiltFrame = frame; }
    float GetBuiltZoom() const { return mBuiltZoom; }
    void SetBuiltZoom(float zoom) { mBuiltZoom = zoom; }

private:
    float mLineWidth = 1.0f;  // screen pixels; the editor divides it by the camera zoom
    int32_t mBuiltFrame = -1;  // the editor's last rebuild of the outline
    float mBuiltZoom = 0.0f;   // the camera zoom of that rebuild
    Color mLineColor = Color::WHITE;
    int32_t mEditMode = kNotEdited;
    bool mSelectedOnly = true;  // drawn only while the object is selected
};

} // namespace KS

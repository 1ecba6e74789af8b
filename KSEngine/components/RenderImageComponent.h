#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Color.h"
#include "scene/TypedComponent.h"

namespace KS {

class ImageAsset;

// Shows an image on its object, tinted and faded. Its fields, their stored
// entries and their defaults are described once, in its field table.
class RenderImageComponent : public TypedComponent<'RDIM'> {
public:
    static Object* Factory(int32_t pool);

    // Gives every field its default.
    void Init() override;
    const StructDescription* Describe() const override;
    // The type's entry, with one child per field.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    const Color& GetTint() const { return mTint; }
    void SetTint(const Color& tint) { mTint = tint; }
    float GetOpacity() const { return mOpacity; }
    void SetOpacity(float opacity) { mOpacity = opacity; }
    // The image shown; a flipbook hands over its frame image every frame.
    const Handle<ImageAsset>& GetImage() const { return mImage; }
    void SetImage(const Handle<ImageAsset>& image) { mImage = image; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Init sets both from the field table.
    Handle<ImageAsset> mImage;  // null: nothing to show
    Color mTint;
    float mOpacity{};  // multiplied into the tint's alpha, which it does not replace
};

} // namespace KS

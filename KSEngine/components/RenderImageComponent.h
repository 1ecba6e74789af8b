#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Color.h"
#include "scene/TypedComponent.h"

namespace KS {

// Shows an image on its object, tinted and faded.
class RenderImageComponent : public TypedComponent<'RDIM'> {
public:
    static Object* Factory(int32_t pool);

    void Init() override;
    const StructDescription* Describe() const override { return nullptr; }

    const Color& GetTint() const { return mTint; }
    void SetTint(const Color& tint) { mTint = tint; }
    float GetOpacity() const { return mOpacity; }
    void SetOpacity(float opacity) { mOpacity = opacity; }

private:
    Color mTint = Color::WHITE;
    float mOpacity = 0.0f;  // multiplied into the tint's alpha, which it does not replace
};

} // namespace KS

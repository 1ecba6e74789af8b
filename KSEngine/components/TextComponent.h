#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Color.h"
#include "scene/TypedComponent.h"

namespace KS {

// A text box on its object.
class TextComponent : public TypedComponent<'TEXT'> {
public:
    static Object* Factory(int32_t pool);

    const StructDescription* Describe() const override { return nullptr; }

    // The colour of text outside colour markup; its alpha is the text's opacity.
    const Color& GetDefaultColor() const { return mDefaultColor; }
    void SetDefaultColor(const Color& color) { mDefaultColor = color; }

private:
    // The one component whose constructor sets its own defaults.
    Color mDefaultColor = Color::WHITE;
};

} // namespace KS

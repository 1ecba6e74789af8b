#pragma once

#include "core/Handle.h"
#include "core/Color.h"

namespace KS {

class GameObject;

// Tint and opacity of an object whatever its visual: image, text box or path.
// Readers take the first image, else the first text box, else the first
// path, by kind and not by list order; writers change every visual. An
// object without one reads white and 1, and an invalid handle too.

Color GetTintColor(const Handle<GameObject>& object);
// All four channels, so on a text box or path the alpha (its opacity) too;
// an image's separate opacity stays.
void SetTintColor(const Handle<GameObject>& object, const Color& color);
float GetOpacity(const Handle<GameObject>& object);
// An image's opacity, a text box's or path's alpha; colour channels stay.
void SetOpacity(const Handle<GameObject>& object, float opacity);

} // namespace KS

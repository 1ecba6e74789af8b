#pragma once

#include <cstdint>

#include "core/Vector3.h"

namespace KS {

// Perceptual pixel equality for the flipbook codec and the mask tool: two
// colours are alike when their CIE94 difference is below a tolerance. Pixels
// are RGBA words, red in the lowest byte and alpha in the highest.

// sRGB components 0..255 (D65 white) to (L, a, b), in single precision.
Vector3 ConvertRGBtoLAB(Vector3 rgb);
// CIE94 with graphic-arts weights; the chroma weights come from lab1, so the
// measure is not symmetric.
float ComputeDeltaE(Vector3 lab1, Vector3 lab2);
// Equal words always match; otherwise a tolerance of 0 or below never does,
// nor do different alpha bytes.
bool ComparePixels(uint32_t lhs, uint32_t rhs, float tolerance);
// As ComparePixels, but the alpha bytes are not compared.
bool ComparePixelsIgnoreAlpha(uint32_t lhs, uint32_t rhs, float tolerance);

} // namespace KS

#pragma once

namespace KS {

// A column-major orthographic projection into m; y runs downwards when top < bottom.
// homogeneousDepth: clip-space depth from -1 to 1, else from 0 to 1.
void OrthoProjection(float left, float right, float bottom, float top, float nearZ, float farZ, bool homogeneousDepth,
                     float* m);

} // namespace KS

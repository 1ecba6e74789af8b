/*
 * Fills a 4 by 4 matrix that maps the given box to clip space; opposite bounds must differ, as
 * their differences are divisors.
 */
#include "render/OrthoProjection.h"

#include <cstring>

namespace KS {

void OrthoProjection(float left, float right, float bottom, float top, float nearZ, float farZ, bool homogeneousDepth,
                     float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = 2.0f / (right - left);
    // With bottom 1 and top 0 this is -2 and m[13] is 1, so y = 0 maps to 1 and y = 1 to -1.
    m[5] = 2.0f / (top - bottom);
    m[10] = (homogeneousDepth ? 2.0f : 1.0f) / (farZ - nearZ);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = homogeneousDepth ? -(farZ + nearZ) / (farZ - nearZ) : -nearZ / (farZ - nearZ);
    m[15] = 1.0f;
}

} // namespace KS

#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/Color.h"
#include "scene/SplinePoint.h"
#include "scene/TypedComponent.h"

namespace KS {

// A spline through control points, each a scene object named by a SplinePoint.
class PathComponent : public TypedComponent<'PTHC'> {
public:
    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override { return nullptr; }

    // The line colour when drawn; its alpha is the path's opacity.
    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }

    int32_t GetPointCount() const { return int32_t(mPoints.size()); }
    // Null outside 0 to count - 1.
    Handle<SplinePoint> GetPoint(int32_t index) const;

private:
    std::vector<Handle<SplinePoint>> mPoints;  // path order
    Color mColor = Color::WHITE;               // black after Init
};

} // namespace KS

#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/Color.h"
#include "core/Vector2.h"
#include "scene/SplinePoint.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;
class Scene;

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

    // Exactly one point on each world position, in order: points beyond them
    // are destroyed with their objects, missing ones made as "Spline Point"
    // children of the path object. Nothing without a current scene.
    void SetPoints(const Handle<GameObject>& pathObject, const std::vector<Vector2>& positions);

private:
    Handle<SplinePoint> CreatePoint(const Handle<Scene>& scene, const Handle<GameObject>& pathObject,
                                    const Vector2& position) const;
    void DestroyPoint(const Handle<Scene>& scene, const Handle<SplinePoint>& point) const;

    std::vector<Handle<SplinePoint>> mPoints;  // path order
    Color mColor = Color::WHITE;               // black after Init
};

} // namespace KS

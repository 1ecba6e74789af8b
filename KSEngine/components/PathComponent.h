#pragma once

#include <cstdint>
#include <vector>

#include "core/Color.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "data/ValueReference.h"
#include "scene/SplinePoint.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;

// A Catmull-Rom spline through control points, each a scene object named by a
// SplinePoint (normally a "Spline Point" child of the path object), so editing
// the points is editing objects. Answers where the point at a fraction of the
// path lies for followers, the path renderer and the editor's path tool.
//
// World positions of the points are read at most once a frame each: followers'
// searches and the renderer's samples ask for them many times.
class PathComponent : public TypedComponent<'PTHC'> {
public:
    // The inspector lists at most this many point names; further points still
    // belong to the path.
    static constexpr int32_t kMaxListedPoints = 256;

    static Object* Factory(int32_t pool);

    // No points, not drawn, thickness 1, black.
    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    // A one-byte entry: one 'SPVI' child per point, then draw, thickness and colour.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Point editing, for the editor, the command interface and navigation.
    // A new point 100 units right of the last one, or at the path object
    // without a last point; at the end of the list.
    virtual void AddPoint(const Handle<GameObject>& pathObject);
    // A new point object at the world position, the index clamped to the path
    // object's children and to the list. Nothing without a current scene.
    virtual void InsertPoint(const Handle<GameObject>& pathObject, int32_t index, const Vector2& position);
    // Null outside 0 to count - 1.
    virtual Handle<SplinePoint> GetPoint(int32_t index) const;
    // Deletes the point and its object; refused for a bad index or below three points.
    virtual void RemovePoint(int32_t index);
    // The list mirrors the anchor objects named, in that order: points are
    // found by anchor, made for unknown ones, moved, and the surplus dropped
    // (their objects untouched).
    virtual void UpdatePoints(const std::vector<uint64_t>& identifiers);

    // A new "Spline Point" child of the path object at the child index, at
    // the world position, added to the current scene; not yet in the list.
    // Null without a current scene or path object.
    Handle<SplinePoint> CreatePoint(const Handle<GameObject>& pathObject, int32_t childIndex, const Vector2& position);
    // Detaches the point's object and removes it from the scene.
    void DestroyPoint(const Handle<SplinePoint>& point);
    // Exactly these world positions: surplus points destroyed, missing ones
    // made. Nothing without a current scene.
    void SetPoints(const Handle<GameObject>& pathObject, const std::vector<Vector2>& positions);
    int32_t GetPointCount() const { return int32_t(mPoints.size()); }

    // The world position at fraction t of the path, uniform per segment; t is
    // clamped to 0 to 1. (0, 0) below two points.
    Vector2 GetPositionOnPath(float t) const;
    // A point's world position, read once a frame; (0, 0) outside the list.
    Vector2 GetPointPosition(int32_t index) const;
    // A point moved more than about 0.03 units locally, or the count changed,
    // since the last call; records the positions it saw.
    bool DidSplinePointsMove();
    // Setting it also forgets the cached positions.
    void SetSplineChanged(bool changed);
    bool GetSplineChanged() const { return mSplineChanged; }

    // The uniform Catmull-Rom point between p1 (u = 0) and p2 (u = 1).
    static Vector2 CatmullRom(const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3, float u);

    // Drawing settings.
    bool GetDraw() const { return mDraw; }
    void SetDraw(bool draw) { mDraw = draw; }
    const ValueReference& GetThickness() const { return mThickness; }
    void SetThickness(const ValueReference& thickness);
    // The line colour when drawn; its alpha is the path's opacity.
    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }

    // Kept for the path renderer and the editor's path tool.
    int32_t GetMeshBuildFrame() const { return mMeshBuildFrame; }
    void SetMeshBuildFrame(int32_t frame) { mMeshBuildFrame = frame; }
    bool IsControlPointHandle() const { return mControlPointHandle; }
    void SetControlPointHandle(bool handle) { mControlPointHandle = handle; }
    int32_t GetEditorSyncFrame() const { return mEditorSyncFrame; }
    void SetEditorSyncFrame(int32_t frame) { mEditorSyncFrame = frame; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Inline for a point already read this frame: each follower reads four a frame.
    Vector2 CachedPosition(size_t index, int32_t frame) const
    {
        if (mCacheStamps.size() == mPoints.size() && mCacheStamps[index] == frame) {
            return mPositionCache[index];
        }
        return ReadPosition(index, frame);
    }
    // The point's world position, kept for the frame; the cache follows the point count first.
    Vector2 ReadPosition(size_t index, int32_t frame) const;
    // The points changed: the renderer rebuilds, the cache is read afresh.
    void MarkChanged() { SetSplineChanged(true); }

    std::vector<Handle<SplinePoint>> mPoints;  // path order
    bool mDraw = false;                        // draw in a running game
    ValueReference mThickness;                 // world units
    Color mColor = Color::BLACK;
    std::vector<Vector2> mLastLocalPositions;  // as DidSplinePointsMove last saw them
    // World position of each point and the frame it was read in (-1: not read).
    mutable std::vector<Vector2> mPositionCache;
    mutable std::vector<int32_t> mCacheStamps;
    int32_t mEditorSyncFrame = -1;
    int32_t mMeshBuildFrame = 0;
    bool mControlPointHandle = false;  // an editor handle, drawn as an outline
    bool mSplineChanged = false;
};

} // namespace KS

#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;
class Scene;

// Shows, inside its object's bounds polygon, what the scene looks like around
// another object, the focal point: a picture in a picture, a magnifier, a
// porthole. The clipped-view processor draws it; the input processor lets the
// mouse reach the focal area through it. Main thread only.
class ClipViewComponent : public TypedComponent<'CLPV'> {
public:
    // The object picker offers scene objects only, no special references.
    static constexpr uint32_t kFocalPickerBehaviour = 2;

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    FieldInstance* GetInfo(bool copy) override;

    const Handle<GameObjectReference>& GetFocalPoint() const { return mFocalPoint; }
    float GetFeather() const { return mFeather; }
    // Never below 0.
    void SetFeather(float feather) { mFeather = feather > 0.0f ? feather : 0.0f; }
    bool GetPassClicksThrough() const { return mPassClicksThrough; }
    void SetPassClicksThrough(bool pass) { mPassClicksThrough = pass; }
    int32_t GetFocalPointKind() const { return mFocalPointKind; }

    // The cached mesh was built at this frame with this feather; -1 before.
    float GetBuiltFeather() const { return mBuiltFeather; }
    int32_t GetBuiltFrame() const { return mBuiltFrame; }
    void MarkBuilt(int32_t frame, float feather)
    {
        mBuiltFrame = frame;
        mBuiltFeather = feather;
    }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mFocalPoint;  // monitored; 0 names nothing
    int32_t mFocalPointKind = 0;              // kept for the editor's picker
    float mFeather = 0.0f;                    // soft edge width in the object's local units, >= 0
    bool mPassClicksThrough = false;
    float mBuiltFeather = -1.0f;
    int32_t mBuiltFrame = -1;
};

// The object the focal reference names in the scene when it is valid and
// enabled; null otherwise.
Handle<GameObject> ResolveFocalPoint(const Handle<ClipViewComponent>& component, const Handle<Scene>& scene);

// The stage point near the focal object that a stage point over the clipped
// view stands for: the view's polygon maps linearly onto a rectangle of its
// world size centred on the focal object. A zero world scale leaves its axis
// unscaled; an axis of zero extent maps to the focal object's coordinate.
Vector2 RemapWorldPointToFocal(const Handle<GameObject>& clip, const Handle<GameObject>& focal,
                               const Vector2& point);

} // namespace KS

#include "components/TweenTargetWriter.h"

#include "components/AnimationComponent.h"
#include "components/ObjectAppearance.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

using T = AnimationComponent;

// The world position with one coordinate replaced, put back into the parent's space.
void WriteWorldPosition(GameObject& object, bool x, float value, int32_t& frame)
{
    Vector2 world = object.LocalToWorldSpace(Vector2::ZERO);
    (x ? world.x : world.y) = value;
    object.SetLocalPosition(object.WorldToLocalSpace(world), frame);
}

void WriteWorldRotation(GameObject& object, float value)
{
    const Handle<GameObject>& parent = object.GetParent();
    const float inherited = parent.Valid() && object.GetInheritRotation() ? parent->GetRotation() : 0.0f;
    object.SetLocalRotation(value - inherited);
}

// A component of the world scale over the parent's; kept as it is where
// either is 0, so a flat parent never makes an infinite scale.
float LocalScaleComponent(float world, float parent)
{
    return world != 0.0f && parent != 0.0f ? world / parent : world;
}

void WriteWorldScale(GameObject& object, bool x, float value)
{
    Vector2 world = object.GetScale();
    (x ? world.x : world.y) = value;
    const Handle<GameObject>& parentObject = object.GetParent();
    const Vector2 parent = parentObject.Valid() ? parentObject->GetScale() : Vector2::ONE;
    object.SetLocalScale({LocalScaleComponent(world.x, parent.x), LocalScaleComponent(world.y, parent.y)});
}

void WriteLocalPair(GameObject& object, Vector2 pair, bool position, bool x, float value, int32_t& frame)
{
    (x ? pair.x : pair.y) = value;
    if (position) {
        object.SetLocalPosition(pair, frame);
    } else {
        object.SetLocalScale(pair);
    }
}

} // namespace

void TweenTargetWriter::Write(const Handle<GameObject>& handle, const AnimationComponent& tween, int32_t& frame)
{
    if (tween.GetMode() == T::kVariableMode) {
        ValueReference variable = tween.GetTargetVariable();
        variable.Set(double(tween.GetValue()), tween.GetPool());
        return;
    }
    // The processor's entries hold their objects: a set pointer is a live
    // object, so the tracker's slot table is not looked up once per tween.
    if (handle.Get() == nullptr) {
        return;
    }
    GameObject& object = *handle;
    switch (tween.GetTarget()) {
    case T::kPositionX: WriteWorldPosition(object, true, tween.GetValue(), frame); break;
    case T::kPositionY: WriteWorldPosition(object, false, tween.GetValue(), frame); break;
    case T::kRotation: WriteWorldRotation(object, tween.GetValue()); break;
    case T::kScaleX: WriteWorldScale(object, true, tween.GetValue()); break;
    case T::kScaleY: WriteWorldScale(object, false, tween.GetValue()); break;
    case T::kTintColor: SetTintColor(handle, tween.GetColor()); break;
    case T::kOpacity: SetOpacity(handle, tween.GetValue()); break;
    case T::kLocalPositionX:
        WriteLocalPair(object, object.GetLocalPosition(), true, true, tween.GetValue(), frame);
        break;
    case T::kLocalPositionY:
        WriteLocalPair(object, object.GetLocalPosition(), true, false, tween.GetValue(), frame);
        break;
    case T::kLocalRotation: object.SetLocalRotation(tween.GetValue()); break;
    case T::kLocalScaleX: WriteLocalPair(object, object.GetLocalScale(), false, true, tween.GetValue(), frame); break;
    case T::kLocalScaleY: WriteLocalPair(object, object.GetLocalScale(), false, false, tween.GetValue(), frame); break;
    default: break;
    }
}

} // namespace KS

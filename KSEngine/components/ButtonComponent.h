#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "data/GameObjectReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class ActionSequence;
class GameObject;
class Scene;

// A push button with three looks, an idle, a hover and a down object, of
// which one shows at a time through its own enabled flag. The button
// processor switches them as the mouse moves and presses; going from down
// back to hover (a release over the button) runs the button's action.
class ButtonComponent : public TypedComponent<'BUTT'> {
public:
    enum Look : int32_t { kIdle = 0, kHover = 1, kDown = 2, kLookCount = 3 };

    // The look pickers offer scene objects only.
    static constexpr uint32_t kLookPickerBehaviour = 2;

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    FieldInstance* GetInfo(bool copy) override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Monitored; resolved by persistent identifier only, so special values name nothing.
    const Handle<GameObjectReference>& GetLook(Look look) const { return mLooks[look]; }
    // Run on a release over the button; never replaced, only refilled.
    const Handle<ActionSequence>& GetAction() const { return mAction; }
    // The look's object in the pool's current scene; null when unset or missing.
    Handle<GameObject> ResolveLook(Look look) const;

    // Whether the stage point lies inside the world bounds of any look that
    // exists; the button object's own bounds do not count.
    bool InBounds(float x, float y) const;
    // Shows the idle look.
    void SetIdle(const Handle<GameObject>& button);
    // Shows the down look.
    void SetDown(const Handle<GameObject>& button);
    // Shows the hover look; when the down look was showing, runs the action first.
    void SetHover(const Handle<GameObject>& button);

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Enables the shown look and disables the other two, where they exist.
    void Show(Look shown) const;

    Handle<GameObjectReference> mLooks[kLookCount];
    Handle<ActionSequence> mAction;
};

} // namespace KS

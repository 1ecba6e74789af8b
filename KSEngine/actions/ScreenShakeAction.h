#pragma once

#include "actions/TypedAction.h"
#include "components/ScreenShakeComponent.h"
#include "data/ValueReference.h"

namespace KS {

class GameObject;

// Shakes the camera through a temporary object carrying a screen shake: the
// shake processor moves the view, and the action takes the object away once
// the shake has stopped. Only the duration is read at the start; the other
// settings keep their variable links for the whole shake.
class ScreenShakeAction : public TypedAction<ScreenShakeAction, 'CSSA'> {
public:
    using Setting = ScreenShakeComponent::Setting;

    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    // Adds "Camera Shake Effect" to the current scene; nothing without one.
    void Run() override;
    // Removes the object once its shake has stopped or it is gone.
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override { return !mShake.Valid(); }

    // Children 'WAIT' and the seven settings.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // An entry without 'HAMP' holds the older one-direction form, turned into constant waves.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Shake for %g seconds".
    Handle<StringObject> GetSummary() override;

    const ValueReference& GetSetting(Setting setting) const { return mSettings[setting]; }
    void SetSetting(Setting setting, const ValueReference& value) { mSettings[setting] = value; }
    bool GetWait() const { return mWait; }
    void SetWait(bool wait) { mWait = wait; }
    const Handle<GameObject>& GetShakeObject() const { return mObject; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    void Release();

    bool mWait = false;
    Handle<GameObject> mObject;             // the temporary object while it shakes
    Handle<ScreenShakeComponent> mShake;    // its shake
    ValueReference mSettings[ScreenShakeComponent::kSettingCount];
};

} // namespace KS

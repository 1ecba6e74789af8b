/*
 * Shakes the view by putting a temporary object with a shake component into the current scene and
 * removing it afterwards. Run builds and starts the object, Update watches it, and Release takes
 * it away; Run and Shutdown call Release as well, so one action has at most one shake object at a
 * time. The shake handle doubles as the completion state: it is set only when a start has fully
 * succeeded and is cleared on release. The settings sit in an array indexed by the component's own
 * setting numbers, which ties the fields, the archive and the editor cells together.
 */
#include "actions/ScreenShakeAction.h"

#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

using Shake = ScreenShakeComponent;

// The cells: the wait flag, then the settings in their own order.
constexpr int32_t kCellWait = 0;
// Setting number i belongs to cell i + 1, because the wait flag takes cell 0; setting 2 is in cell
// 3.
constexpr int32_t kFirstSettingCell = 1;

// The settings must follow the numbering of the component's enum, since FillFields and ApplyFields
// walk both with one counter.
const FieldInfo kFields[] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    Shake::kSettingFields[Shake::kDuration],
    Shake::kSettingFields[Shake::kHorizontalAmplitude],
    Shake::kSettingFields[Shake::kHorizontalFrequency],
    Shake::kSettingFields[Shake::kHorizontalDelay],
    Shake::kSettingFields[Shake::kVerticalAmplitude],
    Shake::kSettingFields[Shake::kVerticalFrequency],
    Shake::kSettingFields[Shake::kVerticalDelay],
};

} // namespace

const ActionDescription ScreenShakeAction::sDescription(
    'CSSA', "Causes the screen to shake at the requested frequency and amplitude", kFields);

void ScreenShakeAction::Init()
{
    mWait = false;
    for (ValueReference& setting : mSettings) {
        setting = ValueReference(0.0);
    }
}

void ScreenShakeAction::Shutdown()
{
    // Destroyed mid-shake (its sequence's holder went): the effect goes with it.
    Release();
    Action::Shutdown();
}

void ScreenShakeAction::Run()
{
    // A sequence reset during an earlier shake runs the action again: that
    // shake's object would otherwise stay in the scene for good.
    Release();
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    // The handles are empty after the release above, so returning here or below leaves the action
    // complete instead of waiting for a shake that never began.
    if (!scene.Valid()) {
        return;
    }
    Handle<GameObject> object(ObjectTracker::GetInstance()->CreateObject<GameObject>(GetPool()));
    Handle<ScreenShakeComponent> shake = object.Valid() ? object->AddComponent<ScreenShakeComponent>()
                                                        : Handle<ScreenShakeComponent>();
    if (!shake.Valid()) {
        return;
    }
    shake->SetCameraShake(mSettings[Shake::kDuration], mSettings[Shake::kHorizontalAmplitude],
                          mSettings[Shake::kHorizontalFrequency], mSettings[Shake::kHorizontalDelay],
                          mSettings[Shake::kVerticalAmplitude], mSettings[Shake::kVerticalFrequency],
                          mSettings[Shake::kVerticalDelay]);
    shake->Play();
    object->GetName()->Set("Camera Shake Effect");
    scene->AddObject(object);
    // Stored last, once the object is in the scene; Update and Release act on these handles alone.
    mObject = object;
    mShake = shake;
}

void ScreenShakeAction::Update()
{
    // All three conditions are needed to go on waiting: an object removed by someone else ends the
    // action just as a finished shake does.
    if (mObject.Valid() && mShake.Valid() && mShake->Playing()) {
        return;
    }
    Release();
}

// May be called at any time and repeatedly: with empty handles it changes nothing.
void ScreenShakeAction::Release()
{
    // Its own scene, which may no longer be the current one; the current one
    // while its addition still waits for the frame's end.
    Handle<Scene> scene = mObject.Valid() ? mObject->GetScene() : Handle<Scene>();
    if (mObject.Valid() && !scene.Valid()) {
        scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    }
    if (mObject.Valid() && scene.Valid()) {
        scene->RemoveObject(mObject);
    }
    mObject.Clear();
    mShake.Clear();
}

int32_t ScreenShakeAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry >= 0) {
        AddChildFlag(*archive, 'WAIT', entry, mWait);
        // Each setting is stored under its own tag as a reference, so a link to a variable is
        // written and not just its present value.
        for (Shake::Setting setting : Shake::kStoredOrder) {
            AddChildReference(*archive, Shake::TagOf(setting), entry, mSettings[setting]);
        }
    }
    return entry;
}

void ScreenShakeAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const int32_t pool = GetPool();
    mWait = ReadChildFlag(*archive, 'WAIT', entry, false);
    // Read ahead of the choice of form, because the duration is needed in both.
    mSettings[Shake::kDuration] = ReadChildReference(*archive, Shake::TagOf(Shake::kDuration), entry, 0.0, pool);
    // The horizontal amplitude tells the two forms apart: when its child exists, the settings are
    // read one by one, with 0 for a missing one.
    if (archive->FindChildIDByType(Shake::TagOf(Shake::kHorizontalAmplitude), entry) >= 0) {
        for (Shake::Setting setting : Shake::kStoredOrder) {
            mSettings[setting] = ReadChildReference(*archive, Shake::TagOf(setting), entry, 0.0, pool);
        }
        return;
    }
    const ScreenShakeComponent::AxisWaves waves = ScreenShakeComponent::ReadOneDirection(*archive, entry, pool);
    mSettings[Shake::kHorizontalAmplitude] = ValueReference(waves.horizontalAmplitude);
    mSettings[Shake::kHorizontalFrequency] = ValueReference(waves.horizontalFrequency);
    mSettings[Shake::kVerticalAmplitude] = ValueReference(waves.verticalAmplitude);
    mSettings[Shake::kVerticalFrequency] = ValueReference(waves.verticalFrequency);
    // The older form supplies no delays here, so they are set to zero rather than left at what the
    // action held before.
    mSettings[Shake::kHorizontalDelay] = ValueReference(0.0);
    mSettings[Shake::kVerticalDelay] = ValueReference(0.0);
}

Handle<StringObject> ScreenShakeAction::GetSummary()
{
    // Shows the duration's value at this moment; with a variable behind it, the text can differ
    // from one call to the next.
    return FormatSummary("Shake for %g seconds", mSettings[Shake::kDuration].Get(GetPool()));
}

void ScreenShakeAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    for (int32_t i = 0; i < ScreenShakeComponent::kSettingCount; ++i) {
        mSettings[i].InitFieldInstance(cells[kFirstSettingCell + i], kFields[kFirstSettingCell + i]);
    }
}

void ScreenShakeAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    for (int32_t i = 0; i < ScreenShakeComponent::kSettingCount; ++i) {
        mSettings[i].UpdateByFieldInstance(cells[kFirstSettingCell + i], kFields[kFirstSettingCell + i], GetPool());
    }
}

} // namespace KS

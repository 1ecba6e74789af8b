/*
 * Builds scene actions one step at a time. Each bool function asks Add for a new action at the end
 * of the given sequence, then fills in its settings, so calls append in the order they are made.
 * When Add gives back an invalid handle, the function returns false before touching any setting.
 */
#include "SampleActions.h"

#include "actions/ChangeSceneAction.h"
#include "actions/DialogAction.h"
#include "actions/FadeScreenAction.h"
#include "actions/SetEnabledAction.h"
#include "actions/SetTextAction.h"

KS::ValueReference SampleActions::Global(uint64_t variable)
{
    // The variable's id alone identifies it: the object handle is left null because a global
    // variable belongs to no object.
    KS::ValueReference value;
    value.LinkToVariable(variable, KS::Handle<KS::GameObjectReference>());
    return value;
}

bool SampleActions::ChangeScene(const KS::Handle<KS::ActionSequence>& sequence, const char* path)
{
    KS::Handle<KS::ChangeSceneAction> change = Add<KS::ChangeSceneAction>(sequence);
    if (!change.Valid()) {
        return false;
    }
    change->SetScenePath(path);
    return true;
}

bool SampleActions::Fade(const KS::Handle<KS::ActionSequence>& sequence, int32_t type, double seconds)
{
    KS::Handle<KS::FadeScreenAction> fade = Add<KS::FadeScreenAction>(sequence);
    if (!fade.Valid()) {
        return false;
    }
    fade->SetFadeType(type);
    fade->SetDuration(KS::ValueReference(seconds));
    // Without the wait, the next action would start while the screen is still fading.
    fade->SetWait(true);
    return true;
}

bool SampleActions::ControlDialog(const KS::Handle<KS::ActionSequence>& sequence,
                                  const KS::Handle<KS::GameObject>& flow, int32_t operation, int32_t choice)
{
    KS::Handle<KS::DialogAction> control = Add<KS::DialogAction>(sequence);
    if (!control.Valid()) {
        return false;
    }
    // flow must be valid, since its identifier is read here; the target holds that identifier, not
    // the handle.
    control->GetTarget()->SetValue(flow->GetIdentifier());
    control->SetOperation(operation);
    // The choice is passed as a double, which holds any int32_t exactly.
    control->GetChoice() = KS::ValueReference(double(choice));
    return true;
}

bool SampleActions::SetEnabled(const KS::Handle<KS::ActionSequence>& sequence,
                               const KS::Handle<KS::GameObject>& object, int32_t command)
{
    KS::Handle<KS::SetEnabledAction> enable = Add<KS::SetEnabledAction>(sequence);
    if (!enable.Valid()) {
        return false;
    }
    enable->GetTarget()->SetValue(object->GetIdentifier());
    enable->SetCommand(command);
    return true;
}

bool SampleActions::ShowText(const KS::Handle<KS::ActionSequence>& sequence, const KS::Handle<KS::GameObject>& box,
                            const char* key)
{
    KS::Handle<KS::SetTextAction> text = Add<KS::SetTextAction>(sequence);
    if (!text.Valid()) {
        return false;
    }
    text->GetTarget()->SetValue(box->GetIdentifier());
    text->SetKey(key);
    return true;
}

#pragma once

#include <cstdint>

#include "actions/ActionSequence.h"
#include "core/Handle.h"
#include "data/ValueReference.h"
#include "scene/GameObject.h"

// The few steps the sample's scenes put into their action sequences, each
// appended to a sequence; false (or a null handle) when the action is not made.
class SampleActions {
public:
    template <typename T>
    static KS::Handle<T> Add(const KS::Handle<KS::ActionSequence>& sequence)
    {
        return KS::HandleCast<T>(sequence->AddAction(T::kTypeIdentifier));
    }

    // A value bound to one of the project's global variables.
    static KS::ValueReference Global(uint64_t variable);

    // Switches to the scene at the project-relative path, waiting for it.
    static bool ChangeScene(const KS::Handle<KS::ActionSequence>& sequence, const char* path);
    // A fade of the screen (FadeScreenAction's type) over that many seconds, waited for.
    static bool Fade(const KS::Handle<KS::ActionSequence>& sequence, int32_t type, double seconds);
    // A dialog control of that operation (DialogAction's) on the object's dialog flow.
    static bool ControlDialog(const KS::Handle<KS::ActionSequence>& sequence, const KS::Handle<KS::GameObject>& flow,
                              int32_t operation, int32_t choice);
    // Enables, disables or toggles the object (SetEnabledAction's command).
    static bool SetEnabled(const KS::Handle<KS::ActionSequence>& sequence, const KS::Handle<KS::GameObject>& object,
                           int32_t command);
    // Shows the text database's entry of that key in the object's text box.
    static bool ShowText(const KS::Handle<KS::ActionSequence>& sequence, const KS::Handle<KS::GameObject>& box,
                         const char* key);
};

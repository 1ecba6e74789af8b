#pragma once

#include <string>
#include <vector>

#include "actions/ActionLibraryComponent.h"
#include "actions/ActionTestSupport.h"
#include "actions/EventComponent.h"
#include "actions/SendTriggerAction.h"
#include "data/GameObjectReference.h"

// Objects with library commands and event receivers, and the actions that
// trigger them, for the trigger and event tests.
namespace TriggerTest {

using KS::Handle;

// The sequence of a new command on the object's first library (made when missing).
inline Handle<KS::ActionSequence> AddCommand(KS::GameObject& object, const char* name)
{
    Handle<KS::ActionLibraryComponent> library = object.GetComponent<KS::ActionLibraryComponent>();
    if (!library.Valid()) {
        library = object.AddComponent<KS::ActionLibraryComponent>();
    }
    EXPECT_TRUE(library->AddAction(name));
    return library->GetActionByIndex(library->GetActionCount() - 1);
}

// The sequence of a new event receiver of that type.
inline Handle<KS::ActionSequence> AddReceiver(KS::GameObject& object, int32_t type)
{
    Handle<KS::EventComponent> receiver = object.AddComponent<KS::EventComponent>();
    receiver->SetEventType(type);
    return receiver->GetSequence();
}

// A send trigger action appended to the sequence, aimed at the target.
inline Handle<KS::SendTriggerAction> AddSend(KS::ActionSequence& sequence, const KS::GameObject& target,
                                             const char* name, int32_t scope = KS::SendTriggerAction::kTargetOnly)
{
    Handle<KS::SendTriggerAction> send = KS::HandleCast<KS::SendTriggerAction>(sequence.AddAction('SDTG'));
    send->GetTarget()->SetValue(target.GetIdentifier());
    if (name != nullptr) {
        send->SetTriggerType(KS::SendTriggerAction::kSendNamedTrigger);
        send->SetTriggerName(name);
        send->SetSearchScope(scope);
    }
    return send;
}

} // namespace TriggerTest

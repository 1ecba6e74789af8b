/*
 * Starts action sequences on other objects: those of the trigger event components on the target,
 * or those that action libraries on the target and its relatives hold under a name. Run resolves
 * the target and hands it to SendToTarget; both trigger types end in RunActionThrough, which skips
 * busy sequences and bounds nesting, and StartSequence, which picks the context the sequence runs
 * in. mReceiverFound carries the outcome back to Run, which logs when nothing was found. With
 * mWait set, sequences still running after their start go by ID into mWaitList, which Update thins
 * out. The rest stores the settings in an archive and exchanges them with editor cells.
 */
#include "actions/SendTriggerAction.h"

#include <cstdarg>

#include "actions/ActionArchive.h"
#include "actions/ActionLibraryComponent.h"
#include "actions/ActionLibraryKey.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/DebugManager.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/AddressableString.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "network/ActionRPCManager.h"
#include "scene/GameObject.h"
#include "scene/ObjectFamily.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Positions in kFields and in the cell arrays of FillFields and ApplyFields. The order must match
// kFields entry for entry: kParametersField is 8, and kFields[8] is 'PARM'. A field added to one
// list only would shift every later cell onto the wrong setting.
enum FieldIndex : int32_t {
    kWaitField,
    kTypeField,
    kTargetField,
    kNameField,
    kScopeField,
    kValuesField,
    kContextField,
    kErrorsField,
    kParametersField,
    kReturnField,
};

const char* const kTypeNames[] = {"Send Trigger", "Send Named Trigger"};
// In the order of the scope values, as is kScopeTexts in GetSummary, which is indexed by
// mSearchScope. A new scope needs an entry in both and a higher optionCount.
const char* const kScopeNames[] = {"In Target Only", "In Parents", "In Children", "In Parents and Children",
                                   "Network Broadcast"};
const int32_t kNamedOnly[] = {SendTriggerAction::kSendNamedTrigger};
// Matches the 1 that FillFields writes to a boolean cell that is on.
const int32_t kValuesOn[] = {1};

// The showIf entries only govern what is displayed. A hidden setting keeps its value and is still
// stored; mLogErrors, for one, takes effect in LogTriggerLine even while 'VALS' is off.
const FieldInfo kFields[] = {
    {.id = 'WAIT', .type = FieldType::kBoolean},
    {.id = 'STAN', .label = "Trigger type", .type = FieldType::kStringList, .options = kTypeNames, .optionCount = 2},
    {.id = 'SETO', .label = "Target object", .type = FieldType::kObjectReference},
    {.id = 'TGNM', .label = "Trigger name", .type = FieldType::kString, .showIfField = 'STAN',
     .showIfValues = kNamedOnly, .showIfValueCount = 1},
    {.id = 'SRCH', .label = "Search for receivers", .type = FieldType::kStringList, .options = kScopeNames,
     .optionCount = 5, .showIfField = 'STAN', .showIfValues = kNamedOnly, .showIfValueCount = 1},
    {.id = 'VALS', .label = "Send values to target", .type = FieldType::kBoolean},
    {.id = 'CNTX', .label = "Send context", .type = FieldType::kBoolean, .showIfField = 'VALS',
     .showIfValues = kValuesOn, .showIfValueCount = 1},
    {.id = 'EROR', .label = "Log error trigger fails", .type = FieldType::kBoolean, .showIfField = 'VALS',
     .showIfValues = kValuesOn, .showIfValueCount = 1},
    {.id = 'PARM', .label = "Parameters", .type = FieldType::kFloat, .showIfField = 'VALS',
     .showIfValues = kValuesOn, .showIfValueCount = 1, .maxElementCount = SendTriggerAction::kMaxParameters},
    {.id = 'RTRN', .label = "Return value variable", .type = FieldType::kFloat, .showIfField = 'VALS',
     .showIfValues = kValuesOn, .showIfValueCount = 1},
};

// Archive tags that differ from the field ids: the target is edited as 'SETO' but stored as
// 'TARG'. The other settings use the same code for both. Deserialize also tells the older stored
// form by the absence of this tag, so Serialize has to keep writing it.
constexpr int32_t kTargetTag = 'TARG';
constexpr int32_t kParameterTag = 'PARA';
constexpr uint32_t kReturnVariableMode = 3;  // names a variable; the picker leaves out the monitor's own

const char kUnknownName[] = "????";

// Nested trigger starts on this (the main) thread, and whether the bound was
// reported since the outermost one began.
int32_t sTriggerDepth = 0;
bool sDepthReported = false;

// The action libraries of the object, in component order. By index over the
// object's own list: a started command may add or remove components.
template <typename Visit>
void ForEachLibrary(const GameObject& object, Visit visit)
{
    // A reference to the live list, with the size read again on each pass, so a component added by
    // a started command is visited too.
    const std::vector<Handle<GameComponent>>& components = object.GetComponentList();
    for (size_t i = 0; i < components.size(); ++i) {
        const GameComponent* component = components[i].Get();
        if (component != nullptr && component->GetTypeIdentifier() == ActionLibraryComponent::kTypeIdentifier) {
            visit(*static_cast<const ActionLibraryComponent*>(component));
        }
    }
}

// A trigger to many receivers fetches the lines each one's lookup reads a few
// receivers ahead, in steps that each read only what the one before fetched:
// the object, its component list, its components, then the libraries' own
// steps. The receivers lie apart in memory and each is read once, so nothing
// else keeps them near. A receiver that went meanwhile is still held by the
// caller's list, so its memory stays readable.
constexpr size_t kFetchComponentsAhead = ActionLibraryComponent::kFetchSteps + 1;
// Each stage runs one receiver further ahead than the stage that needs its result. Were
// kFetchSteps 2, the object would be fetched 5 ahead, its list 4, its components 3, and the
// library steps would run 2 and 1 ahead.
constexpr size_t kFetchListAhead = kFetchComponentsAhead + 1;
constexpr size_t kFetchObjectAhead = kFetchListAhead + 1;

// Called once per receiver, before that receiver's lookup. Each call advances every stage by one
// receiver, so a given receiver passes through all stages as current approaches it. It only
// affects speed: the first few receivers miss the early stages and are still looked up correctly.
void FetchReceiversAhead(const std::vector<Handle<GameObject>>& objects, size_t current, const ActionLibraryKey& key)
{
    // Null past the end of the list, so the stages drop out one by one as the last receivers come
    // up.
    auto ahead = [&](size_t distance) {
        return current + distance < objects.size() ? objects[current + distance].Get() : nullptr;
    };
    if (const GameObject* object = ahead(kFetchObjectAhead)) {
        __builtin_prefetch(object);
        __builtin_prefetch(&object->GetComponentList());
    }
    if (const GameObject* object = ahead(kFetchListAhead)) {
        __builtin_prefetch(object->GetComponentList().data());
    }
    if (const GameObject* object = ahead(kFetchComponentsAhead)) {
        for (const Handle<GameComponent>& component : object->GetComponentList()) {
            // An empty handle needs no check here, since prefetching a null address does not
            // fault.
            __builtin_prefetch(component.Get());
        }
    }
    // Step 0 runs furthest ahead and the last step on the very next receiver, so each step finds
    // what the previous call's step fetched for the same object.
    for (int32_t step = 0; step < ActionLibraryComponent::kFetchSteps; ++step) {
        if (const GameObject* object = ahead(size_t(ActionLibraryComponent::kFetchSteps - step))) {
            ForEachLibrary(*object, [&](const ActionLibraryComponent& library) { library.FetchLookupStep(key, step); });
        }
    }
}

// The text is borrowed from the object's name string, so use it at once and do not keep it.
const char* NameOf(const Handle<GameObject>& object)
{
    return object.Valid() && object->GetName().Valid() ? object->GetName()->CString() : kUnknownName;
}

} // namespace

const ActionDescription SendTriggerAction::sDescription('SDTG', "Sends a trigger message to a target object.",
                                                        kFields);

// Creates the reference and the string that the other methods use without a check, so it has to
// run before any of them. Old entries in mParameters may stay, because readers stop at
// mParameterCount.
void SendTriggerAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mTriggerName = StringObject::CreateFromCString("", GetPool());
    mWait = false;
    mSendContext = false;
    mSendValues = false;
    mTriggerType = kSendTrigger;
    mSearchScope = kTargetOnly;
    mParameterCount = 0;
    // A constant stands for no return variable: NeedsCustomContext does not ask for a custom
    // context on its account.
    mReturnVariable = ValueReference(0.0);
    mLogErrors = true;
    mReceiverFound = false;
}

void SendTriggerAction::Shutdown()
{
    mWaitList.clear();
    mSpareReceivers = {};
    Action::Shutdown();
}

// Null leaves the current name in place, which also covers a name cell without text in
// ApplyFields.
void SendTriggerAction::SetTriggerName(const char* name)
{
    if (name != nullptr) {
        mTriggerName->Set(name);
    }
}

// Replaces the whole list. Entries beyond kMaxParameters are dropped without a message.
void SendTriggerAction::SetParameters(const std::vector<ValueReference>& parameters)
{
    mParameterCount = 0;
    for (const ValueReference& parameter : parameters) {
        if (mParameterCount == kMaxParameters) {
            break;
        }
        mParameters[mParameterCount++] = parameter;
    }
}

// Running ---------------------------------------------------------------------

Handle<GameObject> SendTriggerAction::FindOwner() const
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    const uint64_t ownerID = GetOwnerObjectID();
    return scene.Valid() && ownerID != 0 ? scene->FindObjectByIdentifier(ownerID) : Handle<GameObject>();
}

// Resolved against the object that owns this action, not against the target, so every receiver of
// one run is asked for the same name.
Handle<StringObject> SendTriggerAction::ResolveName() const
{
    return ResolveAddressableString(mTriggerName->CString(), FindOwner(), GetPool(), nullptr);
}

const char* SendTriggerAction::OwnerName() const
{
    return NameOf(FindOwner());
}

const char* SendTriggerAction::ResolvedNameText() const
{
    return mResolvedName.Valid() ? mResolvedName->CString() : kUnknownName;
}

void SendTriggerAction::Run()
{
    // Clears what the previous run left. Sequences that run started may still be going, but they
    // are no longer waited for.
    mReceiverFound = false;
    mResolvedName.Clear();
    mWaitList.clear();

    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (target.Valid()) {
        SendToTarget(target);
    }
    // Also true when a sequence was found but skipped as too deeply nested, or reported as already
    // running; those cases have logged their own line, and a "not found" line would contradict it.
    if (mReceiverFound) {
        return;
    }
    const bool named = mTriggerType == kSendNamedTrigger;
    if (target.Valid() && named) {
        LogTriggerLine("** Action '%s' triggered on %s from %s not found, skipped!", ResolvedNameText(),
                       NameOf(target), OwnerName());
    } else if (target.Valid()) {
        LogTriggerLine("** Action triggered on %s from %s not found, skipped!", NameOf(target), OwnerName());
    } else if (named) {
        // Without a target the name was never resolved, so the line shows it as entered.
        LogTriggerLine("** Action '%s' triggered from %s doesn't have a valid target, skipped!",
                       mTriggerName->CString(), OwnerName());
    } else {
        LogTriggerLine("** Action triggered from %s doesn't have a valid target, skipped!", OwnerName());
    }
}

void SendTriggerAction::SendToTarget(const Handle<GameObject>& target)
{
    if (mTriggerType == kSendTrigger) {
        // The handles are collected before anything starts, so commands that add or remove
        // components on the target do not disturb the loop.
        std::vector<Handle<EventComponent>> receivers;
        target->GetComponents(receivers);
        for (const Handle<EventComponent>& receiver : receivers) {
            if (receiver->GetEventType() == EventComponent::kTrigger) {
                RunAction(receiver->GetSequence(), target, "");
            }
        }
        return;
    }
    // A type that is neither of the two sends nothing. mReceiverFound then stays false and Run
    // logs the trigger as not found.
    if (mTriggerType != kSendNamedTrigger) {
        return;
    }
    mResolvedName = ResolveName();
    // The target comes first, whatever the scope. For kTargetOnly and kNetworkBroadcast the call
    // after it collects no further receivers.
    SendNamedTrigger(target, mResolvedName);
    SendNamedTriggerAround(target, mResolvedName, mSearchScope);
    if (mSearchScope == kNetworkBroadcast) {
        Broadcast(target);
    }
}

// Queues the trigger for the session's other side with the name already resolved and the
// parameters already read as plain numbers. The context and the return variable are not sent
// along, and the scope sent is the target only.
void SendTriggerAction::Broadcast(const Handle<GameObject>& target) const
{
    const Handle<ActionRPCManager> rpc = RootServices(GetPool()).Get<ActionRPCManager>();
    if (!rpc.Valid() || !mResolvedName.Valid() || mResolvedName->Length() == 0) {
        return;
    }
    double values[kMaxParameters] = {};
    // Parameters may be set while sending values is off; they are then left out, and the call gets
    // a null array with a count of 0.
    const int32_t count = mSendValues ? mParameterCount : 0;
    for (int32_t i = 0; i < count; ++i) {
        values[i] = mParameters[i].Get(GetPool());
    }
    // Not being in a session is no failure of the action: nothing is sent.
    (void)rpc->QueueTriggerForNextUpdate(target->GetIdentifier(), mResolvedName->CString(),
                                         count > 0 ? values : nullptr, count, TriggerScope::kTargetOnly);
}

void SendTriggerAction::SendNamedTrigger(const Handle<GameObject>& object, const Handle<StringObject>& name)
{
    // A copy: a started command may run this action again, which replaces the resolved name.
    const Handle<StringObject> held = name;
    if (held.Valid()) {
        SendNamedTriggerThrough(ActionMonitor::ForPool(GetPool()), object, ActionLibraryKey(held->CString()),
                                held->CString());
    }
}

void SendTriggerAction::SendNamedTriggerAround(const Handle<GameObject>& target, const Handle<StringObject>& name,
                                               int32_t scope)
{
    // A command started here may run this action again: that run finds no
    // spare list and walks into one of its own.
    std::vector<Handle<GameObject>> receivers = std::move(mSpareReceivers);
    // All receivers are gathered before the first one starts, so commands that rearrange the
    // hierarchy do not change who gets this trigger. With kParentsAndChildren the parents are
    // served before the descendants.
    receivers.clear();
    // Both walks are iterative, so a chain of any depth costs no stack.
    if (scope == kParents || scope == kParentsAndChildren) {
        CollectParents(target, receivers);
    }
    if (scope == kChildren || scope == kParentsAndChildren) {
        CollectDescendants(target, receivers);
    }
    SendNamedTriggerToMultiple(receivers, name);
    // Drops the handles but keeps the storage for the next run; otherwise the action would hold on
    // to the receivers between runs.
    receivers.clear();
    mSpareReceivers = std::move(receivers);
}

void SendTriggerAction::SendNamedTriggerToMultiple(const std::vector<Handle<GameObject>>& objects,
                                                   const Handle<StringObject>& name)
{
    const Handle<StringObject> held = name;  // as in SendNamedTrigger
    if (!held.Valid()) {
        return;
    }
    // Looked up, hashed and folded once: outside a monitor's run every monitor lookup goes through the root.
    ActionMonitor* monitor = ActionMonitor::ForPool(GetPool());
    const ActionLibraryKey key(held->CString());
    for (size_t i = 0; i < objects.size(); ++i) {
        FetchReceiversAhead(objects, i, key);
        SendNamedTriggerThrough(monitor, objects[i], key, held->CString());
    }
}

// An object may carry several libraries. Each one that has an action under the key gets it
// started, in component order; a library without one yields an invalid sequence, which
// RunActionThrough ignores.
void SendTriggerAction::SendNamedTriggerThrough(ActionMonitor* monitor, const Handle<GameObject>& object,
                                                const ActionLibraryKey& key, const char* runName)
{
    if (!object.Valid()) {
        return;
    }
    ForEachLibrary(*object, [&](const ActionLibraryComponent& library) {
        RunActionThrough(monitor, library.GetAction(key), object, runName);
    });
}

void SendTriggerAction::RunAction(const Handle<ActionSequence>& sequence, const Handle<GameObject>& receiver,
                                  const char* runName)
{
    RunActionThrough(ActionMonitor::ForPool(GetPool()), sequence, receiver, runName);
}

// The common end of both trigger types, and the place that sets mReceiverFound. A sequence is
// started only when idle, so a trigger that reaches a running sequence neither restarts nor queues
// it.
void SendTriggerAction::RunActionThrough(ActionMonitor* monitor, const Handle<ActionSequence>& sequence,
                                         const Handle<GameObject>& receiver, const char* runName)
{
    if (!sequence.Valid()) {
        return;
    }
    if (!sequence->IsIdle()) {
        if (!DebugManager::FindForPool(GetPool()).Valid()) {
            return;
        }
        mReceiverFound = true;
        if (mTriggerType == kSendNamedTrigger) {
            LogTriggerLine("** Action '%s' triggered on %s from %s is already running, skipped!",
                           ResolvedNameText(), NameOf(receiver), OwnerName());
        } else {
            LogTriggerLine("** Action triggered on %s from %s is already running, skipped!", NameOf(receiver),
                           OwnerName());
        }
        return;
    }
    mReceiverFound = true;
    // The depth is shared by all actions of this class, so chains through different objects count
    // together. With a bound of 3, starts at depths 0, 1 and 2 would go ahead and a fourth nested
    // one would be skipped. This stops triggers that start each other in a circle from using up
    // the stack.
    if (sTriggerDepth >= kMaxTriggerDepth) {
        if (!sDepthReported) {
            sDepthReported = true;
            LogTriggerLine("** Triggers nested more than %d deep, from %s on %s; the deeper ones are skipped!",
                           kMaxTriggerDepth, OwnerName(), NameOf(receiver));
        }
        return;
    }
    // Only an outermost start clears the flag, so one cascade reports the bound once, however many
    // starts it skips.
    if (sTriggerDepth == 0) {
        sDepthReported = false;
    }
    ++sTriggerDepth;
    StartSequence(monitor, sequence, receiver, runName);
    --sTriggerDepth;
    // Checked after the start, because a sequence may finish within it and then needs no waiting.
    // The ID is kept instead of a handle, so waiting does not keep the sequence alive.
    if (mWait && !sequence->IsIdle()) {
        mWaitList.push_back(sequence.GetUniqueID());
    }
}

// With mSendValues off the answer is false whatever else is set. With it on, one parameter, the
// context flag or a return variable is enough.
bool SendTriggerAction::NeedsCustomContext() const
{
    return mSendValues && (mParameterCount > 0 || mSendContext || !mReturnVariable.IsConstant());
}

void SendTriggerAction::StartSequence(ActionMonitor* monitor, const Handle<ActionSequence>& sequence,
                                      const Handle<GameObject>& receiver, const char* runName)
{
    if (monitor == nullptr) {
        return;
    }
    if (!NeedsCustomContext()) {
        monitor->RunAction(sequence, runName, receiver, kDebugTagTrigger);
        return;
    }
    ActionContext context = ActionContext::MakeDefault();
    const ActionContext* top = monitor->GetTopContext();
    // Without a running context to pass on, the default one is used even if mSendContext is set.
    if (mSendContext && top != nullptr) {
        context = *top;
        // The caller's own parameters must not pass for this action's. If the caller had 5 and 7
        // and this action sends only 1, the receiver sees 1 and 0, not 1 and 7.
        for (double& value : context.parameters) {
            value = 0.0;
        }
    }
    // Set after the copy on purpose: the sequence belongs to the receiver and returns its value to
    // this action's variable, even when the rest comes from the caller.
    context.ownerObjectID = receiver.Valid() ? receiver->GetIdentifier() : 0;
    context.debugTag = kDebugTagTrigger;
    context.returnValue = mReturnVariable;
    // Read in the caller's context, which is still on top.
    for (int32_t i = 0; i < mParameterCount; ++i) {
        context.parameters[i] = mParameters[i].Get(GetPool());
    }
    monitor->RunActionWithCustomContext(sequence, runName, context);
}

// Drops sequences that have finished or no longer exist, so a deleted receiver cannot keep the
// list from emptying.
void SendTriggerAction::Update()
{
    std::erase_if(mWaitList, [](uint64_t id) {
        const Handle<ActionSequence> sequence = HandleCast<ActionSequence>(ResolveUniqueID(id));
        return !sequence.Valid() || sequence->IsIdle();
    });
}

// Takes printf-style arguments, which must match the format. Does nothing outside the player.
// Turning mLogErrors off does not silence the line: it is then reported under the running
// context's tag, or under kDebugTagNone without one, instead of as an error.
void SendTriggerAction::LogTriggerLine(const char* format, ...) const
{
    if (!RootServices(GetPool()).IsPlayer()) {
        return;
    }
    DebugTag tag = kDebugTagError;
    if (!mLogErrors) {
        const ActionContext* top = ActionMonitor::TopContextOf(GetPool());
        tag = top != nullptr ? top->debugTag : kDebugTagNone;
    }
    va_list arguments;
    va_start(arguments, format);
    DebugManager::ReportDesignerLine(GetPool(), tag, format, arguments);
    va_end(arguments);
}

// Summary, storage and cells -------------------------------------------------------

Handle<StringObject> SendTriggerAction::GetSummary()
{
    const char* target = GetGameObjectReferenceName(mTarget);
    if (mTriggerType != kSendNamedTrigger) {
        return FormatSummary("Trigger %s", target);
    }
    // Each text but the first ends in a space because the formats join it straight to "with",
    // giving for example "Trigger Door (and parents) with 'Open'". A scope out of range shows no
    // text.
    static const char* const kScopeTexts[] = {"", "(and parents) ", "(and children) ", "(and parents + children) ",
                                              "(network) "};
    const char* scope = mSearchScope >= 0 && mSearchScope <= kNetworkBroadcast ? kScopeTexts[mSearchScope] : "";
    const Handle<StringObject> resolved = ResolveName();
    // The resolved name is added in brackets only when it differs from the entered one.
    if (resolved.Valid() && !resolved->Equals(mTriggerName)) {
        return FormatSummary("Trigger %s %swith '%s' (%s)", target, scope, mTriggerName->CString(),
                             resolved->CString());
    }
    return FormatSummary("Trigger %s %swith '%s'", target, scope, mTriggerName->CString());
}

// Writes one entry with a child per setting and returns its ID, or the negative result if the
// entry could not be added. Parameters are nested one level deeper, under 'PARM', whose payload is
// their count.
int32_t SendTriggerAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteObject(out, kTargetTag, entry, mTarget);
    ActionArchive::WriteFlag(out, 'WAIT', entry, mWait);
    ActionArchive::WriteFlag(out, 'CNTX', entry, mSendContext);
    ActionArchive::WriteFlag(out, 'VALS', entry, mSendValues);
    ActionArchive::WriteChoice(out, 'STAN', entry, mTriggerType);
    ActionArchive::WriteChoice(out, 'SRCH', entry, mSearchScope);
    ActionArchive::WriteNumber(out, 'RTRN', entry, mReturnVariable);
    ActionArchive::WriteFlag(out, 'EROR', entry, mLogErrors);
    uint8_t count[4];
    StoreLittleEndian32(count, uint32_t(mParameterCount));
    const int32_t parameters = out.Add('PARM', entry, count, sizeof(count), true);
    for (int32_t i = 0; i < mParameterCount && parameters >= 0; ++i) {
        ActionArchive::WriteNumber(out, kParameterTag, parameters, mParameters[i]);
    }
    // An empty name gets no child; on reading, the name then stays as it was.
    if (mTriggerName->Length() > 0) {
        ActionArchive::WriteText(out, 'TGNM', entry, mTriggerName->CString());
    }
    return entry;
}

// Expects Init to have run, since the target and the name are filled in place. Settings whose
// child is missing take the fallback given in each read.
void SendTriggerAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    if (in.FindChildIDByType(kTargetTag, entry) < 0) {
        // The older form: the entry's payload starts with the target; every other setting stays at its default.
        if (const uint8_t* payload = GetArchivePayload(in, entry, sizeof(uint64_t))) {
            mTarget->SetValue(LoadLittleEndian64(payload));
        }
        return;
    }
    ActionArchive::ReadObject(in, kTargetTag, entry, GetPool(), mTarget);
    mWait = ActionArchive::ReadFlag(in, 'WAIT', entry, false);
    mSendContext = ActionArchive::ReadFlag(in, 'CNTX', entry, false);
    // Falls back to the context flag just read, so an entry with 'CNTX' on and no 'VALS' counts as
    // sending values. The two reads must stay in this order.
    mSendValues = ActionArchive::ReadFlag(in, 'VALS', entry, mSendContext);
    mTriggerType = ActionArchive::ReadChoice(in, 'STAN', entry, kSendTrigger);
    mSearchScope = ActionArchive::ReadChoice(in, 'SRCH', entry, kTargetOnly);
    ActionArchive::ReadNumber(in, 'RTRN', entry, GetPool(), mReturnVariable);
    mLogErrors = ActionArchive::ReadFlag(in, 'EROR', entry, true);

    mParameterCount = 0;
    const int32_t parameters = in.FindChildIDByType('PARM', entry);
    const uint8_t* count = GetArchivePayload(in, parameters, sizeof(uint32_t));
    if (count != nullptr) {
        // A damaged count cannot name more parameters than there are, nor more than are stored.
        const int32_t stored = int32_t(LoadLittleEndian32(count));
        // The smaller of the two. A stored count of 0xFFFFFFFF becomes -1 here, so the loop below
        // does not run and no parameters are read.
        const int32_t wanted = stored < kMaxParameters ? stored : kMaxParameters;
        const int32_t children = in.GetChildCount(parameters);
        for (int32_t n = 0; n < children && mParameterCount < wanted; ++n) {
            // Children with another tag are passed over without counting towards wanted.
            if (in.GetChildType(parameters, n) != kParameterTag) {
                continue;
            }
            ValueReference& parameter = mParameters[mParameterCount++];
            const uint8_t* record = GetArchivePayload(in, in.GetChildID(parameters, n), ValueReference::Info::kStoredSize);
            // A parameter without a readable record becomes the constant 0 instead of being
            // skipped, so the ones after it keep their positions.
            const ValueReference::Info info =
                record != nullptr ? ValueReference::Info::Load(record) : ValueReference::Info::Constant(0.0);
            parameter.DeserializeFromInfo(&info, GetPool());
        }
    }
    std::string name;
    if (ActionArchive::ReadText(in, 'TGNM', entry, name)) {
        mTriggerName->Set(name);
    }
}

void SendTriggerAction::FillFields(FieldInstance* cells)
{
    cells[kWaitField].value.boolValue = mWait ? 1 : 0;
    cells[kTypeField].value.intValue = mTriggerType;
    cells[kTargetField].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    // The cell borrows the text from mTriggerName, so it is good only as long as the name is not
    // changed.
    cells[kNameField].value.text = mTriggerName->CString();
    cells[kScopeField].value.intValue = mSearchScope;
    cells[kValuesField].value.boolValue = mSendValues ? 1 : 0;
    cells[kContextField].value.boolValue = mSendContext ? 1 : 0;
    cells[kErrorsField].value.boolValue = mLogErrors ? 1 : 0;
    FieldInstance& parameters = cells[kParametersField];
    // Limited to the cells there is room for; parameters beyond that are not shown.
    parameters.elementCount = mParameterCount < parameters.elementCapacity ? mParameterCount : parameters.elementCapacity;
    for (int32_t i = 0; i < parameters.elementCount; ++i) {
        mParameters[i].InitFieldInstance(parameters.value.elements[i], kFields[kParametersField]);
    }
    cells[kReturnField].numericMode = kReturnVariableMode;
    mReturnVariable.InitFieldInstance(cells[kReturnField], kFields[kReturnField]);
}

// The counterpart of FillFields. Type and scope are taken as they come: SendToTarget sends nothing
// for an unknown type, and an unknown scope reaches the target alone.
void SendTriggerAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kWaitField].value.boolValue != 0;
    mTriggerType = cells[kTypeField].value.intValue;
    SetGameObjectReferenceFromObjectID(mTarget, cells[kTargetField].value.objectID);
    SetTriggerName(cells[kNameField].value.text);
    mSearchScope = cells[kScopeField].value.intValue;
    mSendValues = cells[kValuesField].value.boolValue != 0;
    mSendContext = cells[kContextField].value.boolValue != 0;
    mLogErrors = cells[kErrorsField].value.boolValue != 0;
    const FieldInstance& parameters = cells[kParametersField];
    const int32_t count = GetUsedElementCount(parameters);
    // The element count comes from outside, so it is limited to the size of mParameters before the
    // loop writes there.
    mParameterCount = count < kMaxParameters ? count : kMaxParameters;
    for (int32_t i = 0; i < mParameterCount; ++i) {
        mParameters[i].UpdateByFieldInstance(parameters.value.elements[i], kFields[kParametersField], GetPool());
    }
    mReturnVariable.UpdateByFieldInstance(cells[kReturnField], kFields[kReturnField], GetPool());
}

} // namespace KS

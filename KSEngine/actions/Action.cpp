/*
 * Connects an action to the invocation it runs in and turns its object references into scene
 * objects, names and messages. The ids come from the top context of the action monitor belonging
 * to the action's pool, and the objects from that pool's current scene. A lookup first resolves
 * quietly; the reporting variant then picks a message from the reference's value and sends it to
 * the designer. Nothing resolved is cached, so an answer holds only for the invocation and scene
 * current at the call. The one state kept here is the summary string, made on first use and
 * rewritten in place.
 */
#include "actions/Action.h"

#include <cstdarg>
#include <cstdio>

#include "actions/ActionArchive.h"
#include "actions/ActionMonitor.h"
#include "core/Archive.h"
#include "core/DebugLogFiles.h"
#include "core/DebugManager.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

const char kUnknownObjectName[] = "????";

// Why a reference that should name an object names none, by its value.
const char* MissingObjectMessage(uint64_t value)
{
    // Null means stay silent: 0 and 4 name no object by design. Each other text is used as a
    // printf format with the inspector name as its one argument, so a new message needs exactly
    // one %s.
    switch (value) {
    case GameObjectReference::kNone:
    case GameObjectReference::kThisLayerFolder:
        return nullptr;
    case GameObjectReference::kThisObject:
        return "** Action '%s' attempted to access (this object) but has no owner object!";
    case GameObjectReference::kCurrentObject:
        return "** Action '%s' attempted to access the Current Object, but it has not been set.";
    case GameObjectReference::kParentObject:
        return "** Action %s attempted to access the parent object, but its owner has no parent.";
    default:
        return GameObjectReference::IsChannel(value)
                   ? "** Action '%s' attempted to access the a color channel, but it has not been set."
                   : "** Action '%s' requires an object reference that has not been set.";
    }
}

// A printf format into a log line's worth of bytes; an encoding error gives "".
void FormatLine(char (&text)[DebugLogFiles::kMaxLineLength], const char* format, va_list arguments)
{
    // Longer text is cut to fit and still terminated. After a negative result the buffer can't be
    // relied on, hence the explicit empty string.
    if (vsnprintf(text, sizeof(text), format, arguments) < 0) {
        text[0] = '\0';
    }
}

Handle<GameObject> FindInScene(const Handle<Scene>& scene, uint64_t identifier)
{
    // Id 0 is what the context getters answer outside an invocation, so callers can pass their
    // result on unchecked.
    return scene.Valid() && identifier != 0 ? scene->FindObjectByIdentifier(identifier) : Handle<GameObject>();
}

} // namespace

int32_t Action::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    return ActionArchive::AddEntry(archive, GetTypeIdentifier(), parent);
}

void Action::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    (void)archive;
    (void)entry;
}

const StructDescription* Action::Describe() const
{
    const ActionInfo* info = GetActionInfo();
    return info != nullptr ? info->description : nullptr;
}

const char* Action::GetInspectorName() const
{
    const StructDescription* description = Describe();
    return description != nullptr && description->name != nullptr ? description->name : "";
}

uint64_t Action::GetOwnerObjectID() const
{
    // Looked up afresh on each call, because the same action can run under different contexts.
    const ActionContext* context = ActionMonitor::TopContextOf(GetPool());
    return context != nullptr ? context->ownerObjectID : 0;
}

uint64_t Action::GetCurrentObjectID() const
{
    const ActionContext* context = ActionMonitor::TopContextOf(GetPool());
    return context != nullptr ? context->currentObjectID : 0;
}

uint64_t Action::GetClockID() const
{
    const ActionContext* context = ActionMonitor::TopContextOf(GetPool());
    return context != nullptr ? context->clockID : 0;
}

Handle<GameObject> Action::ResolveGameObjectReference(const Handle<GameObjectReference>& reference) const
{
    const Handle<GameObject> result = ResolveGameObjectReferenceQuietly(reference);
    // A null handle is not reported, since there is no value to choose a message by.
    if (!result.Valid() && reference.Valid()) {
        if (const char* message = MissingObjectMessage(reference->GetValue())) {
            ReportWarning(message, GetInspectorName());
        }
    }
    return result;
}

Handle<GameObject> Action::ResolveGameObjectReferenceQuietly(const Handle<GameObjectReference>& reference) const
{
    if (!reference.Valid()) {
        return Handle<GameObject>();
    }
    const uint64_t value = reference->GetValue();
    // No object named: nothing to look up (a spawn's empty layer reference, every frame).
    if (value == GameObjectReference::kNone || value == GameObjectReference::kThisLayerFolder) {
        return Handle<GameObject>();
    }
    const bool relative = value == GameObjectReference::kThisObject || value == GameObjectReference::kCurrentObject ||
                          value == GameObjectReference::kParentObject;
    // These three values depend on the context, so without one they end here before the scene is
    // fetched. Channels and persistent identifiers go on, as they need only the scene.
    if (relative && ActionMonitor::TopContextOf(GetPool()) == nullptr) {
        return Handle<GameObject>();
    }
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    switch (value) {
    case GameObjectReference::kThisObject:
        return FindInScene(scene, GetOwnerObjectID());
    case GameObjectReference::kCurrentObject:
        return FindInScene(scene, GetCurrentObjectID());
    case GameObjectReference::kParentObject: {
        const Handle<GameObject> owner = FindInScene(scene, GetOwnerObjectID());
        // A missing owner and an owner without a parent both give null, so the warning for value 3
        // covers either case.
        return owner.Valid() ? owner->GetParent() : Handle<GameObject>();
    }
    default:
        if (!scene.Valid()) {
            return Handle<GameObject>();
        }
        return GameObjectReference::IsChannel(value) ? scene->GetColorChannel(value)
                                                     : scene->FindObjectByReference(reference);
    }
}

const char* Action::ResolveIndirectFolderPath(const Handle<GameObjectReference>& reference) const
{
    if (!reference.Valid() || reference->GetValue() != GameObjectReference::kThisLayerFolder) {
        return nullptr;
    }
    const Handle<GameObject> owner = FindInScene(SceneManager::GetCurrentSceneOfPool(GetPool()), GetOwnerObjectID());
    // An owner without a layer path also gives null, so callers can't tell it from a reference of
    // another kind.
    return owner.Valid() && owner->GetLayerPath().Valid() ? owner->GetLayerPath()->CString() : nullptr;
}

const char* Action::GetGameObjectReferenceName(const Handle<GameObjectReference>& reference)
{
    if (!reference.Valid()) {
        return "";
    }
    const uint64_t value = reference->GetValue();
    // Reserved values and channels lie at or below this bound and are named without a scene: 2,
    // the current object, gets its display name even when no scene is open. Larger values are
    // treated as persistent identifiers.
    if (value <= GameObjectReference::kLastProjectChannel) {
        return GameObjectReference::GetReferenceValueName(value, reference->GetPool());
    }
    const Handle<GameObject> object = FindInScene(SceneManager::GetCurrentSceneOfPool(reference->GetPool()), value);
    return object.Valid() && object->GetName().Valid() ? object->GetName()->CString() : kUnknownObjectName;
}

Handle<StringObject> Action::FormatSummary(const char* format, ...)
{
    if (!mSummary.Valid()) {
        mSummary = StringObject::CreateFromCString("", GetPool());
    }
    // Formatting goes to a local buffer first, so an argument may point into the summary's present
    // text. Handles returned earlier share the string and see the new text.
    char text[DebugLogFiles::kMaxLineLength];
    va_list arguments;
    va_start(arguments, format);
    FormatLine(text, format, arguments);
    va_end(arguments);
    mSummary->Set(text);
    return mSummary;
}

Handle<StringObject> Action::KeepSummary()
{
    // Before any summary was formatted this yields an empty string, not a null handle.
    if (!mSummary.Valid()) {
        mSummary = StringObject::CreateFromCString("", GetPool());
    }
    return mSummary;
}

void Action::ReportWarning(const char* format, ...) const
{
    const RootServices root(GetPool());
    // Checked before formatting, so outside a running game, or without a debug manager, a warning
    // costs no formatting.
    if (!root.IsPlayer() || !root.Get<DebugManager>().Valid()) {
        return;
    }
    char text[DebugLogFiles::kMaxLineLength];
    va_list arguments;
    va_start(arguments, format);
    FormatLine(text, format, arguments);
    va_end(arguments);
    // The finished text goes in as an argument, not as the format, so a percent sign from a name
    // is not interpreted a second time.
    DebugManager::ReportDesignerError(GetPool(), "%s", text);
}

} // namespace KS

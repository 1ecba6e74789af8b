/*
 * Copies, pastes and moves actions and components by writing them to an archive and reading a new
 * item back. A copy keeps that archive together with the identifier of the object it came from; a
 * paste compares this with the target's identifier and, where they differ, re-aims references from
 * the old object to the new one. Direct duplication takes the same route without touching the kept
 * copy. The catalogue of actions is separate, made on first request and kept until Shutdown.
 */
#include "editor/ActionComponentClipboard.h"

#include "actions/Action.h"
#include "actions/ActionSequence.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/TypeMap.h"
#include "core/TypeRegistry.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// The item written as the archive's one root entry.
template <typename Item>
Handle<Archive> Write(int32_t pool, const Handle<Item>& item)
{
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(pool));
    if (archive.Valid() && item.Valid()) {
        item->Serialize(archive, -1, false);
    }
    return archive;
}

// A new item of the archive's first root entry, read back; references that
// named the object of from name the object of to (0 for none: no re-aiming).
template <typename Item>
Handle<Item> Read(int32_t pool, const Handle<Archive>& archive, uint64_t from, uint64_t to)
{
    // A null item leaves its archive without a root entry, so pasting it ends here with a null
    // handle.
    if (!archive.Valid() || archive->GetChildID(-1, 0) < 0) {
        return Handle<Item>();
    }
    Handle<SceneManager> scenes = RootServices(pool).Get<SceneManager>();
    const bool reAim = from != 0 && to != 0 && from != to && scenes.Valid();
    // Before the item is made: its references register when they are created.
    if (reAim) {
        scenes->PushNewReferenceMonitor();
    }
    // A stored type of another family gives nothing.
    Handle<Object> made(TypeMap::CreateByType(archive->GetChildType(-1, 0), pool));
    Item* typed = dynamic_cast<Item*>(made.Get());
    Handle<Item> item = typed != nullptr ? Handle<Item>(typed) : Handle<Item>();
    if (!item.Valid()) {
        if (reAim) {
            // The monitor pushed above has to come off on this path too, or it would stay in place
            // for later, unrelated work.
            scenes->PopReferenceMonitor(true);
        }
        return item;
    }
    item->Deserialize(archive, archive->GetChildID(-1, 0));
    if (reAim) {
        Handle<ReferenceMonitor> monitor = scenes->GetReferenceMonitor();
        if (monitor.Valid()) {
            // Comes after Deserialize because the references take their old ids from the archive;
            // with from 7 and to 9, those naming 7 now name 9.
            monitor->IdentifierChanged(from, to);
            monitor->BringReferencesUpToDate();
        }
        scenes->PopReferenceMonitor(true);
    }
    return item;
}

uint64_t IdentifierOf(const Handle<GameObject>& object)
{
    return object.Valid() ? object->GetIdentifier() : 0;
}

} // namespace

void ActionComponentClipboard::CopyAction(int32_t pool, const Handle<Action>& action, const Handle<GameObject>& owner)
{
    mAction = Write(pool, action);
    // Both kinds share mOwnerIdentifier, so the other archive is dropped; otherwise a component
    // could later be re-aimed from this action's owner.
    mComponent.Clear();
    mOwnerIdentifier = IdentifierOf(owner);
}

void ActionComponentClipboard::CopyComponent(int32_t pool, const Handle<GameComponent>& component,
                                             const Handle<GameObject>& owner)
{
    mComponent = Write(pool, component);
    mAction.Clear();
    mOwnerIdentifier = IdentifierOf(owner);
}

Handle<Action> ActionComponentClipboard::DuplicateCopiedAction(int32_t pool, const Handle<GameObject>& target) const
{
    return Read<Action>(pool, mAction, mOwnerIdentifier, IdentifierOf(target));
}

Handle<GameComponent> ActionComponentClipboard::ReadCopiedComponent(int32_t pool,
                                                                    const Handle<GameObject>& target) const
{
    // An action may be read without a target, its references then left as stored; a component may
    // not.
    if (!target.Valid()) {
        return Handle<GameComponent>();
    }
    return Read<GameComponent>(pool, mComponent, mOwnerIdentifier, IdentifierOf(target));
}

Handle<GameComponent> ActionComponentClipboard::AddCopiedComponent(int32_t pool,
                                                                   const Handle<GameObject>& target) const
{
    Handle<GameComponent> component = ReadCopiedComponent(pool, target);
    if (component.Valid()) {
        target->InsertComponent(component, target->GetComponentCount());
    }
    return component;
}

Handle<Action> ActionComponentClipboard::DuplicateAction(int32_t pool, const Handle<Action>& action,
                                                         const Handle<GameObject>& source,
                                                         const Handle<GameObject>& target)
{
    // Passing 0 as the old id turns re-aiming off in Read, so a duplicate within one object, or
    // with either object null, keeps its references as written.
    const bool apart = source.Valid() && target.Valid() && !source.Equal(target);
    return Read<Action>(pool, Write(pool, action), apart ? IdentifierOf(source) : 0, IdentifierOf(target));
}

Handle<Action> ActionComponentClipboard::MoveActionToAnotherSequence(
    int32_t pool, const Handle<ActionSequence>& fromSequence, int32_t fromIndex, const Handle<GameObject>& fromObject,
    const Handle<ActionSequence>& toSequence, int32_t toIndex, const Handle<GameObject>& toObject)
{
    if (!fromSequence.Valid() || !toSequence.Valid()) {
        return Handle<Action>();
    }
    Handle<Action> action = fromSequence->GetAction(fromIndex);
    if (!action.Valid()) {
        return action;
    }
    // Within one object the action itself moves, with no copy. The removal comes first, so toIndex
    // counts in the shortened list when both sequences are the same: in A, B, C, moving index 0 to
    // 2 inserts A into B, C at 2, after C.
    if (fromObject.Equal(toObject)) {
        fromSequence->RemoveAction(fromIndex);
        toSequence->InsertAction(action, toIndex);
        return action;
    }
    Handle<Action> copy = DuplicateAction(pool, action, fromObject, toObject);
    // The source is touched only once the copy exists, so a failed read loses nothing.
    if (!copy.Valid()) {
        return copy;
    }
    if (fromObject.Valid()) {
        fromSequence->RemoveAction(fromIndex);
    }
    toSequence->InsertAction(copy, toIndex);
    return copy;
}

const Handle<ActionSequence>& ActionComponentClipboard::GetAllActions(int32_t pool)
{
    // The pool matters only on the call that makes the catalogue; a failed creation leaves it null
    // and is tried again on the next call.
    if (!mCatalogue.Valid()) {
        mCatalogue = Handle<ActionSequence>(ObjectTracker::GetInstance()->CreateObject<ActionSequence>(pool));
        const TypeList types = TypeRegistry<Action>::GetList();
        for (int32_t i = 0; mCatalogue.Valid() && i < types.count; ++i) {
            mCatalogue->AddAction(types.types[i]);
        }
    }
    return mCatalogue;
}

void ActionComponentClipboard::Shutdown()
{
    mAction.Clear();
    mComponent.Clear();
    mOwnerIdentifier = 0;
    mCatalogue.Clear();
}

} // namespace KS

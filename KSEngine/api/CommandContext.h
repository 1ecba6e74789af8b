#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"

namespace KS {

class Editor;
class GameObject;
class Scene;
class UndoManager;

// The conventions every editor command follows, one call each: the object
// an id names, the undo stack a change records on, and usage events.
namespace Command {

// The live object the id names when it is a T; null for a stale id and for a
// live object of another kind, so the command gives its neutral answer. The
// tracker's mutex is held for the lookup alone.
template <typename T>
Handle<T> Resolve(uint64_t objectID)
{
    Object* object = ObjectTracker::GetInstance()->AcquireObject(objectID);
    if (object == nullptr) {
        return Handle<T>();
    }
    T* typed = dynamic_cast<T*>(object);
    Handle<T> handle = typed != nullptr ? Handle<T>(typed) : Handle<T>();
    object->ReleaseReference();
    return handle;
}

// The object the id names when it belongs to the scene: one kept alive only
// by an undo step, or one of another root, is not there to edit or select.
Handle<GameObject> ResolveInScene(uint64_t objectID, const Handle<Scene>& scene);
// ResolveInScene of each id in order, handed to take; those that name none
// are left out. One hold of the tracker's mutex for all, and no list made: a
// command over a whole scene's ids. take must not release handles. ahead,
// when given, is called with each id some places before its take, to ask for
// the memory that take will touch.
void ResolveAllInScene(const uint64_t* ids, size_t count, const Handle<Scene>& scene,
                       const std::function<void(Handle<GameObject>&&)>& take,
                       const std::function<void(uint64_t)>& ahead = nullptr);

// The undo stack of the current root when it is an editor root; null while
// a game runs, so nothing is recorded there.
Handle<UndoManager> UndoStack();

// The editor's services: the current root's while it is an editor root,
// else those of pool 0, which the editor builds at start-up; also while a
// game runs. Empty (Valid() false) without an editor root.
RootServices EditorServices();

// The current root's editor; null while a game runs.
Handle<Editor> CurrentEditor();
// The editor root's: the current root's while it is an editor root, else the
// one the editor built at start-up (pool 0); null when there is none.
Handle<Editor> EditorRootEditor();

// Usage events, through the one gate of the analytics manager.
void Event(const char* name);

// The usage event, then the edit on the current root's editor; neither while
// a game runs, which has no editor. The caller includes editor/Editor.h.
template <typename Edit>
void InEditor(const char* event, Edit edit)
{
    Handle<Editor> editor = CurrentEditor();
    if (editor.Valid()) {
        Event(event);
        edit(*editor.Get());
    }
}
void EventInt(const char* name, int32_t value);
// Noted once per name until the next save flushes them.
void DeferredEvent(const char* name);
void FlushDeferredEvents();

} // namespace Command

} // namespace KS

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "components/EditHistory.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "editor/KeptPathBounds.h"
#include "editor/UndoBlockPool.h"

namespace KS {

// The one undo stack of an editor root: every change to a scene, a project
// or an asset is a named step on it. Steps after the current one are the
// redo tail, dropped by the next push. Small edits of one property merge into
// the open step. Each push stamps a dirty identifier from a counter that only
// grows between flushes, so a host that remembers the identifier it saved at
// sees an unsaved change exactly when the current one differs. Main thread only.
struct HostCallbacks;
class UndoCreateDeleteObject;

class UndoManager : public EditHistory {
public:
    // One undoable step. A kind keeps what it needs to put its change back
    // (Undo) and to apply it again (Redo).
    class Checkpoint : public Object {
    public:
        void Init() override;
        virtual void Undo() = 0;
        virtual void Redo() = 0;
        // The kind's four-character code ('U...').
        virtual int32_t GetTypeIdentifier() const = 0;
        // Whether the step may stay open for merged edits of this kind.
        virtual bool IsAccumulable(int32_t kind) const
        {
            (void)kind;
            return true;
        }

        // The step's readable name; empty text when it has none.
        const char* GetName() const { return mName.Valid() ? mName->CString() : ""; }
        void SetName(Handle<StringObject> name) { mName = std::move(name); }
        int32_t GetDirtyIdentifier() const { return mDirtyIdentifier; }
        bool IsOpen() const { return mOpen; }

    private:
        friend class UndoManager;
        Handle<StringObject> mName;
        int32_t mDirtyIdentifier = 0;     // the counter when pushed
        uint64_t mAccumulationKey = 0;    // meaningful only while open
        int32_t mAccumulationKind = 0;
        bool mOpen = false;               // still takes merged edits
        // The paths' bounds in the state the step does not show: as pushed
        // until its first undo, then swapped at each undo and redo.
        std::vector<KeptPathBounds> mPathBounds;
        // Changes a frame derived on top of the step (see AttachDerivedChange).
        std::vector<std::function<void(bool redo)>> mDerivedChanges;
    };

    using UndoCallback = void (*)(const char* name);

    // While one lives, the steps pushed settle the editor's mirrors once, at
    // its start, and read the host's callbacks once: for a command pushing a
    // step per action or object, which changes neither between its pushes.
    class PushRun {
    public:
        explicit PushRun(UndoManager& undo);
        ~PushRun();
        PushRun(const PushRun&) = delete;
        PushRun& operator=(const PushRun&) = delete;

    private:
        UndoManager& mUndo;
    };

    ~UndoManager() override;
    void Init() override;

    // A new step of kind T in pool, named name, not yet on the stack.
    template <typename T>
    static Handle<T> CreateCheckpoint(const char* name, int32_t pool)
    {
        return CreateCheckpoint<T>(StringObject::CreateFromCString(name, pool), pool);
    }
    // The same, taking an existing string as the name.
    template <typename T>
    static Handle<T> CreateCheckpoint(const Handle<StringObject>& name, int32_t pool)
    {
        Handle<T> checkpoint(ObjectTracker::GetInstance()->CreateObject<T>(pool));
        if (checkpoint.Valid()) {
            checkpoint->SetName(name);
        }
        return checkpoint;
    }
    // The current step when it is an open T with this key and kind; else null.
    template <typename T>
    Handle<T> GetOpenCheckpoint(uint64_t key, int32_t kind) const
    {
        return HandleCast<T>(FindOpenCheckpoint(T::kTypeIdentifier, key, kind));
    }

    // Drops the redo tail, appends, stamps and tells the host; an invalid
    // handle changes nothing. Taken by value: a handle moved in is no counted
    // copy, which a command pushing a step per action makes many of.
    void SetUndoCheckpoint(Handle<Checkpoint> checkpoint);
    // The same, then opens the step for merged edits of key and kind when its
    // kind allows it.
    void SetAccumulatingCheckpoint(Handle<Checkpoint> checkpoint, uint64_t key, int32_t kind);
    Handle<Checkpoint> FindOpenCheckpoint(int32_t typeIdentifier, uint64_t key, int32_t kind) const;
    void CloseOpenCheckpoint();

    // Null when there is no step to undo, or to redo.
    const char* GetLastCheckpointName() const;
    const char* GetNextCheckpointName() const;
    // 0 when nothing can be undone.
    int32_t GetLastCheckpointDirtyIdentifier() const;

    // Only while the root has a current scene asset; both refresh the editor.
    void UndoLastCheckpoint();
    void RedoLastCheckpoint();
    // Empties the stack and restarts the counter: the scene changed.
    void FlushCheckpoints();

    // Process-wide: the host's slot in the host-callback block.
    static void SetUndoCallback(UndoCallback callback);

    // Where field edits' steps and their copies of the cells take their
    // blocks; they go back as the stack drops the steps.
    UndoBlockPool& GetBlocks() { return mBlocks; }

    int32_t GetCheckpointCount() const { return int32_t(mCheckpoints.size()); }
    int32_t GetCurrentIndex() const { return mCurrent; }
    // Null outside 0 to count - 1.
    Handle<Checkpoint> GetCheckpoint(int32_t index) const;
    // A saved value the editor derived in a frame, on top of the current
    // step: undoing the step first puts it back as it was (change (false)),
    // redoing it then writes it again (change (true)). Nothing without a step.
    void AttachDerivedChange(std::function<void(bool redo)> change);

    // While a gatherer is set, objects that engine calls record as created
    // join it instead of making steps of their own, so a command that makes
    // objects that way (a new path's points) stays one step. Null ends it.
    void GatherCreatedObjects(const Handle<UndoCreateDeleteObject>& gatherer);
    void RecordCreatedObjects(const char* name, const std::vector<Handle<GameObject>>& objects) override;
    void RefreshEditor() override;

private:
    // Newest first, so the objects the steps hold go in the order they came.
    void DropAfter(int32_t index);
    // Undo and redo need the root's current scene asset.
    bool HasCurrentScene() const;
    // A new current scene starts with no steps and settled mirrors.
    void EnterScene();
    // What the editor keeps as a mirror of the scene settles with each step.
    void SettleMirrors() const;
    // Undo or redo of the step, with the paths' bounds kept beside it.
    void Apply(Checkpoint& step, bool redo) const;
    // The step Undo reverts, null for none.
    Checkpoint* CurrentStep() const;

    std::vector<Handle<Checkpoint>> mCheckpoints;  // oldest first; owns the steps
    int32_t mCurrent = -1;                         // the step Undo reverts; -1 for none
    int32_t mCounter = 0;                          // source of dirty identifiers
    Handle<UndoCreateDeleteObject> mGatherer;      // null unless a command gathers created objects
    int32_t mPushRuns = 0;                         // PushRuns alive
    std::shared_ptr<const HostCallbacks> mRunCallbacks;  // read by the first of them
    UndoBlockPool mBlocks;                         // the field edits' steps and copies
};

} // namespace KS

#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/DescribableObject.h"
#include "core/Handle.h"
#include "components/RenderImageComponent.h"
#include "core/Region.h"
#include "editor/OwnedFields.h"
#include "editor/UndoBlockPool.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// One reflected field edit of a component or an action, or a run of them
// merged while the step stays open: the object's whole cell array before the
// first edit and after the latest, each a copy owning its texts, handed back
// to the object as a whole.
class UndoChangeFields : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UFLD';
    // The accumulation kind field edits are kept open under.
    static constexpr int32_t kAccumulationKind = 0;

    // The label of the step an edit of these cells gets: null when the
    // description is null or nothing is marked, "Object" for several marked
    // cells, else the one marked field's label (null for a hidden field).
    static const char* EditLabel(const StructDescription* description, const FieldInstance* cells);
    // An edit of the target's cells about to be applied: extends the open
    // step of the target, else opens one named "Change <label>" with the
    // target's present values before it. False when the copies could not be
    // made, so the edit is not applied without its step. A component's
    // object is its owner: what its processors derive from the fields (the
    // bounds an image fits to its size) goes back and forth with them. The
    // target is taken as the object, not a handle: a handle of the caller's
    // own type would be converted into a counted copy each edit.
    static bool RecordEdit(UndoManager& undo, DescribableObject* target, const FieldInstance* cells,
                           const char* label, OwnedFields::References references = OwnedFields::References::kIDs,
                           const Handle<GameObject>& owner = Handle<GameObject>());
    // The same, a step that opens named name ("Change <label>"): one name
    // shared by the steps of many edits of one label.
    static bool RecordEdit(UndoManager& undo, DescribableObject* target, const FieldInstance* cells,
                           const Handle<StringObject>& name, OwnedFields::References references,
                           const Handle<GameObject>& owner = Handle<GameObject>());
    // The name RecordEdit gives a step of an edit of label.
    static Handle<StringObject> StepName(const char* label, int32_t pool);
    // What an edit's fields make the owner derive, derived now, so that a
    // step taken before the next frame captures it.
    static void DeriveFromFields(GameObject& owner);

    void Shutdown() override;
    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    void SetTarget(Handle<DescribableObject> target) { mTarget = std::move(target); }
    void SetBefore(OwnedFields before) { mBefore = std::move(before); }
    // Replaces the previous after copy.
    void SetAfter(OwnedFields after) { mAfter = std::move(after); }

    const FieldInstance* GetBefore() const { return mBefore.Cells(); }
    const FieldInstance* GetAfter() const { return mAfter.Cells(); }

private:
    // A step lives in its stack's blocks: made by Record, given back when the
    // last handle deletes it.
    static void* operator new(size_t bytes, UndoBlockPool& blocks) noexcept { return blocks.Allocate(bytes); }
    static void operator delete(void* block, UndoBlockPool&) noexcept { UndoBlockPool::Free(block); }
    static void operator delete(void* block) noexcept { UndoBlockPool::Free(block); }

    // RecordEdit, naming a step it opens with name().
    template <typename MakeName>
    static bool Record(UndoManager& undo, DescribableObject* target, const FieldInstance* cells,
                       const MakeName& name, OwnedFields::References references, const Handle<GameObject>& owner);
    // Nothing without a live target or a copy.
    void Apply(const OwnedFields& fields);
    // The owner's bounds edit mode, -1 without a bounds component.
    int32_t OwnerBoundsMode() const;

    Handle<DescribableObject> mTarget;
    OwnedFields mBefore;
    OwnedFields mAfter;
    Handle<GameObject> mOwner;  // null for an action
    // The owner's bounds in the state the step does not show: before the
    // edit until the first undo, then swapped at each undo and redo.
    Region mOtherBounds;
    // The same for the edit mode of its bounds, which a frame derives from
    // them (an image's four-point bounds are edited as its rectangle); -1
    // for an owner without a bounds component.
    int32_t mOtherBoundsMode = -1;
    // The same for an image's shown cell and size, which an object's sprite
    // animation or flipbook derives and the fields alone do not give back.
    std::optional<RenderImageComponent::Shown> mOtherShown;
};

} // namespace KS

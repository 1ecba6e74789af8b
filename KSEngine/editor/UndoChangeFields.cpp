#include "editor/UndoChangeFields.h"

#include <string>
#include <utility>

#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "components/TextProcessor.h"
#include "scene/GameObject.h"

namespace KS {

static_assert(alignof(UndoChangeFields) <= UndoBlockPool::kAlignment, "a step is laid in its stack's blocks");

const char* UndoChangeFields::EditLabel(const StructDescription* description, const FieldInstance* cells)
{
    if (description == nullptr) {
        return nullptr;
    }
    int32_t index = -1;
    bool several = false;
    FindModifiedField(cells, description->fieldCount, index, several);
    if (index < 0) {
        return nullptr;
    }
    return several ? "Object" : description->fields[index].label;
}

Handle<StringObject> UndoChangeFields::StepName(const char* label, int32_t pool)
{
    return StringObject::CreateFromCString((std::string("Change ") + label).c_str(), pool);
}

bool UndoChangeFields::RecordEdit(UndoManager& undo, DescribableObject* target, const FieldInstance* cells,
                                  const char* label, OwnedFields::References references,
                                  const Handle<GameObject>& owner)
{
    // Made only when a step opens: most edits merge into the open one.
    return Record(undo, target, cells, [&] { return StepName(label, undo.GetPool()); }, references, owner);
}

bool UndoChangeFields::RecordEdit(UndoManager& undo, DescribableObject* target, const FieldInstance* cells,
                                  const Handle<StringObject>& name,
                                  OwnedFields::References references, const Handle<GameObject>& owner)
{
    return Record(undo, target, cells, [&] { return name; }, references, owner);
}

template <typename MakeName>
bool UndoChangeFields::Record(UndoManager& undo, DescribableObject* target, const FieldInstance* cells,
                              const MakeName& name, OwnedFields::References references,
                              const Handle<GameObject>& owner)
{
    if (target == nullptr) {
        return false;
    }
    const uint64_t key = target->GetUniqueID();
    if (Handle<UndoChangeFields> open = undo.GetOpenCheckpoint<UndoChangeFields>(key, kAccumulationKind);
        open.Valid()) {
        // Replaces the last copy and is freed at the next merged edit: from
        // the heap, as the pool's blocks go back only with their steps.
        OwnedFields after = OwnedFields::Copy(cells, target->Describe(), references);
        if (after.Empty()) {
            return false;
        }
        open->SetAfter(std::move(after));
        return true;
    }
    // The step's counted references are taken before its blocks are written:
    // a count's locked add waits for every store before it, and a write of
    // many actions makes a step each.
    Handle<DescribableObject> targetHeld(target);
    Handle<StringObject> stepName = name();
    UndoBlockPool& blocks = undo.GetBlocks();
    OwnedFields after = OwnedFields::Copy(cells, target->Describe(), references, OwnedFields::Marks::kAll, &blocks);
    // Filled into the step's copy, so the cells being edited (often the target's own) stay as they are.
    OwnedFields before = OwnedFields::Present(*target, references, &blocks);
    if (after.Empty() || before.Empty()) {
        return false;
    }
    // Made in place, not zeroed first: every member has its initialiser.
    UndoChangeFields* made = new (blocks) UndoChangeFields;
    if (made == nullptr) {
        return false;
    }
    ObjectTracker::GetInstance()->AddObject(made, undo.GetPool());
    // Held as the stack's own handle type, so pushing it copies no other.
    Handle<UndoManager::Checkpoint> step(made);
    if (!step.Valid()) {
        return false;
    }
    made->Init();
    made->SetName(std::move(stepName));
    made->SetTarget(std::move(targetHeld));
    if (owner.Valid()) {
        made->mOwner = owner;
        made->mOtherBounds = owner->GetBounds();
        made->mOtherBoundsMode = made->OwnerBoundsMode();
        if (const auto* image = dynamic_cast<const RenderImageComponent*>(target); image != nullptr) {
            made->mOtherShown = image->GetShown();
        }
    }
    made->SetBefore(std::move(before));
    made->SetAfter(std::move(after));
    undo.SetAccumulatingCheckpoint(std::move(step), key, kAccumulationKind);
    return true;
}

void UndoChangeFields::DeriveFromFields(GameObject& owner)
{
    RenderImageComponent::FitBoundsOf(owner);
    TextProcessor::FitBoundsOf(owner);
}

int32_t UndoChangeFields::OwnerBoundsMode() const
{
    Handle<RenderBoundsComponent> bounds = mOwner->GetComponent<RenderBoundsComponent>();
    return bounds.Valid() ? bounds->GetEditMode() : -1;
}

void UndoChangeFields::Shutdown()
{
    mBefore = OwnedFields();
    mAfter = OwnedFields();
    mTarget.Clear();
    mOwner.Clear();
}

void UndoChangeFields::Undo()
{
    Apply(mBefore);
}

void UndoChangeFields::Redo()
{
    Apply(mAfter);
}

void UndoChangeFields::Apply(const OwnedFields& fields)
{
    if (!mTarget.Valid() || fields.Empty()) {
        return;
    }
    Region shown = mOwner.Valid() ? mOwner->GetBounds() : Region();
    const int32_t shownMode = mOwner.Valid() ? OwnerBoundsMode() : -1;
    auto* image = mOtherShown.has_value() ? dynamic_cast<RenderImageComponent*>(mTarget.Get()) : nullptr;
    std::optional<RenderImageComponent::Shown> cell;
    if (image != nullptr) {
        cell = image->GetShown();
    }
    // Straight to the object: the copies' modified marks are not the edit's.
    mTarget->UpdateInfo(fields.Cells());
    if (!mOwner.Valid()) {
        return;
    }
    if (image != nullptr) {
        image->SetShown(*mOtherShown);
        mOtherShown = std::move(cell);
    }
    DeriveFromFields(*mOwner);
    // Only a real change: setting stamps the bounds, which a text box follows.
    if (!(mOwner->GetBounds() == mOtherBounds)) {
        mOwner->SetBounds(mOtherBounds);
    }
    mOtherBounds = std::move(shown);
    if (Handle<RenderBoundsComponent> bounds = mOwner->GetComponent<RenderBoundsComponent>();
        bounds.Valid() && mOtherBoundsMode >= 0) {
        bounds->SetEditMode(mOtherBoundsMode);
    }
    mOtherBoundsMode = shownMode;
}

} // namespace KS

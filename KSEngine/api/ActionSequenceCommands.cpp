#include "api/ActionSequenceCommands.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionSequence.h"
#include "api/ActionSequenceLookup.h"
#include "api/CommandContext.h"
#include "core/FieldInstance.h"
#include "core/TypeRegistry.h"
#include "editor/ActionComponentClipboard.h"
#include "editor/Editor.h"
#include "editor/UndoChangeActionSequence.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace {

using KS::Action;
using KS::ActionSequence;
using KS::GameObject;
using KS::Handle;
using KS::UndoChangeActionSequence;
using KS::UndoManager;
using Operation = UndoChangeActionSequence::Operation;

// An owner object named by a command: 0 and all ones name none (ok, null);
// any other id must name a live object, else the command is refused.
struct Owner {
    Handle<GameObject> object;
    bool ok = true;
};

Owner ResolveOwner(uint64_t objectID)
{
    if (objectID == 0 || objectID == KS::kNullObjectID) {
        return Owner{};
    }
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    return Owner{object, object.Valid()};
}

bool IsIndexIn(int index, int32_t count)
{
    return index >= 0 && index < count;
}

// "<prefix><type name> Action", after the type of the action.
std::string StepName(const char* prefix, const Handle<Action>& action)
{
    const KS::StructDescription* description = action.Valid() ? action->Describe() : nullptr;
    return std::string(prefix) + (description != nullptr && description->name != nullptr ? description->name : "") +
           " Action";
}

// A new step named after the action, on the current root's stack; null
// while a game runs, which keeps no undo.
Handle<UndoChangeActionSequence> NewStep(const char* prefix, const Handle<Action>& action)
{
    Handle<UndoManager> undo = KS::Command::UndoStack();
    return undo.Valid() ? UndoManager::CreateCheckpoint<UndoChangeActionSequence>(StepName(prefix, action).c_str(),
                                                                                  undo->GetPool())
                        : Handle<UndoChangeActionSequence>();
}

void Register(const Handle<UndoChangeActionSequence>& step)
{
    if (Handle<UndoManager> undo = KS::Command::UndoStack(); undo.Valid() && step.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
}

// The fresh list, after a step of one sequence that holds the action at otherIndex.
ActionList* RecordAndList(const char* prefix, const Handle<ActionSequence>& sequence, int32_t index,
                          int32_t otherIndex, Operation operation)
{
    ActionList* list = const_cast<ActionList*>(sequence->GetInfo());
    if (Handle<UndoChangeActionSequence> step = NewStep(prefix, sequence->GetAction(otherIndex)); step.Valid()) {
        step->SetObject(sequence, index, otherIndex, operation);
        Register(step);
    }
    return list;
}

// A new action at index (0 to count) as one added step.
void InsertAsStep(const char* prefix, const Handle<ActionSequence>& sequence, const Handle<Action>& action,
                  int index)
{
    if (action.Valid()) {
        sequence->InsertAction(action, index);
        RecordAndList(prefix, sequence, index, index, UndoChangeActionSequence::kAdded);
    }
}

// The sequence ids the action's sequence fields hold, lists of them included.
void CollectSubSequences(const ActionList& list, int index, std::vector<uint64_t>& into)
{
    const KS::ActionInfo* info = list.infos[index];
    const KS::StructDescription* description = info != nullptr ? info->description : nullptr;
    const KS::FieldInstance* cells = list.fields[index];
    if (description == nullptr || cells == nullptr) {
        return;
    }
    for (int32_t f = 0; f < description->fieldCount; ++f) {
        if (description->fields[f].type != KS::FieldType::kActionObject) {
            continue;
        }
        const KS::FieldInstance& cell = cells[f];
        if (cell.elementCapacity == 0) {
            into.push_back(cell.value.id);
            continue;
        }
        for (int32_t e = 0; e < KS::GetUsedElementCount(cell); ++e) {
            into.push_back(cell.value.elements[e].value.id);
        }
    }
}

// Whether the target lies among the sequences nested under the action, however
// deep: moved there, the action would hold itself, and drawing and running it
// would never end. Each sequence is visited once, so a damaged cycle ends too.
bool NestsTarget(const Handle<ActionSequence>& source, int index, uint64_t targetSequenceID)
{
    std::vector<uint64_t> pending;
    if (const ActionList* list = source->GetInfo()) {
        CollectSubSequences(*list, index, pending);
    }
    std::unordered_set<uint64_t> seen;
    while (!pending.empty()) {
        const uint64_t id = pending.back();
        pending.pop_back();
        if (id == 0 || !seen.insert(id).second) {
            continue;
        }
        if (id == targetSequenceID) {
            return true;
        }
        Handle<ActionSequence> nested = KS::Command::ResolveSequence(id);
        if (!nested.Valid()) {
            continue;
        }
        const ActionList* list = nested->GetInfo();
        for (int32_t action = 0; list != nullptr && action < list->count; ++action) {
            CollectSubSequences(*list, action, pending);
        }
    }
    return false;
}

} // namespace

extern "C" {

ActionList* AddActionAtIndex(int32_t type, uint64_t sequenceID, int index)
{
    KS::Command::Event("Action_add");
    Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
    // Another registry's type would be made and stored as an action.
    if (!sequence.Valid() || !KS::TypeRegistry<Action>::IsRegistered(type) || !sequence->AddAction(type).Valid()) {
        return nullptr;
    }
    const int32_t last = sequence->GetActionCount() - 1;
    const int32_t at = index >= 0 && index < last ? sequence->MoveAction(last, index) : last;
    return RecordAndList("Add ", sequence, at, at, UndoChangeActionSequence::kAdded);
}

ActionList* AddAction(int32_t type, uint64_t sequenceID)
{
    return AddActionAtIndex(type, sequenceID, -1);
}

ActionList* MoveAction(int from, int to, uint64_t sequenceID)
{
    KS::Command::Event("Action_move");
    Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
    if (!sequence.Valid()) {
        return nullptr;
    }
    const int32_t count = sequence->GetActionCount();
    // A target of count is the end, which the last action already is: taken all the same.
    if (!IsIndexIn(from, count) || to < 0 || to > count || from == to) {
        return nullptr;
    }
    const int32_t at = sequence->MoveAction(from, to);
    return RecordAndList("Move ", sequence, from, at, UndoChangeActionSequence::kMovedWithin);
}

ActionList* DeleteAction(int index, uint64_t sequenceID)
{
    KS::Command::Event("Action_delete");
    Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
    if (!sequence.Valid() || !IsIndexIn(index, sequence->GetActionCount())) {
        return nullptr;
    }
    // Filled before the removal, so the step keeps the action and its enabled flag.
    Handle<UndoChangeActionSequence> step = NewStep("Remove ", sequence->GetAction(index));
    if (step.Valid()) {
        step->SetObject(sequence, index, index, UndoChangeActionSequence::kRemoved);
    }
    sequence->RemoveAction(index);
    Register(step);
    return const_cast<ActionList*>(sequence->GetInfo());
}

ActionList* MoveActionToAnotherSequence(uint64_t sourceSequenceID, int sourceIndex, uint64_t sourceOwnerID,
                                        uint64_t targetSequenceID, int targetIndex, uint64_t targetOwnerID)
{
    KS::Command::Event("Action_move_to_another_sequence");
    Handle<ActionSequence> source = KS::Command::ResolveSequence(sourceSequenceID);
    Handle<ActionSequence> target = KS::Command::ResolveSequence(targetSequenceID);
    const Owner from = ResolveOwner(sourceOwnerID);
    const Owner to = ResolveOwner(targetOwnerID);
    if (!source.Valid() || !target.Valid() || !from.ok || !to.ok ||
        !IsIndexIn(sourceIndex, source->GetActionCount())) {
        return nullptr;
    }
    // Within one sequence the removal comes first and leaves one place fewer.
    const bool removes = from.object.Equal(to.object) || from.object.Valid();
    const int32_t places = target->GetActionCount() - (removes && source.Equal(target) ? 1 : 0);
    if (targetIndex < 0 || targetIndex > places || (removes && NestsTarget(source, sourceIndex, targetSequenceID))) {
        return nullptr;
    }
    // Both ends are set on the step before the move: it keeps the original
    // action the source gives up, not the copy re-aimed at the target.
    Handle<UndoChangeActionSequence> step = NewStep("Move ", source->GetAction(sourceIndex));
    if (step.Valid()) {
        step->SetMoveSource(from.object, source, sourceIndex);
        step->SetMoveTarget(to.object, target);
    }
    if (!KS::ActionComponentClipboard::MoveActionToAnotherSequence(target->GetPool(), source, sourceIndex, from.object,
                                                                   target, targetIndex, to.object)
             .Valid()) {
        return nullptr;
    }
    if (step.Valid()) {
        step->SetObject(source, sourceIndex, targetIndex, UndoChangeActionSequence::kMovedToSequence);
        Register(step);
    }
    return const_cast<ActionList*>(source->GetInfo());
}

void CopyAction(int index, uint64_t sequenceID, uint64_t ownerID)
{
    KS::Command::InEditor("Action_copy", [&](KS::Editor& editor) {
        Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
        const Owner owner = ResolveOwner(ownerID);
        if (sequence.Valid() && owner.ok && IsIndexIn(index, sequence->GetActionCount())) {
            editor.GetActionComponentClipboard().CopyAction(editor.GetPool(), sequence->GetAction(index),
                                                            owner.object);
        }
    });
}

bool CanPasteAction(void)
{
    Handle<KS::Editor> editor = KS::Command::CurrentEditor();
    return editor.Valid() && editor->GetActionComponentClipboard().HasAction();
}

void PasteAction(int index, uint64_t sequenceID, uint64_t ownerID)
{
    KS::Command::InEditor("Action_paste", [&](KS::Editor& editor) {
        Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
        const Owner owner = ResolveOwner(ownerID);
        if (sequence.Valid() && owner.ok && index >= 0 && index <= sequence->GetActionCount()) {
            InsertAsStep("Paste ", sequence,
                         editor.GetActionComponentClipboard().DuplicateCopiedAction(editor.GetPool(), owner.object),
                         index);
        }
    });
}

void DuplicateAction(int index, uint64_t sequenceID)
{
    KS::Command::InEditor("Action_duplicate", [&](KS::Editor& editor) {
        Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
        if (sequence.Valid() && IsIndexIn(index, sequence->GetActionCount())) {
            InsertAsStep("Duplicate ", sequence,
                         KS::ActionComponentClipboard::DuplicateAction(editor.GetPool(), sequence->GetAction(index),
                                                                       Handle<GameObject>(), Handle<GameObject>()),
                         index);
        }
    });
}

} // extern "C"

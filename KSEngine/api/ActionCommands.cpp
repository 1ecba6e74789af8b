#include "api/ActionCommands.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionCatalogue.h"
#include "actions/ActionLibraryComponent.h"
#include "actions/ActionList.h"
#include "actions/ActionSequence.h"
#include "api/ActionSequenceLookup.h"
#include "api/CommandContext.h"
#include "core/FieldInstance.h"
#include "core/Log.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "core/TypeRegistry.h"
#include "editor/Editor.h"
#include "editor/OwnedFields.h"
#include "editor/UndoChangeFields.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/SceneManager.h"

namespace {

using KS::Action;
using KS::ActionSequence;
using KS::Handle;

Handle<KS::ActionLibraryComponent> Library(uint64_t objectID)
{
    Handle<KS::GameObject> object = KS::Command::Resolve<KS::GameObject>(objectID);
    return object.Valid() ? object->GetComponent<KS::ActionLibraryComponent>() : Handle<KS::ActionLibraryComponent>();
}

// The type's static record, read from a throw-away action made in the
// current root's pool; null unless the id is an action type.
const KS::ActionInfo* InfoOfType(int32_t type)
{
    if (!KS::TypeRegistry<Action>::IsRegistered(type)) {
        return nullptr;
    }
    Handle<Action> made = KS::ActionCatalogue::CreateIfBuilt(type, KS::RootServices::Current().GetPool());
    return made.Valid() ? made->GetActionInfo() : nullptr;
}

Handle<Action> ActionAt(int index, uint64_t sequenceID)
{
    Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
    return sequence.Valid() ? sequence->GetAction(index) : Handle<Action>();
}

// The editor's undo stack for field edits of this sequence: only one of the
// editor root's own pool, so no step ever holds a running game's actions,
// which go when play stops.
Handle<KS::UndoManager> FieldUndoFor(const ActionSequence& sequence)
{
    Handle<KS::Editor> editor = KS::Command::EditorRootEditor();
    if (!editor.Valid() || editor->GetPool() != sequence.GetPool()) {
        return Handle<KS::UndoManager>();
    }
    KS::RootServices root(editor->GetPool());
    return root.IsEditor() ? root.Get<KS::UndoManager>() : Handle<KS::UndoManager>();
}

// The catalogue of the editor root, made on first request.
Handle<ActionSequence> Catalogue(bool needsScene)
{
    Handle<KS::Editor> editor = KS::Command::EditorRootEditor();
    if (!editor.Valid() ||
        (needsScene && !KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices(editor->GetPool())).Valid())) {
        return Handle<ActionSequence>();
    }
    return editor->GetActionComponentClipboard().GetAllActions(editor->GetPool());
}

// The names of one write's steps: the steps of edits of one field, as a
// change of many actions makes, share theirs, whatever steps lie between.
// A label is a description's own text, so it is known by its address.
class StepNames {
public:
    explicit StepNames(int32_t pool) : mPool(pool) {}

    const Handle<KS::StringObject>& For(const char* label)
    {
        if (mLast == nullptr || mLast->first != label) {
            auto [entry, made] = mNames.try_emplace(label);
            if (made) {
                entry->second = KS::UndoChangeFields::StepName(label, mPool);
            }
            mLast = &*entry;
        }
        return mLast->second;
    }

private:
    int32_t mPool;
    std::unordered_map<const char*, Handle<KS::StringObject>> mNames;
    const std::pair<const char* const, Handle<KS::StringObject>>* mLast = nullptr;  // the label asked last
};

} // namespace

extern "C" {

int GetActionLibraryIndexByName(uint64_t objectID, const char* name)
{
    Handle<KS::ActionLibraryComponent> library = Library(objectID);
    return library.Valid() && name != nullptr ? library->GetActionIndexByName(name) : -1;
}

NameList GetActionLibraryNames(uint64_t objectID)
{
    // One buffer, refilled by each call (main thread only); room for the
    // usual libraries from the start, so it seldom moves.
    static std::vector<const char*> names;
    names.clear();
    names.reserve(256);
    if (Handle<KS::ActionLibraryComponent> library = Library(objectID); library.Valid()) {
        for (int32_t i = 0; i < library->GetActionCount(); ++i) {
            names.push_back(library->GetActionName(i));
        }
    }
    return NameList{names.empty() ? nullptr : names.data(), int32_t(names.size())};
}

TypeRegistryList GetActionNames(void)
{
    const KS::TypeList list = KS::TypeRegistry<Action>::GetList();
    return TypeRegistryList{list.names, list.types, list.count};
}

bool IsValidActionType(int32_t type)
{
    return KS::TypeRegistry<Action>::IsRegistered(type);
}

const StructDescription* GetActionDescriptionByType(int32_t type)
{
    const KS::ActionInfo* info = InfoOfType(type);
    return info != nullptr ? info->description : nullptr;
}

int GetActionWaitTypeByType(int32_t type)
{
    const KS::ActionCatalogueEntry* entry = KS::ActionCatalogue::Find(type);
    return entry != nullptr && entry->factory != nullptr ? int(entry->waitType) : int(KS::kActionNeverWaits);
}

bool IsActionSequence(uint64_t id)
{
    return KS::Command::ResolveSequence(id).Valid();
}

ActionList* GetActionList(uint64_t sequenceID)
{
    Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
    return sequence.Valid() ? const_cast<ActionList*>(sequence->GetInfo()) : nullptr;
}

void WriteActionList(ActionList* list, uint64_t sequenceID)
{
    Handle<ActionSequence> sequence = KS::Command::ResolveSequence(sequenceID);
    if (!sequence.Valid()) {
        return;
    }
    // Another sequence's list, or this one's from before its records changed,
    // would name other actions' cells, perhaps freed ones.
    if (!sequence->HoldsList(list)) {
        KS_ERROR("The action list handed back for sequence %llu is not the one it holds now; nothing changed",
                 static_cast<unsigned long long>(sequenceID));
        return;
    }
    if (Handle<KS::UndoManager> undo = FieldUndoFor(*sequence); undo.Valid()) {
        // Nothing the mirrors show changes before UpdateInfo below.
        const KS::UndoManager::PushRun run(*undo);
        StepNames names(undo->GetPool());
        for (int32_t i = 0; i < list->count; ++i) {
            const KS::ActionInfo* info = list->infos[i];
            const char* label = info != nullptr ? KS::UndoChangeFields::EditLabel(info->description, list->fields[i])
                                                : nullptr;
            if (label == nullptr) {
                continue;
            }
            const ActionSequence::ActionRecord* record = sequence->GetRecord(i);
            // Layer-folder names in reference cells are texts the step must own.
            if (!KS::UndoChangeFields::RecordEdit(*undo, record != nullptr ? record->action.Get() : nullptr,
                                                  list->fields[i], names.For(label),
                                                  KS::OwnedFields::References::kNamesAsTexts)) {
                KS_ERROR("No memory to record the edit of \"%s\"; nothing changed", label);
                return;
            }
        }
    }
    sequence->UpdateInfo(list);
}

const char* GetActionSummary(int index, uint64_t sequenceID)
{
    Handle<Action> action = ActionAt(index, sequenceID);
    Handle<KS::StringObject> summary = action.Valid() ? action->GetSummary() : Handle<KS::StringObject>();
    // The action keeps the string, so the text outlives this handle.
    return summary.Valid() ? summary->CString() : nullptr;
}

uint64_t GetActionUniqueID(int index, uint64_t sequenceID)
{
    Handle<Action> action = ActionAt(index, sequenceID);
    return action.Valid() ? action->GetUniqueID() : 0;
}

uint64_t GetAllActionsSequenceID(void)
{
    Handle<ActionSequence> catalogue = Catalogue(false);
    return catalogue.Valid() ? catalogue->GetUniqueID() : 0;
}

ActionList* GetAllActions(void)
{
    Handle<ActionSequence> catalogue = Catalogue(true);
    return catalogue.Valid() ? const_cast<ActionList*>(catalogue->GetInfo()) : nullptr;
}

} // extern "C"

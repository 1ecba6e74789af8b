/*
 * Lets the host read and edit dialog flow and path components, named by object id and component
 * index. Both kinds are found through ComponentAt, which checks the index and the component's
 * type. Dialog reads then go through ReadEntry or CountEntries, which find the block and hand the
 * script to a small callback that picks the text or list wanted. A failed lookup at any stage ends
 * in null, 0 or -1 for a read, and in no change for an edit. The last dialog command fills an
 * action library in the current scene from the names used in the blocks.
 */
#include "api/DialogPathCommands.h"

#include <span>

#include "actions/ActionLibraryComponent.h"
#include "actions/DialogFlowComponent.h"
#include "api/CommandContext.h"
#include "components/PathComponent.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

using KS::DialogFlowComponent;
using KS::DialogScript;
using KS::GameObject;
using KS::Handle;

// The object's component at the index when it is a T: the type id is tested
// before the cast, as the id and index come from outside.
template <typename T>
Handle<T> ComponentAt(const Handle<GameObject>& object, int32_t index)
{
    // The object is tested before its count is asked for. With 2 components, indices 0 and 1 pass
    // while -1 and 2 give a null handle.
    if (!object.Valid() || index < 0 || index >= object->GetComponentCount()) {
        return Handle<T>();
    }
    const Handle<KS::GameComponent>& component = object->GetComponentList()[size_t(index)];
    // The identifiers must be equal, so the static_cast below is reached only for a component that
    // reports itself as a T.
    if (!component.Valid() || component->GetTypeIdentifier() != T::kTypeIdentifier) {
        return Handle<T>();
    }
    return Handle<T>(static_cast<T*>(component.Get()));
}

// An id that resolves to no object needs no check here, because ComponentAt answers an invalid
// object with a null handle.
Handle<DialogFlowComponent> Dialog(uint64_t objectID, int32_t component)
{
    return ComponentAt<DialogFlowComponent>(KS::Command::Resolve<GameObject>(objectID), component);
}

// The block at the index of the dialog, or null.
const DialogScript::Block* BlockAt(const DialogFlowComponent& dialog, int32_t block)
{
    // Taken by reference because the result points into this list; a copy would be gone on return.
    // The pointer must not be kept across an edit that could move the blocks.
    const std::vector<DialogScript::Block>& blocks = dialog.GetBlocks();
    return block >= 0 && block < int32_t(blocks.size()) ? &blocks[size_t(block)] : nullptr;
}

// The same bounds rule as BlockAt, for a span. The result points at the entry behind the span, so
// it stays usable after the span itself is gone.
template <typename Entry>
const Entry* EntryAt(std::span<const Entry> entries, int32_t index)
{
    return index >= 0 && index < int32_t(entries.size()) ? &entries[size_t(index)] : nullptr;
}

// Reads one entry of a block's list through pick; null for any index outside.
template <typename Pick>
const char* ReadEntry(uint64_t objectID, int32_t component, int32_t block, int32_t entry, Pick pick)
{
    // The handle stays in scope until pick has returned, as found points into the dialog's block
    // list.
    Handle<DialogFlowComponent> dialog = Dialog(objectID, component);
    const DialogScript::Block* found = dialog.Valid() ? BlockAt(*dialog, block) : nullptr;
    // The entry index is passed on unchecked; pick has to check it if it uses it. Reads of a
    // block's own fields pass 0 and ignore it.
    return found != nullptr ? pick(dialog->GetScriptData(), *found, entry) : nullptr;
}

// The text field of one entry of a block's list (assignments, options), read
// through the script's span of that list; null outside it.
template <typename Entry>
const char* ReadListText(uint64_t objectID, int32_t component, int32_t block, int32_t index,
                         std::span<const Entry> (DialogScript::*list)(const DialogScript::Block&) const,
                         DialogScript::Text Entry::*field)
{
    // The list and the field arrive as member pointers, so one function serves both texts of
    // assignments and of options. For the target of option 2, list is OptionsOf and field is
    // target; a block with three options gives its last one, and index 3 gives null.
    return ReadEntry(objectID, component, block, index,
                     [&](const DialogScript& script, const DialogScript::Block& found, int32_t at) -> const char* {
                         const Entry* entry = EntryAt((script.*list)(found), at);
                         return entry != nullptr ? script.CString(entry->*field) : nullptr;
                     });
}

// A result of 0 stands both for an empty list and for a dialog or block that was not found, so a
// host loop over the count simply does not run in either case.
template <typename Count>
int32_t CountEntries(uint64_t objectID, int32_t component, int32_t block, Count count)
{
    Handle<DialogFlowComponent> dialog = Dialog(objectID, component);
    const DialogScript::Block* found = dialog.Valid() ? BlockAt(*dialog, block) : nullptr;
    return found != nullptr ? int32_t(count(dialog->GetScriptData(), *found)) : 0;
}

// An automatic link's field through pick; null outside the links.
template <typename Pick>
const char* ReadLink(uint64_t objectID, int32_t component, int32_t block, int32_t link, Pick pick)
{
    return ReadEntry(objectID, component, block, link,
                     [&](const DialogScript& script, const DialogScript::Block& found, int32_t index) -> const char* {
                         // The link is checked here once, so the callbacks of the link readers can
                         // take a reference and need no null test.
                         const DialogScript::AutoLink* entry = EntryAt(script.LinksOf(found), index);
                         return entry != nullptr ? pick(script, *entry) : nullptr;
                     });
}

// Hands the owning object back along with the component, because adding a point needs both. The
// object is written even when no path component is found.
Handle<KS::PathComponent> Path(uint64_t objectID, int32_t component, Handle<GameObject>& object)
{
    object = KS::Command::Resolve<GameObject>(objectID);
    return ComponentAt<KS::PathComponent>(object, component);
}

} // namespace

extern "C" {

int32_t GetDialogBlockCount(uint64_t objectID, int32_t component)
{
    Handle<DialogFlowComponent> dialog = Dialog(objectID, component);
    return dialog.Valid() ? int32_t(dialog->GetBlocks().size()) : 0;
}

const char* GetDialogBlockActionName(uint64_t objectID, int32_t component, int32_t block)
{
    // The block's flag decides between null and text, so a host can tell a block without an action
    // name from one whose name is empty.
    return ReadEntry(objectID, component, block, 0,
                     [](const DialogScript& script, const DialogScript::Block& found, int32_t) {
                         return found.hasActionName ? script.CString(found.actionName) : nullptr;
                     });
}

const char* GetDialogBlockLabel(uint64_t objectID, int32_t component, int32_t block)
{
    return ReadEntry(objectID, component, block, 0,
                     [](const DialogScript& script, const DialogScript::Block& found, int32_t) {
                         // Null for a block without a label, by the same rule as the action name.
                         return found.hasLabel ? script.CString(found.label) : nullptr;
                     });
}

const char* GetDialogBlockText(uint64_t objectID, int32_t component, int32_t block)
{
    return ReadEntry(objectID, component, block, 0,
                     [](const DialogScript& script, const DialogScript::Block& found, int32_t) {
                         return script.TextOf(found);
                     });
}

int32_t GetDialogBlockVariableAssignmentCount(uint64_t objectID, int32_t component, int32_t block)
{
    return CountEntries(objectID, component, block, [](const DialogScript& script, const DialogScript::Block& found) {
        return script.AssignmentsOf(found).size();
    });
}

const char* GetDialogBlockVariable(uint64_t objectID, int32_t component, int32_t block, int32_t assignment)
{
    return ReadListText(objectID, component, block, assignment, &DialogScript::AssignmentsOf,
                        &DialogScript::VariableAssignment::variable);
}

const char* GetDialogBlockVariableValue(uint64_t objectID, int32_t component, int32_t block, int32_t assignment)
{
    return ReadListText(objectID, component, block, assignment, &DialogScript::AssignmentsOf,
                        &DialogScript::VariableAssignment::value);
}

int32_t GetDialogBlockBranchCount(uint64_t objectID, int32_t component, int32_t block)
{
    // The branches the host counts are the script's options, the same list the two branch readers
    // below index, so valid indices run from 0 to this count less one.
    return CountEntries(objectID, component, block, [](const DialogScript& script, const DialogScript::Block& found) {
        return script.OptionsOf(found).size();
    });
}

const char* GetDialogBlockBranchText(uint64_t objectID, int32_t component, int32_t block, int32_t branch)
{
    return ReadListText(objectID, component, block, branch, &DialogScript::OptionsOf,
                        &DialogScript::BranchOption::text);
}

const char* GetDialogBlockBranchTarget(uint64_t objectID, int32_t component, int32_t block, int32_t branch)
{
    return ReadListText(objectID, component, block, branch, &DialogScript::OptionsOf,
                        &DialogScript::BranchOption::target);
}

int32_t GetDialogBlockAutoLinkCount(uint64_t objectID, int32_t component, int32_t block)
{
    return CountEntries(objectID, component, block, [](const DialogScript& script, const DialogScript::Block& found) {
        return script.LinksOf(found).size();
    });
}

const char* GetDialogBlockAutoLinkTarget(uint64_t objectID, int32_t component, int32_t block, int32_t link)
{
    return ReadLink(objectID, component, block, link,
                    [](const DialogScript& script, const DialogScript::AutoLink& entry) {
                        return script.CString(entry.target);
                    });
}

const char* GetDialogBlockAutoLinkConditionFirst(uint64_t objectID, int32_t component, int32_t block, int32_t link)
{
    return ReadLink(objectID, component, block, link,
                    [](const DialogScript& script, const DialogScript::AutoLink& entry) -> const char* {
                        // An unconditional link has no operands to show and gives null, as does a
                        // link index out of range; the host cannot tell the two apart from this
                        // result alone.
                        return entry.condition.conditional ? script.CString(entry.condition.left) : nullptr;
                    });
}

const char* GetDialogBlockAutoLinkConditionSecond(uint64_t objectID, int32_t component, int32_t block, int32_t link)
{
    return ReadLink(objectID, component, block, link,
                    [](const DialogScript& script, const DialogScript::AutoLink& entry) -> const char* {
                        return entry.condition.conditional ? script.CString(entry.condition.right) : nullptr;
                    });
}

const char* GetDialogBlockAutoLinkConditionTest(uint64_t objectID, int32_t component, int32_t block, int32_t link)
{
    return ReadLink(objectID, component, block, link, [](const DialogScript&, const DialogScript::AutoLink& entry) {
        // Unlike the two operands, the test is turned into text without looking at the conditional
        // flag, so the operands are what shows whether a link has a condition.
        return DialogScript::TestText(entry.condition.test);
    });
}

int32_t GetDialogBlockForLabel(uint64_t objectID, int32_t component, const char* label)
{
    Handle<DialogFlowComponent> dialog = Dialog(objectID, component);
    // A null label is answered with -1 here and never reaches the lookup.
    return dialog.Valid() && label != nullptr ? dialog->GetBlockByLabel(label) : -1;
}

int32_t AddDialogBlock(uint64_t objectID, int32_t component)
{
    // The event is sent before the dialog is looked up, so it also counts requests that add
    // nothing. The setters and the save below do the same.
    KS::Command::Event("Dialog_block_add");
    Handle<DialogFlowComponent> dialog = Dialog(objectID, component);
    // The new block starts with three empty texts, to be filled in by later calls; without a
    // dialog the result is -1.
    return dialog.Valid() ? dialog->AddBlock("", "", "") : -1;
}

void SetDialogBlockActionName(const char* name, uint64_t objectID, int32_t component, int32_t block)
{
    KS::Command::Event("Dialog_block_set_action_name");
    Handle<DialogFlowComponent> dialog = Dialog(objectID, component);
    // A null name changes nothing, while an empty one is passed on. The block index is checked
    // here through BlockAt, whose result serves only as that test.
    if (dialog.Valid() && name != nullptr && BlockAt(*dialog, block) != nullptr) {
        dialog->SetBlockActionName(block, name);
    }
}

void SetDialogBlockText(const char* text, uint64_t objectID, int32_t component, int32_t block)
{
    KS::Command::Event("Dialog_block_set_text");
    Handle<DialogFlowComponent> dialog = Dialog(objectID, component);
    if (dialog.Valid() && text != nullptr && BlockAt(*dialog, block) != nullptr) {
        dialog->SetBlockText(block, text);
    }
}

void SaveDialogToAsset(uint64_t objectID, int32_t component)
{
    KS::Command::Event("Dialog_save");
    if (Handle<DialogFlowComponent> dialog = Dialog(objectID, component); dialog.Valid()) {
        dialog->SaveToAsset();
    }
}

bool AutoAddDialogFlowActions(uint64_t objectID, int32_t component)
{
    Handle<DialogFlowComponent> dialog = Dialog(objectID, component);
    // The empty tests are needed before front() below, which must not be called on an empty list.
    // Validity comes first because the other two tests read the dialog.
    if (!dialog.Valid() || dialog->GetBlocks().empty() || dialog->GetActionLibraries().empty()) {
        return false;
    }
    // Only the first library reference is followed, and it is looked up in the current scene. Each
    // step passes a null handle on when the one before failed, so the single test of library
    // covers a missing scene, object or component.
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    Handle<GameObject> holder =
        scene.Valid() ? scene->FindObjectByReference(dialog->GetActionLibraries().front()) : Handle<GameObject>();
    Handle<KS::ActionLibraryComponent> library =
        holder.Valid() ? holder->GetComponent<KS::ActionLibraryComponent>() : Handle<KS::ActionLibraryComponent>();
    if (!library.Valid()) {
        return false;
    }
    const DialogScript& script = dialog->GetScriptData();
    for (const DialogScript::Block& block : dialog->GetBlocks()) {
        const char* name = script.CString(block.actionName);
        // The library is asked afresh for each block, after any additions made for earlier blocks,
        // so an action it already finds is not added again. Blocks without an action name are
        // skipped before the lookup.
        if (block.hasActionName && !library->GetAction(name).Valid()) {
            library->AddAction(name);
        }
    }
    // True means that the library was found and every block was looked at, even if no action had
    // to be added.
    return true;
}

void AddPathPoint(uint64_t objectID, int32_t component)
{
    // Filled in by Path and then given to AddPoint, which takes the owning object as well as being
    // called on the component.
    Handle<GameObject> object;
    if (Handle<KS::PathComponent> path = Path(objectID, component, object); path.Valid()) {
        path->AddPoint(object);
    }
}

void RemovePathPoint(uint64_t objectID, int32_t component, int32_t point)
{
    Handle<GameObject> object;
    // Path requires somewhere to put the object, but removal uses the component and the point
    // index alone.
    if (Handle<KS::PathComponent> path = Path(objectID, component, object); path.Valid()) {
        path->RemovePoint(point);
    }
}

} // extern "C"

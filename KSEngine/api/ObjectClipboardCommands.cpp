/*
 * Hands the C calls for clipboard, selection and drawing order on to the editor. Copy, cut, paste
 * and duplicate go through one template, which pairs a usage event with an operation on the editor
 * and its clipboard. Select-all and the order change look up the editor themselves and do nothing
 * without one. No state is kept here.
 */
#include "api/ObjectClipboardCommands.h"

#include "api/CommandContext.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/ObjectClipboard.h"
#include "editor/ObjectOrder.h"
#include "editor/SelectionManager.h"
#include "scene/GameObject.h"

namespace {

using KS::GameObject;
using KS::Handle;

// The usage event, then the clipboard operation, in the editor only.
template <typename Operation>
void OnClipboard(const char* event, Operation operation)
{
    // The lambda holds operation by reference, so it has to run before OnClipboard returns;
    // storing it for later would leave it dangling.
    KS::Command::InEditor(event, [&operation](KS::Editor& editor) { operation(editor, editor.GetObjectClipboard()); });
}

} // namespace

extern "C" {

void CopyObject(uint64_t objectID)
{
    OnClipboard("Object_copy", [objectID](KS::Editor& editor, KS::ObjectClipboard& clipboard) {
        // The handle is passed on untested, so an id that names no object reaches the clipboard as
        // an invalid handle.
        clipboard.CopyObject(editor, KS::Command::Resolve<GameObject>(objectID));
    });
}

void CopySelectedObjects(void)
{
    OnClipboard("Objects_copy",
                [](KS::Editor& editor, KS::ObjectClipboard& clipboard) { clipboard.CopySelectedObjects(editor); });
}

void CutObject(uint64_t objectID)
{
    OnClipboard("Object_cut", [objectID](KS::Editor& editor, KS::ObjectClipboard& clipboard) {
        clipboard.CutObject(editor, KS::Command::Resolve<GameObject>(objectID));
    });
}

void CutSelectedObjects(void)
{
    OnClipboard("Objects_cut",
                [](KS::Editor& editor, KS::ObjectClipboard& clipboard) { clipboard.CutSelectedObjects(editor); });
}

void PasteObject(void)
{
    OnClipboard("Object_paste",
                [](KS::Editor& editor, KS::ObjectClipboard& clipboard) { clipboard.PasteObject(editor); });
}

void DuplicateObject(uint64_t objectID)
{
    OnClipboard("Object_duplicate", [objectID](KS::Editor& editor, KS::ObjectClipboard& clipboard) {
        clipboard.DuplicateObject(editor, KS::Command::Resolve<GameObject>(objectID));
    });
}

void DuplicateSelectedObjects(void)
{
    OnClipboard("Objects_duplicate", [](KS::Editor& editor, KS::ObjectClipboard& clipboard) {
        clipboard.DuplicateSelectedObjects(editor);
    });
}

void SelectAllObjects(void)
{
    // A selection manager on the current root is not enough: the editor must be there too.
    if (Handle<KS::SelectionManager> selection = KS::RootServices::Current().Get<KS::SelectionManager>();
        selection.Valid() && KS::Command::CurrentEditor().Valid()) {
        selection->SelectAll();
    }
}

void ChangeSelectedObjectsOrder(int change)
{
    KS::Command::Event("Objects_change_order");
    if (Handle<KS::Editor> editor = KS::Command::CurrentEditor(); editor.Valid()) {
        // The plain int goes on unchecked; ObjectOrder decides what each value means.
        KS::ObjectOrder::ChangeSelectedObjectsOrder(*editor, change);
    }
}

} // extern "C"

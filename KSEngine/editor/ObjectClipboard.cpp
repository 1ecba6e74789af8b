/*
 * Copies, cuts, pastes and duplicates scene objects by archiving their trees and reading them back
 * as new ones. Copying fills mObjects, and for a selection also mVariables; pasting inflates
 * mObjects into the current scene, then names and selects the result. Duplicating takes the same
 * route with an archive of its own, so the clipboard's contents stay. Cutting is a copy followed
 * by a deletion step. Changes to the scene are gathered in an UndoCreateDeleteObject step, which
 * goes on the undo stack once it is complete.
 */
#include "editor/ObjectClipboard.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Archive.h"
#include "core/RootServices.h"
#include "data/VariableDatabase.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "editor/UndoCreateDeleteObject.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/ObjectTreeArchive.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

Handle<Scene> CurrentScene(const Editor& editor)
{
    return SceneManager::GetCurrentSceneOfPool(editor.GetPool());
}

Handle<SelectionManager> Selection(const Editor& editor)
{
    return RootServices(editor.GetPool()).Get<SelectionManager>();
}

Handle<UndoManager> UndoStack(const Editor& editor)
{
    return RootServices(editor.GetPool()).Get<UndoManager>();
}

// The object's siblings with it: its parent's children, or the scene's roots.
std::vector<Handle<GameObject>> Siblings(const Handle<Scene>& scene, const GameObject& object)
{
    if (object.GetParent().Valid()) {
        return object.GetParent()->GetChildren();
    }
    // Without a parent or a valid scene the list is empty, so no name counts as taken.
    std::vector<Handle<GameObject>> roots;
    if (scene.Valid()) {
        scene->GetRootObjects(roots);
    }
    return roots;
}

// Reads the trees and adds them to the scene, without renumbering.
void AddTrees(const Handle<Scene>& scene, const Handle<Archive>& archive, std::vector<Handle<GameObject>>& out,
              const Handle<UndoCreateDeleteObject>& step, bool placeOnTop, int32_t pool)
{
    // The list may already hold objects from the caller; only those appended from here on are
    // placed and added.
    const size_t first = out.size();
    UnarchiveGameObject(archive, out, true, pool);
    // Read once, before any object joins, so all are raised by the same amount and keep their
    // order: with a top layer of 10, layers 0 and 3 become 11 and 14.
    const int32_t top = scene->GetMaxLayer();
    for (size_t i = first; i < out.size(); ++i) {
        if (placeOnTop) {
            out[i]->SetLayer(out[i]->GetLayer() + top + 1);
        }
        scene->AddObject(out[i]);
        // The step is optional: DuplicateSelectedObjects passes none and records its copies itself
        // after giving them a parent.
        if (step.Valid()) {
            step->AddObject(out[i]);
        }
    }
}

} // namespace

void ObjectClipboard::CopyObject(Editor& editor, const Handle<GameObject>& object)
{
    (void)editor;
    if (object.Valid()) {
        mObjects = ArchiveGameObject(object);
    }
}

void ObjectClipboard::CopySelectedObjects(Editor& editor)
{
    const std::vector<Handle<GameObject>> trees = SelectedTrees(editor);
    // An empty selection leaves the earlier clipboard contents in place.
    if (trees.empty()) {
        return;
    }
    mObjects = ArchiveGameObjects(trees, trees.front()->GetPool());
    Handle<Scene> scene = CurrentScene(editor);
    if (scene.Valid() && scene->GetSceneVariables().Valid()) {
        // A duplicate is kept, not the scene's own handle, because the paste that hands it to
        // BeginPaste may come much later.
        mVariables = scene->GetSceneVariables()->Duplicate(editor.GetPool());
    }
}

void ObjectClipboard::CutObject(Editor& editor, const Handle<GameObject>& object)
{
    Handle<Scene> scene = CurrentScene(editor);
    if (!object.Valid()) {
        return;
    }
    // Copied before the scene is checked, so an object outside the scene still reaches the
    // clipboard and only its removal is skipped.
    CopyObject(editor, object);
    // One kept alive only by an undo step is not the scene's to take out.
    if (!scene.Valid() || object->GetSceneIdentifier() != scene->GetUniqueID()) {
        return;
    }
    Handle<SelectionManager> selection = Selection(editor);
    if (selection.Valid() && selection->IsSelected(object)) {
        // The whole selection is dropped, including other objects, before the cut one leaves the
        // scene.
        selection->ClearSelection();
    }
    RemoveAsCut(editor, {object});
}

void ObjectClipboard::CutSelectedObjects(Editor& editor)
{
    Handle<SelectionManager> selection = Selection(editor);
    if (!selection.Valid() || selection->GetSelectedCount() == 0) {
        return;
    }
    CopySelectedObjects(editor);
    // The handles are collected first because clearing the selection would leave nothing to
    // remove. Every selected object goes into this list, while the clipboard holds only the
    // topmost trees.
    std::vector<Handle<GameObject>> objects;
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        objects.push_back(selection->GetSelected(i));
    }
    selection->ClearSelection();
    RemoveAsCut(editor, objects);
}

void ObjectClipboard::RemoveAsCut(Editor& editor, const std::vector<Handle<GameObject>>& objects)
{
    if (!CurrentScene(editor).Valid()) {
        return;
    }
    // A deletion step, so the cut objects come back on undo even once the
    // clipboard holds something else.
    Handle<UndoCreateDeleteObject> step = UndoManager::CreateCheckpoint<UndoCreateDeleteObject>("Cut", editor.GetPool());
    // Without a step nothing is removed, so a cut never takes objects away with no record to bring
    // them back.
    if (!step.Valid()) {
        return;
    }
    step->SetOperation(UndoCreateDeleteObject::kDeleted);
    for (const Handle<GameObject>& object : objects) {
        step->AddObject(object);
    }
    // The step carries out the removal itself, so the first cut and a later redo run the same
    // code.
    step->Redo();
    if (Handle<UndoManager> undo = UndoStack(editor); undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
    editor.RefreshObjectList();
}

void ObjectClipboard::PasteObject(Editor& editor)
{
    if (!mObjects.Valid()) {
        return;
    }
    std::vector<Handle<GameObject>> objects;
    // The inflation has to stay between BeginPaste and EndPaste, with no return in between, so
    // that the copied variables are at hand while the objects are read.
    editor.BeginPaste(mVariables);
    InflateObjectArchive(editor, mObjects, objects, "Paste", true);
    editor.EndPaste();
    SelectNew(editor, CurrentScene(editor), objects);
}

void ObjectClipboard::DuplicateObject(Editor& editor, const Handle<GameObject>& object)
{
    if (!object.Valid() || !CurrentScene(editor).Valid()) {
        return;
    }
    std::vector<Handle<GameObject>> objects;
    // Archived on the spot and without the raise to the top that a paste gets.
    InflateObjectArchive(editor, ArchiveGameObject(object), objects, "Duplicate", false);
    SelectNew(editor, CurrentScene(editor), objects);
}

void ObjectClipboard::DuplicateSelectedObjects(Editor& editor)
{
    Handle<Scene> scene = CurrentScene(editor);
    Handle<SelectionManager> selection = Selection(editor);
    if (!scene.Valid() || !selection.Valid() || selection->GetSelectedCount() == 0) {
        return;
    }
    // Each selected object on its own: a child selected with its parent is
    // copied twice, once inside the parent's copy. All are archived before
    // any copy joins a parent, which would otherwise be copied with it.
    std::vector<std::pair<Handle<GameObject>, Handle<Archive>>> sources;
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        if (Handle<GameObject> object = selection->GetSelected(i); object.Valid()) {
            sources.emplace_back(object, ArchiveGameObject(object));
        }
    }
    Handle<UndoCreateDeleteObject> step =
        UndoManager::CreateCheckpoint<UndoCreateDeleteObject>("Duplicate", editor.GetPool());
    if (!step.Valid()) {
        return;
    }
    step->SetOperation(UndoCreateDeleteObject::kCreated);
    // Taken before any copy joins, since RecomputeAllSceneLayers below may change the layers of
    // existing objects.
    step->CaptureLayersBeforeCreation(*scene);
    std::vector<Handle<GameObject>> copies;
    std::vector<Handle<GameObject>> made;
    for (const auto& [source, archive] : sources) {
        made.clear();
        // Given an empty step, so that the copy is recorded only after it has its parent and its
        // final name.
        AddTrees(scene, archive, made, Handle<UndoCreateDeleteObject>(), false, editor.GetPool());
        if (made.empty()) {
            continue;
        }
        const Handle<GameObject>& copy = made.front();
        if (const Handle<GameObject>& parent = source->GetParent(); parent.Valid()) {
            // The child count as index puts the copy after its new siblings.
            copy->SetParent(parent, parent->GetChildCount());
        }
        // Must follow SetParent, because the parent decides which siblings the name is compared
        // with.
        MakeUniqueName(scene, copy);
        copies.push_back(copy);
        step->AddObject(copy);
    }
    // Run once, when all copies are in their places.
    scene->RecomputeAllSceneLayers();
    selection->ClearSelection();
    for (const Handle<GameObject>& copy : copies) {
        selection->AddSelection(copy);
    }
    editor.RefreshUI();
    if (Handle<UndoManager> undo = UndoStack(editor); undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
}

void ObjectClipboard::Clear()
{
    mObjects.Clear();
    mVariables.Clear();
}

void ObjectClipboard::InflateObjectArchive(Editor& editor, const Handle<Archive>& archive,
                                           std::vector<Handle<GameObject>>& outObjects, const char* undoName,
                                           bool placeOnTop)
{
    Handle<Scene> scene = CurrentScene(editor);
    if (!scene.Valid() || !archive.Valid()) {
        return;
    }
    Handle<UndoCreateDeleteObject> step;
    // A null name adds the objects without an undo step.
    if (undoName != nullptr) {
        step = UndoManager::CreateCheckpoint<UndoCreateDeleteObject>(undoName, editor.GetPool());
        if (step.Valid()) {
            step->SetOperation(UndoCreateDeleteObject::kCreated);
            step->CaptureLayersBeforeCreation(*scene);
        }
    }
    AddTrees(scene, archive, outObjects, step, placeOnTop, editor.GetPool());
    scene->RecomputeAllSceneLayers();
    editor.RefreshObjectList();
    // Pushed last, when the step holds every new object and the layers are settled.
    if (Handle<UndoManager> undo = UndoStack(editor); step.Valid() && undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
}

void ObjectClipboard::SelectNew(Editor& editor, const Handle<Scene>& scene,
                                const std::vector<Handle<GameObject>>& objects)
{
    if (objects.empty()) {
        return;
    }
    Handle<SelectionManager> selection = Selection(editor);
    if (selection.Valid()) {
        selection->ClearSelection();
    }
    for (const Handle<GameObject>& object : objects) {
        // Only objects without a parent are renamed; inside a tree the names stay as copied.
        if (!object->GetParent().Valid()) {
            MakeUniqueName(scene, object);
        }
        if (selection.Valid()) {
            selection->AddSelection(object);
        }
    }
    editor.RefreshUI();
}

std::vector<Handle<GameObject>> ObjectClipboard::SelectedTrees(Editor& editor)
{
    std::vector<Handle<GameObject>> trees;
    Handle<SelectionManager> selection = Selection(editor);
    if (!selection.Valid()) {
        return trees;
    }
    // All selected objects are gathered first, so the result does not depend on the order of
    // selection.
    std::unordered_set<const GameObject*> selected;
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        selected.insert(selection->GetSelected(i).Get());
    }
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        Handle<GameObject> object = selection->GetSelected(i);
        bool inside = false;
        // The walk goes through every ancestor, not just the parent: with A and its grandchild C
        // selected but not the child B between them, C is still dropped as part of A.
        for (const GameObject* up = object->GetParent().Get(); up != nullptr && !inside;
             up = up->GetParent().Get()) {
            inside = selected.count(up) != 0;
        }
        if (object.Valid() && !inside) {
            trees.push_back(object);
        }
    }
    return trees;
}

// Answers the first sibling with the same name, ignoring case, or an invalid handle when the name
// is free. The object itself is skipped.
Handle<GameObject> ObjectClipboard::FindNameDuplicate(const Handle<Scene>& scene, const Handle<GameObject>& object)
{
    for (const Handle<GameObject>& sibling : Siblings(scene, *object)) {
        if (sibling.Valid() && !sibling.Equal(object) && sibling->GetName().Valid() &&
            sibling->GetName()->EqualsIgnoreCase(object->GetName())) {
            return sibling;
        }
    }
    return Handle<GameObject>();
}

void ObjectClipboard::MakeUniqueName(const Handle<Scene>& scene, const Handle<GameObject>& object)
{
    if (!object.Valid() || !object->GetName().Valid() || !FindNameDuplicate(scene, object).Valid()) {
        return;
    }
    std::string stem = object->GetName()->CString();
    // Trailing digits and spaces go together, so "Box 2" and "Box" share the stem "Box".
    while (!stem.empty() && (stem.back() == ' ' || (stem.back() >= '0' && stem.back() <= '9'))) {
        stem.pop_back();
    }
    // A name of only digits and spaces, such as "42", has no stem and is kept.
    if (stem.empty()) {
        return;
    }
    int64_t count = 0;
    for (const Handle<GameObject>& sibling : Siblings(scene, *object)) {
        if (sibling.Valid() && !sibling.Equal(object) && sibling->GetName().Valid() &&
            sibling->GetName()->StartsWith(stem.c_str())) {
            ++count;
        }
    }
    if (count == 0) {
        return;
    }
    // The count is just a starting point. With siblings "Box" and "Box 2", a new "Box" starts at 3
    // and becomes "Box 3"; were that taken, it would try "Box 4". A sibling "Boxer" also counts,
    // which only makes the first number higher.
    for (int64_t n = count + 1;; ++n) {
        // Set before the test because FindNameDuplicate reads the object's current name.
        object->GetName()->Set(stem + ' ' + std::to_string(n));
        if (!FindNameDuplicate(scene, object).Valid()) {
            return;
        }
    }
}

} // namespace KS

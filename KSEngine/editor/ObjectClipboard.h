#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"

namespace KS {

class Archive;
class Editor;
class GameObject;
class Scene;
class VariableDatabase;

// The editor's object clipboard: copied object trees as one archive, and a
// copy of the variables of the scene they came from, so a paste into another
// scene can re-aim their variable links by name. Kept across scene changes.
// Every operation acts on the editor's root and its current scene; the new
// objects are selected and each creation or cut is one undo step.
class ObjectClipboard {
public:
    void CopyObject(Editor& editor, const Handle<GameObject>& object);
    void CopySelectedObjects(Editor& editor);
    // Copied, then taken out of the scene as the step "Cut".
    void CutObject(Editor& editor, const Handle<GameObject>& object);
    void CutSelectedObjects(Editor& editor);
    // The trees as new root objects above everything, as the step "Paste";
    // the clipboard stays filled.
    void PasteObject(Editor& editor);
    // The copy is a root object at the source's world placement; "Duplicate".
    void DuplicateObject(Editor& editor, const Handle<GameObject>& object);
    // Each copy next to its source, as the last child of the source's parent;
    // one step "Duplicate".
    void DuplicateSelectedObjects(Editor& editor);
    void Clear();

    bool IsEmpty() const { return !mObjects.Valid(); }
    const Handle<VariableDatabase>& GetVariables() const { return mVariables; }

    // Reads the archive's trees into the current scene, appended to
    // outObjects; layers above the scene's highest with placeOnTop. A null
    // undoName records no step.
    static void InflateObjectArchive(Editor& editor, const Handle<Archive>& archive,
                                     std::vector<Handle<GameObject>>& outObjects, const char* undoName,
                                     bool placeOnTop);
    // "Box" next to "Box" becomes "Box 2": the stem without trailing digits
    // and spaces, numbered from one more than the siblings starting with it.
    static void MakeUniqueName(const Handle<Scene>& scene, const Handle<GameObject>& object);
    // The first sibling named like the object, ignoring ASCII case.
    static Handle<GameObject> FindNameDuplicate(const Handle<Scene>& scene, const Handle<GameObject>& object);

    // The selected objects that no other selected object contains, in
    // selection order: a tree is copied and duplicated once.
    static std::vector<Handle<GameObject>> SelectedTrees(Editor& editor);

private:
    // New objects selected, the top-level ones renamed apart from their siblings.
    static void SelectNew(Editor& editor, const Handle<Scene>& scene, const std::vector<Handle<GameObject>>& objects);
    // The objects out of the scene as one deletion step named "Cut".
    static void RemoveAsCut(Editor& editor, const std::vector<Handle<GameObject>>& objects);

    Handle<Archive> mObjects;
    Handle<VariableDatabase> mVariables;
};

} // namespace KS

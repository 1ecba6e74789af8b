/*
 * Turns the undo and redo step names into menu titles: "Move" gives an enabled "Undo Move", null a
 * disabled "Undo".
 */
#include "client/EditorMenuState.h"

namespace KS {

namespace {

EditorMenuState::Item ItemFor(const char* verb, const char* name)
{
    if (name == nullptr) {
        return {verb, false};
    }
    return {std::string(verb) + " " + name, true};
}

} // namespace

void EditorMenuState::UpdateUndoRedo(const char* undoName, const char* redoName)
{
    mUndo = ItemFor("Undo", undoName);
    mRedo = ItemFor("Redo", redoName);
}

} // namespace KS

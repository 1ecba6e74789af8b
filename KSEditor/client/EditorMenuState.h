#pragma once

#include <string>

namespace KS {

// What the editor's menus show of the undo stack: "Undo <step>" enabled
// while there is a step to undo, a plain disabled "Undo" otherwise; Redo alike.
class EditorMenuState {
public:
    struct Item {
        std::string title;
        bool enabled = false;
    };

    EditorMenuState() { UpdateUndoRedo(nullptr, nullptr); }

    // Either name may be null.
    void UpdateUndoRedo(const char* undoName, const char* redoName);

    const Item& GetUndo() const { return mUndo; }
    const Item& GetRedo() const { return mRedo; }

private:
    Item mUndo;
    Item mRedo;
};

} // namespace KS

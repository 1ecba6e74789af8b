/*
 * Checks two texts the editor shows. The undo and redo menu items take their titles and enabled
 * flags from the step names given to UpdateUndoRedo, and the window title is composed from a
 * project flag, a scene name and an edited flag. The two tests share no state.
 */
#include "client/EditorMenuState.h"

#include <gtest/gtest.h>

#include "client/WindowTitle.h"

namespace KS {
namespace {

TEST(EditorMenuStateTest, UndoAndRedoItemsNameTheirStepAndAreOffWithoutOne)
{
    EditorMenuState menu;
    EXPECT_EQ(menu.GetUndo().title, "Undo");
    EXPECT_FALSE(menu.GetUndo().enabled);
    // A null name means there is no such step. Each call sets both items, so the second one also
    // takes "Change Name" off Undo again.
    menu.UpdateUndoRedo("Change Name", nullptr);
    EXPECT_EQ(menu.GetUndo().title, "Undo Change Name");
    EXPECT_TRUE(menu.GetUndo().enabled);
    EXPECT_EQ(menu.GetRedo().title, "Redo");
    EXPECT_FALSE(menu.GetRedo().enabled);
    menu.UpdateUndoRedo(nullptr, "Change Position");
    EXPECT_EQ(menu.GetUndo().title, "Undo");
    EXPECT_FALSE(menu.GetUndo().enabled);
    EXPECT_EQ(menu.GetRedo().title, "Redo Change Position");
    EXPECT_TRUE(menu.GetRedo().enabled);
}

TEST(WindowTitleTest, TheTitleNamesTheSceneAndMarksUnsavedChanges)
{
    struct Case {
        bool project;
        const char* scene;
        bool edited;
        const char* title;
    };
    // Without a project the scene and the edited flag are ignored. A null and an empty scene name
    // both read as "Untitled Scene".
    const Case cases[] = {
        {false, nullptr, false, "Kestrine"},
        {false, "Title.sne", true, "Kestrine"},
        {true, nullptr, false, "Kestrine - Untitled Scene"},
        {true, "", true, "Kestrine - Untitled Scene *"},
        {true, "Scenes/Title.sne", false, "Kestrine - Scenes/Title.sne"},
        {true, "Scenes/Title.sne", true, "Kestrine - Scenes/Title.sne *"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(WindowTitle::Compose(test.project, test.scene, test.edited), test.title);
    }
}

} // namespace
} // namespace KS

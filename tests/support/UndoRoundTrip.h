#pragma once

#include <gtest/gtest.h>

#include <string>

#include "api/UndoCommands.h"
#include "support/EditorTestRoot.h"

// Undone and redone, the last step gives the scene the same bytes as before
// it and as after it.
inline void ExpectUndoRedoRoundTrip(const EditorTestRoot& root, const std::string& before)
{
    const std::string after = root.SerializedScene();
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, root.SerializedScene()), "");
    Redo();
    EXPECT_EQ(EditorTestRoot::Difference(after, root.SerializedScene()), "");
}

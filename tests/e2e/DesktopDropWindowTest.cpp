#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <string>

#include "DesktopDrop.h"
#include "EditorWindowFixture.h"

namespace {

class DesktopDropWindowTest : public EditorWindowFixture {};

size_t Count(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

// An image dropped from the desktop onto the stage becomes an object of the
// scene there: the title marks the edit, and Ctrl+S saves it.
TEST_F(DesktopDropWindowTest, AnImageDroppedFromTheDesktopOnTheStageIsSavedWithTheScene)
{
    const std::filesystem::path project = CopySample("Sample");
    const std::filesystem::path scene = project / "Title.sne";
    const size_t crates = Count(ReadAll(scene), "Crate");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    const std::string title = Title(window);
    ASSERT_EQ(title.substr(title.size() - 9), "Title.sne") << title;

    // The middle of the stage; the drop's point is where the pointer is.
    constexpr int kStageX = 640, kStageY = 420;
    Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(kStageX) + " " +
            std::to_string(kStageY));
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(mX, window, DefaultRootWindow(mX), kStageX, kStageY, &rootX, &rootY, &child);
    ASSERT_TRUE(DesktopDrop::Files(mX, window, rootX, rootY, {(project / "Images" / "Crate.png").string()}))
        << editor.Log();
    EXPECT_TRUE(WaitForTitle(window, title + " *")) << Title(window);

    EXPECT_TRUE(Key("ctrl+s", [&] { return Title(window) == title; })) << Title(window);
    EXPECT_GT(Count(ReadAll(scene), "Crate"), crates);
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

} // namespace

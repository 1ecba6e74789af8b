#include "mcpserver/SceneEditFixture.h"

#include <cstdlib>

#include "api/HostInterface.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "shell/MainMenu.h"
#include "support/UITestDriver.h"

namespace KS {

std::string SceneEditFixture::SceneBytes()
{
    const Handle<Scene> scene = GetEditorRoot(false)->Get<SceneManager>()->GetCurrentScene();
    const ByteBuffer bytes = scene->Serialize(false)->Encode();
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

std::string SceneEditFixture::Identifier(uint64_t objectID)
{
    return std::to_string(GetGameObjectPersistentID(objectID));
}

void SceneEditFixture::ExpectUndone(const std::string& before, const std::vector<std::string>& steps)
{
    // Through the menu's own items; they ask ImGui whether a text field holds typing of its own to undo.
    UITestDriver driver;
    driver.Frame();
    const MainMenu::Item* undo = MainMenu::Find("Edit", "Undo");
    const MainMenu::Item* redo = MainMenu::Find("Edit", "Redo");
    ASSERT_TRUE(undo != nullptr && redo != nullptr);
    const std::string after = SceneBytes();
    for (size_t step = steps.size(); step-- > 0;) {
        ASSERT_NE(GetLastUndoOperation(), nullptr);
        EXPECT_EQ(GetLastUndoOperation(), steps[step]);
        undo->command(mEditor);
    }
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
    for (size_t step = 0; step < steps.size(); ++step) {
        redo->command(mEditor);
    }
    EXPECT_EQ(EditorTestRoot::Difference(after, SceneBytes()), "");
}

uint64_t SceneEditFixture::CreateObject(const std::string& name)
{
    const std::string text = Succeeds("create_game_object", {{"name", name}});
    const size_t digits = text.find_first_of("0123456789");
    return digits == std::string::npos ? 0 : GetGameObjectUniqueID(std::strtoull(text.c_str() + digits, nullptr, 10));
}

std::string SceneEditFixture::Succeeds(const std::string& tool, const mcp::json& arguments)
{
    const mcp::json reply = Call(tool, arguments);
    EXPECT_FALSE(IsError(reply)) << tool << " " << arguments.dump() << ": " << Text(reply);
    return Text(reply);
}

std::string SceneEditFixture::Fails(const std::string& tool, const mcp::json& arguments)
{
    const mcp::json reply = Call(tool, arguments);
    EXPECT_TRUE(IsError(reply)) << tool << " " << arguments.dump() << ": " << Text(reply);
    return Text(reply);
}

}  // namespace KS

/*
 * Drives the whole editor without a person at it: the constructor starts the editor with its
 * panes, publishes it to the widget services and draws it through the driver, and the destructor
 * takes that down again. Editing calls go through the tools, while undo and redo go through clicks
 * on the menu bar, so both paths meet in the same scene. The state of that scene is compared as
 * encoded bytes, taken before and after the steps.
 */
#include "mcpserver/SceneEditFixture.h"

#include <cstdlib>

#include "api/HostInterface.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "scene/Scene.h"
#include "mcpserver/McpServerFixture.h"
#include "panes/EditorPanes.h"
#include "scene/SceneManager.h"
#include "support/MenuBarGroups.h"
#include "widgets/WidgetServices.h"

namespace KS {

SceneEditFixture::SceneEditFixture()
{
    mEditor.SetPreferencesDirectory(mPreferences.Path() + "/");
    mEditor.Initialize(MakeEditorPane);
    WidgetServices::SetEditorUI(&mEditor);
    mDriver.SetUI([this] { McpServerFixture::ClientFrame(mEditor, mParameters); });
    mDriver.Frames(3);
}

SceneEditFixture::~SceneEditFixture()
{
    // The driver's context is made current first, because the shutdown that follows works on the
    // UI drawn in it.
    mDriver.MakeCurrent();
    mEditor.Shutdown();
    // The services were given a plain pointer to this fixture's editor, so it is taken back before
    // the editor goes away.
    WidgetServices::SetEditorUI(nullptr);
}

void SceneEditFixture::ChooseFromMenu(const char* group, const char* item)
{
    ImVec2 title;
    ASSERT_TRUE(MenuBarGroupCentre(mDriver.FindWindow("##MainMenuBar"), group, &title)) << group;
    mDriver.Click(title);
    ImRect row;
    // The item's label names the step ("Undo Change Size"); its id is the item's own.
    const std::string id = std::string(item) + "###" + item;
    ASSERT_TRUE(mDriver.FindItemRect("##Menu_00", id.c_str(), &row)) << item;
    mDriver.Click(row.GetCenter());
    mDriver.Frame();
    // The click leaves the command in a queue. Running the queue here means the caller sees the
    // changed scene as soon as this returns.
    mEditor.RunQueuedCommands();
}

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
    // Taken before the first undo, since this is the state the redo loop has to reach again.
    const std::string after = SceneBytes();
    // Counts down without the unsigned index wrapping: with two steps it visits 1 and then 0, and
    // with none it does not enter the loop.
    for (size_t step = steps.size(); step-- > 0;) {
        ASSERT_NE(GetLastUndoOperation(), nullptr);
        EXPECT_EQ(GetLastUndoOperation(), steps[step]);
        ChooseFromMenu("Edit", "Undo");
    }
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
    for (size_t step = 0; step < steps.size(); ++step) {
        ChooseFromMenu("Edit", "Redo");
    }
    EXPECT_EQ(EditorTestRoot::Difference(after, SceneBytes()), "");
}

uint64_t SceneEditFixture::CreateObject(const std::string& name)
{
    const std::string text = Succeeds("create_game_object", {{"name", name}});
    const size_t digits = text.find_first_of("0123456789");
    // The first run of digits in the reply is read as the persistent id and turned into the unique
    // id; a reply without digits gives 0.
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

} // namespace KS

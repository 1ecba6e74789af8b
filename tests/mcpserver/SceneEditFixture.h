#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TempFolder.h"
#include "mcpserver/CatalogueFixture.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

namespace KS {

// The catalogue fixture with the editor's whole UI on the headless driver,
// and what the editing tools' tests check: the open scene's bytes, undo and
// redo chosen from the Edit menu step by step, objects made and named
// through the tools as an agent makes them.
class SceneEditFixture : public CatalogueFixture {
protected:
    SceneEditFixture();
    ~SceneEditFixture() override;

    static std::string SceneBytes();
    static std::string Identifier(uint64_t objectID);
    // Undone step by step through Edit > Undo on the menu bar, the call's
    // steps (last first, each named as listed) give back the bytes of before;
    // redone through Edit > Redo, those of after.
    void ExpectUndone(const std::string& before, const std::vector<std::string>& steps);
    // A new object of that name through create_game_object; its unique id.
    uint64_t CreateObject(const std::string& name);
    // A call that must succeed: its text.
    std::string Succeeds(const std::string& tool, const mcp::json& arguments);
    // A call that must fail: its text.
    std::string Fails(const std::string& tool, const mcp::json& arguments);

private:
    // Clicks the group's title on the menu bar, then the item, and runs the frame the command waits for.
    void ChooseFromMenu(const char* group, const char* item);

    TempFolder mPreferences;
    UITestDriver mDriver;
    EditorUIFrameParameters mParameters;
};

} // namespace KS

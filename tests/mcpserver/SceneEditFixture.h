#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mcpserver/CatalogueFixture.h"
#include "support/EditorTestRoot.h"

namespace KS {

// The catalogue fixture with what the editing tools' tests check: the open
// scene's bytes, undo and redo walked step by step, objects made and named
// through the tools as an agent makes them.
class SceneEditFixture : public CatalogueFixture {
protected:
    static std::string SceneBytes();
    static std::string Identifier(uint64_t objectID);
    // Undone step by step with Edit > Undo, the call's steps (last first,
    // each named as listed) give back the bytes of before; redone with
    // Edit > Redo, those of after.
    void ExpectUndone(const std::string& before, const std::vector<std::string>& steps);
    // A new object of that name through create_game_object; its unique id.
    uint64_t CreateObject(const std::string& name);
    // A call that must succeed: its text.
    std::string Succeeds(const std::string& tool, const mcp::json& arguments);
    // A call that must fail: its text.
    std::string Fails(const std::string& tool, const mcp::json& arguments);
};

}  // namespace KS

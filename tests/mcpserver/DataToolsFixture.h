#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mcpserver/CatalogueFixture.h"

namespace KS {

// The data tools as an agent calls them, with what their tests check
// afterwards: the files a save writes, the undo steps and the selection.
class DataToolsFixture : public CatalogueFixture {
protected:
    // The call's text, an error's included.
    std::string Answer(const std::string& tool, const mcp::json& arguments = mcp::json::object());
    // The number at the end of a reply ("... with identifier: 123").
    static uint64_t TrailingNumber(const std::string& text);
    // A new root object under parent ("" for none): its persistent identifier.
    std::string MakeObject(const std::string& name, const std::string& parent = "");

    // The scene, the project and every text-database file, as a save writes them now.
    std::map<std::string, std::string> SavedFiles();
    // The steps, newest last, undone one by one give back before's files; redone, the files of now.
    void ExpectUndone(const std::map<std::string, std::string>& before, const std::vector<std::string>& steps);

    static std::vector<uint64_t> Selection();
    // The refusal every editing tool answers while a game runs.
    static std::string PlayModeText(const std::string& tool);
    // Starts the game as play_start does, with its assets loaded at once.
    void Play();
};

} // namespace KS

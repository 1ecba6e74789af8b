#pragma once

#include <imgui.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KS {

// While right Alt is held, lines over every window from where an object, a
// variable or an asset is listed to each field that refers to it. Panes
// register the listings and references as they draw; the shell draws the
// lines once a frame, after every pane, and forgets them. What registers in a
// frame depends on the key state the previous frame left, so lines appear
// from the second frame with the key down. Main thread only.
class ConnectionOverlay {
public:
    struct ConnectionData {
        ImVec2 source = ImVec2(0, 0); // (0, 0) while no listing registered
        std::vector<ImVec2> targets;
    };

    // Each takes the current cursor, the top-left of the row or field about to be drawn.
    void RegisterObjectSource(uint64_t object);
    void RegisterObjectTarget(uint64_t object);
    void RegisterVariableSource(uint64_t variable);
    void RegisterVariableTarget(uint64_t variable);
    // 50 pixels right of the cursor: past the file row's icon.
    void RegisterAssetSource(const std::string& path);
    void RegisterAssetTarget(const std::string& path);
    bool IsVisible() const { return mVisible; }
    // Reads the key, draws the lines on the foreground and clears the maps.
    void ProcessAndClear();

    const std::map<uint64_t, ConnectionData>& Objects() const { return mObjects; }
    const std::map<uint64_t, ConnectionData>& Variables() const { return mVariables; }
    const std::map<std::string, ConnectionData>& Assets() const { return mAssets; }

private:
    // The cursor in screen space, or false when it lies outside the window's view.
    bool CursorInView(ImVec2* screen) const;
    template <typename Map, typename Key>
    void Register(Map& map, const Key& key, bool source, float offsetX);
    template <typename Map>
    static void DrawMap(const Map& map, ImU32 colour);

    std::map<uint64_t, ConnectionData> mObjects;
    std::map<uint64_t, ConnectionData> mVariables;
    std::map<std::string, ConnectionData> mAssets; // by project-relative path
    bool mVisible = false;
};

} // namespace KS

/*
 * Collects screen positions of listings and of the fields that refer to them, then joins each
 * listing to its fields with lines. The Register calls fill three maps during a frame, one per
 * kind of key, and ProcessAndClear draws and empties them. The visibility flag it sets decides
 * whether the next frame's calls record anything.
 */
#include "shell/ConnectionOverlay.h"

#include "shell/EditorColors.h"
#include "ui/ImGui_BgFX.h"

namespace KS {

namespace {

constexpr float kAssetSourceOffset = 50.0f;
// Lines run between points this far into the row and the field.
constexpr float kLineOffsetX = 20.0f;
constexpr float kLineOffsetY = 10.0f;
constexpr float kLineThickness = 2.0f;

} // namespace

bool ConnectionOverlay::CursorInView(ImVec2* screen) const
{
    const ImVec2 local = ImGui::GetCursorPos();
    // GetCursorPos counts from the start of the scrolled content, so the scroll is taken off
    // before comparing with the window's size.
    const ImVec2 inWindow(local.x - ImGui::GetScrollX(), local.y - ImGui::GetScrollY());
    const ImVec2 size = ImGui::GetWindowSize();
    if (!(inWindow.x > 0.0f && inWindow.x < size.x && inWindow.y > 0.0f && inWindow.y < size.y))
        return false;
    *screen = ImGui::GetCursorScreenPos();
    return true;
}

template <typename Map, typename Key>
void ConnectionOverlay::Register(Map& map, const Key& key, bool source, float offsetX)
{
    ImVec2 at;
    if (!mVisible || !CursorInView(&at))
        return;
    // Sources and targets may register in either order, as the first of them creates the entry. A
    // later source replaces the earlier one, while targets add up.
    ConnectionData& entry = map[key];
    if (source)
        entry.source = ImVec2(at.x + offsetX, at.y);
    else
        entry.targets.push_back(at);
}

void ConnectionOverlay::RegisterObjectSource(uint64_t object) { Register(mObjects, object, true, 0.0f); }
void ConnectionOverlay::RegisterObjectTarget(uint64_t object) { Register(mObjects, object, false, 0.0f); }
void ConnectionOverlay::RegisterVariableSource(uint64_t variable) { Register(mVariables, variable, true, 0.0f); }
void ConnectionOverlay::RegisterVariableTarget(uint64_t variable) { Register(mVariables, variable, false, 0.0f); }

void ConnectionOverlay::RegisterAssetSource(const std::string& path)
{
    Register(mAssets, path, true, kAssetSourceOffset);
}

void ConnectionOverlay::RegisterAssetTarget(const std::string& path)
{
    Register(mAssets, path, false, 0.0f);
}

template <typename Map>
void ConnectionOverlay::DrawMap(const Map& map, ImU32 colour)
{
    ImDrawList* drawList = ImGui::GetForegroundDrawList();
    for (const auto& [key, entry] : map) {
        if (!(entry.source.x > 0.0f && entry.source.y > 0.0f))
            continue;
        // Both ends get the same shift: an asset row at (100, 200) is stored as (150, 200) and its
        // line starts at (170, 210).
        const ImVec2 from(entry.source.x + kLineOffsetX, entry.source.y + kLineOffsetY);
        for (const ImVec2& target : entry.targets)
            drawList->AddLine(from, ImVec2(target.x + kLineOffsetX, target.y + kLineOffsetY), colour,
                              kLineThickness);
    }
}

void ConnectionOverlay::ProcessAndClear()
{
    // The key is read before drawing, so letting it go hides the lines at once, even if positions
    // were recorded this frame.
    mVisible = ImGui_BgFX::IsRightAltDown();
    if (mVisible) {
        DrawMap(mVariables, ImGui::GetColorU32(EditorColors::Get(55)));
        DrawMap(mObjects, ImGui::GetColorU32(EditorColors::Get(54)));
        DrawMap(mAssets, ImGui::GetColorU32(EditorColors::Get(56)));
    }
    // Clearing happens with the key up as well, so old positions cannot show when it is next
    // pressed.
    mObjects.clear();
    mVariables.clear();
    mAssets.clear();
}

} // namespace KS

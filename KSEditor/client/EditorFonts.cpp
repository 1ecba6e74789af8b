/*
 * Looks up the installed sans-serif files through FontLocator and loads them into the UI renderer
 * in a fixed order: the named faces, then fallbacks for text those lack, then the icons. A face
 * that is not found is skipped without an error, and its slots are not touched.
 */
#include "client/EditorFonts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FontLocator.h"
#include "ui/ImGui_BgFX.h"

namespace KS {

namespace {

constexpr const char* kFamily = "sans-serif";
// One sample each of Chinese, Japanese and Korean: "一", "あ", "가".
constexpr uint32_t kCJKSamples[] = {0x4E00, 0x3042, 0xAC00};

} // namespace

void EditorFonts::Load(ImGui_BgFX& ui)
{
    using Font = ImGui_BgFX::Font;
    const std::string regular = FontLocator::FindFace(kFamily, "Regular");
    const std::string bold = FontLocator::FindFace(kFamily, "Bold");
    if (!regular.empty()) {
        ui.LoadFontFromFile(Font::Regular, regular.c_str(), kBaseSize, nullptr);
        ui.LoadFontFromFile(Font::Small, regular.c_str(), kSmallSize, nullptr);
        ui.LoadFontFromFile(Font::Large, regular.c_str(), kLargeSize, nullptr);
    }
    if (!bold.empty()) {
        ui.LoadFontFromFile(Font::SmallBold, bold.c_str(), kSmallSize, nullptr);
    }
    std::vector<std::string> fallbacks;
    // One file often covers several scripts. When the same path answers all three samples, the
    // first pass adds it and the other two find it in the list, so it is loaded once.
    for (uint32_t sample : kCJKSamples) {
        const std::string path = FontLocator::FindCovering(kFamily, sample);
        // The UI's own face needs no fallback; each file once.
        if (!path.empty() && path != regular && std::find(fallbacks.begin(), fallbacks.end(), path) == fallbacks.end()) {
            fallbacks.push_back(path);
        }
    }
    for (const std::string& path : fallbacks) {
        ui.LoadFallbackFontFromFile(path.c_str(), ui.GetCJKRelativeScale());
    }
    ui.AddIconsToFonts();
}

} // namespace KS

#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace KS {

// The rows of a long list pane, all one height, so that ImGui's clipper
// draws only those on screen while the rest still count: a row is placed by
// its index in the whole list, and a row off screen can be scrolled to.
// Made where the rows begin, inside the list's window.
class PaneRows {
public:
    explicit PaneRows(size_t count);

    float Height() const { return mHeight; }
    // The cursor to the row's top-left corner.
    void PlaceRow(size_t index) const;
    // The cursor below the last row.
    void PlaceAfter() const;
    // Centres the row when it is not wholly in view.
    void ScrollToCentre(size_t index) const;
    // A new single selection scrolls its row into view, off screen as well;
    // idAt gives a row's object (0 for none). Nothing selected forgets last.
    void Reveal(uint64_t& lastRevealed, const std::function<uint64_t(size_t)>& idAt) const;

    // prefix and the whole 64-bit id, valid until the next call: ids that
    // share their low 32 bits stay two widgets.
    static const char* IdLabel(const char* prefix, uint64_t id);
    static std::unordered_set<uint64_t> SelectedIds();
    // Shift-click: from the target to the nearest selected row above it, or
    // without one to the nearest selected row below it, both ends included,
    // in the order of the whole list, added by one command.
    static void AddRange(const std::vector<uint64_t>& order, uint64_t target);

private:
    size_t mCount;
    float mHeight;
    ImVec2 mTop; // window-local, scroll included
};

} // namespace KS

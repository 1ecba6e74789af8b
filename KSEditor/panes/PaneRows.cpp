/*
 * Does the arithmetic of equal-height list rows and ties such a list to the editor's selection.
 * The constructor fixes the row height and takes the current cursor as the top, and placing and
 * scrolling compute from those two, so it has to run before any row moves the cursor. The static
 * helpers need no instance and work on ids alone.
 */
#include "panes/PaneRows.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "api/SelectionCommands.h"

namespace KS {

namespace {

// The lock button of an objects row is this tall.
constexpr float kMinimumRowHeight = 25.0f;

} // namespace

PaneRows::PaneRows(size_t count)
    : mCount(count), mHeight(std::max(ImGui::GetFrameHeightWithSpacing(), kMinimumRowHeight)),
      mTop(ImGui::GetCursorPos())
{
}

void PaneRows::PlaceRow(size_t index) const
{
    ImGui::SetCursorPos(ImVec2(mTop.x, mTop.y + float(index) * mHeight));
}

void PaneRows::PlaceAfter() const
{
    PlaceRow(mCount);
}

void PaneRows::ScrollToCentre(size_t index) const
{
    const float top = mTop.y + float(index) * mHeight;
    const float scroll = ImGui::GetScrollY();
    const float height = ImGui::GetWindowHeight();
    if (top >= scroll && top + mHeight <= scroll + height) {
        return;
    }
    // With a row top of 1000, a height of 25 and a window of 400, the scroll becomes 812.5; rows
    // near the top would give a negative value and are held at 0.
    ImGui::SetScrollY(std::max(0.0f, top + mHeight * 0.5f - height * 0.5f));
}

void PaneRows::Reveal(uint64_t& lastRevealed, const std::function<uint64_t(size_t)>& idAt) const
{
    const int count = GetSelectedCount();
    if (count == 0) {
        lastRevealed = 0;
        return;
    }
    const uint64_t id = GetSelectedID(0);
    if (count != 1 || id == lastRevealed) {
        return;
    }
    for (size_t i = 0; i < mCount; ++i) {
        if (idAt(i) == id) {
            // Remembered only once a row is found, so a selected object that has no row yet is
            // looked for again on the next call.
            lastRevealed = id;
            ScrollToCentre(i);
            return;
        }
    }
}

const char* PaneRows::IdLabel(const char* prefix, uint64_t id)
{
    // Written by hand: several labels a row on screen, every frame, and
    // snprintf's parsing was a tenth of a steady frame.
    static char buffer[96];
    constexpr size_t kDigits = 20; // of the largest 64-bit number
    // A prefix beyond 75 bytes is cut, which leaves room for 20 digits and the terminator.
    const size_t length = std::min(std::strlen(prefix), sizeof buffer - kDigits - 1);
    std::memcpy(buffer, prefix, length);
    char digits[kDigits];
    size_t count = 0;
    do {
        digits[count++] = char('0' + id % 10);
        id /= 10;
    } while (id != 0);
    for (size_t i = 0; i < count; ++i) {
        buffer[length + i] = digits[count - 1 - i];
    }
    buffer[length + count] = '\0';
    return buffer;
}

std::unordered_set<uint64_t> PaneRows::SelectedIds()
{
    std::unordered_set<uint64_t> ids;
    const int count = GetSelectedCount();
    ids.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        ids.insert(GetSelectedID(i));
    }
    return ids;
}

void PaneRows::AddRange(const std::vector<uint64_t>& order, uint64_t target)
{
    const std::unordered_set<uint64_t> selected = SelectedIds();
    // The value order.size() stands for no row yet. With rows A to E, B selected and D the target,
    // the range is B to D; with A the target it is A to B. A target missing from the order adds
    // nothing.
    size_t previous = order.size();
    bool seen = false;
    for (size_t i = 0; i < order.size(); ++i) {
        const bool isTarget = order[i] == target;
        if (!isTarget && selected.count(order[i]) == 0) {
            continue;
        }
        seen = seen || isTarget;
        if (previous < order.size() && seen) {
            AddSelectedList(order.data() + previous, int(i - previous + 1));
            return;
        }
        previous = i;
    }
}

} // namespace KS

/*
 * Shows a filtered log and a profile table on two tabs. The filter row keeps the tag mask and
 * search text in the pane and passes changes to the log commands, whose counts and positions
 * DrawLog then works with. DrawLog walks a list clipper, and FetchStep keeps one cache for each
 * clipper step, filled again only when something it recorded has moved. The list's scroll state is
 * carried from frame to frame so that a change in length can be met before the list is drawn. The
 * profile table is rebuilt from the stored samples on each draw.
 */
#include "panes/DebugLogPane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <unordered_map>

#include "api/DebugLogCommands.h"
#include "core/DebugTag.h"
#include "shell/EditorColors.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/EditField.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/Toggle.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 512.0f;
constexpr float kFirstUseHeight = 500.0f;
// The highest tag the menu offers and the colour table covers. Raising it needs a new colour entry
// too: an element left out of the initialiser becomes 0, which reads as a colour slot and not as
// -1.
constexpr int kLastTag = 17;
constexpr const char* kCaretDown = "\xEF\x83\x97";
constexpr float kWideRow = 815.0f;
const ImVec2 kButtonSize(100.0f, 25.0f);
const ImVec2 kCopyButtonSize(150.0f, 25.0f);
constexpr double kNanoToMilli = 0.000001;

// Editor colour slots by tag; -1 is the style's text colour.
constexpr int kTagColours[kLastTag + 1] = {-1, 42, 33, 34, 35, 36, 37, 38, 39, 40, 41, -1, -1, -1, -1, -1, 32, 43};

} // namespace

// Pushes exactly one colour whatever the tag, so the caller can pop one without checking. Tag 1
// takes slot 42, while tag 11 and an out-of-range tag such as 99 both fall back to the text
// colour.
void DebugLogPane::PushFontColorForTag(int tag)
{
    const int slot = tag >= 0 && tag <= kLastTag ? kTagColours[tag] : -1;
    ImGui::PushStyleColor(ImGuiCol_Text, slot >= 0 ? EditorColors::Get(slot) : ImGui::GetStyle().Colors[ImGuiCol_Text]);
}

size_t DebugLogPane::DrawnLength(const std::string& line)
{
    if (line.size() <= kMaxDrawnBytes) {
        return line.size();
    }
    // length is the index of the first byte left out, and it is a valid index because the line is
    // longer. If a three-byte character starts at 4094, bytes 4096 and 4095 are continuations, so
    // length falls to 4094 and the character is dropped whole.
    size_t length = kMaxDrawnBytes;
    // Back over continuation bytes to the start of the character that the cut would split.
    while (length > 0 && (static_cast<unsigned char>(line[length]) & 0xC0) == 0x80) {
        --length;
    }
    return length;
}

void DebugLogPane::BeginPane(const EditorUIFrameParameters&)
{
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

void DebugLogPane::UpdatePane(EditorUIFrameParameters&)
{
    // Cleared before any return, so DrawnPositions is empty, not stale, while the Profile tab is
    // shown.
    mDrawn.clear();
    if (!ImGui::BeginTabBar("DebugTabBar")) {
        return;
    }
    if (ImGui::BeginTabItem("Log")) {
        // The button sits in the filter row, but the lines are known only to DrawLog, so the click
        // is handed on within the same frame.
        bool copy = false;
        DrawFilterRow(&copy);
        ImGui::Separator();
        DrawLog(copy);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Profile")) {
        DrawProfile();
        ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
}

void DebugLogPane::DrawFilterRow(bool* copy)
{
    ImGui::Text("Filter %s", kCaretDown);
    // The rectangle and the click test below both refer to the last item drawn, so no other item
    // may come between them and the text.
    mFilterRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        ImGui::OpenPopup("##flagsMenu");
    }
    if (ImGui::BeginPopup("##flagsMenu")) {
        for (int tag = 1; tag <= kLastTag; ++tag) {
            const uint64_t bit = GetDebugTagBit(uint16_t(tag));
            if (ImGui::MenuItem(GetDebugTagName(uint16_t(tag)), nullptr, (mMask & bit) != 0)) {
                mMask ^= bit;
            }
            SetDebugLogFilter(mMask);
        }
        ImGui::EndPopup();
    }
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x + 10.0f);
    if (ImGui::Button("Select All", kButtonSize)) {
        // kAllTags sets the low 56 bits, more than the 17 tags of the menu, so bits without a menu
        // row are set as well.
        mMask = kAllTags;
        SetDebugLogFilter(mMask);
    }
    ImGui::SameLine();
    if (ImGui::Button("Select None", kButtonSize)) {
        mMask = 0;
        SetDebugLogFilter(mMask);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("Break on error");
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.25f);
    // Read from the engine on each draw and not kept in the pane, so a change made elsewhere shows
    // here.
    bool breakOnError = GetDebugBreakOnError();
    if (ImGui::Toggle("##break", &breakOnError, MakeToggleStyle(!EditorColors::IsDarkMode()))) {
        SetDebugBreakOnError(breakOnError);
    }
    // The cursor has already moved to the next line, so this measures the whole row. From 815 up
    // the search joins the first line; below that it stays on a second one.
    if (ImGui::GetContentRegionAvail().x >= kWideRow) {
        ImGui::SameLine();
    }
    ImGui::TextUnformatted("Search:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    if (EditField::TextInput("##filterlayerstext", EditField::kImmediate, mSearch)) {
        SetDebugFilterText(mSearch.c_str());
    }
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.3f);
    if (SimpleWidgets::RemoveButton("X##quickfilter", false)) {
        // Both copies are cleared together: mSearch is what the field shows and what the caches
        // compare, the command holds the text for the log.
        mSearch.clear();
        SetDebugFilterText("");
    }
    ImGui::SameLine();
    *copy = ImGui::Button("Copy to clipboard", kCopyButtonSize);
}

// Brings the cache of one clipper step to the lines first up to, but not including, end. Step
// numbers restart at 0 each frame, so a step is compared with what the same step held last time.
void DebugLogPane::FetchStep(size_t step, int first, int end)
{
    if (mCaches.size() <= step) {
        mCaches.resize(step + 1);
    }
    DebugCache& cache = mCaches[step];
    const int count = GetDebugLogCount();
    const int totalCount = GetDebugLogTotalCount();
    // All six values must match. Scrolling by one line moves first and end, which is enough to
    // fetch the step again.
    if (cache.first == first && cache.end == end && cache.mask == mMask && cache.search == mSearch &&
        cache.count == count && cache.totalCount == totalCount) {
        return;
    }
    cache.first = first;
    cache.end = end;
    cache.mask = mMask;
    cache.search = mSearch;
    cache.count = count;
    cache.totalCount = totalCount;
    cache.texts.resize(size_t(end - first));
    cache.tags.resize(size_t(end - first));
    DebugPreloadRange(int(step), first, end);
    for (int i = first; i < end; ++i) {
        const char* text = GetDebugLog(i);
        // A null line still fills its slot with an empty text, so the lines after it keep their
        // positions.
        cache.texts[size_t(i - first)] = text != nullptr ? text : "";
        cache.tags[size_t(i - first)] = GetDebugTag(i);
    }
    ++mFetches;
}

void DebugLogPane::DrawLog(bool copy)
{
    const int count = GetDebugLogCount();
    if (count <= 0) {
        // -1 records that no list was drawn, so the next one is not scrolled by old measurements.
        // Returning here also leaves the clipboard untouched when copy is set.
        mListCount = -1;
        return;
    }
    // Pushed before the line height is measured, so the scroll is worked out in the font the list
    // uses.
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    if (count != mListCount && mListCount >= 0) {
        // A new filter or new lines: the scroll is placed for the new length now, not a frame late over nothing.
        const float lineHeight = ImGui::GetTextLineHeight();
        // With a line height of 16 and an old maximum of 1000, going from 100 lines to 50 gives
        // 1000 - 800 = 200, so a scroll of 700 is pulled back to 200. Going to 10 lines would give
        // -440, held at 0.
        const float scrollMax = ImMax(0.0f, mListScrollMax + float(count - mListCount) * lineHeight);
        // A negative x tells ImGui to leave the horizontal scroll as it is.
        ImGui::SetNextWindowScroll(ImVec2(-1.0f, mListAtBottom ? scrollMax : ImMin(mListScroll, scrollMax)));
    }
    ImGui::BeginChild("scrolling", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
    // Without spacing, each line added moves the content's end by exactly one line height, which
    // the scroll sum above relies on.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    std::string clipboard;
    ImGuiListClipper clipper;
    clipper.Begin(count);
    for (size_t step = 0; clipper.Step(); ++step) {
        FetchStep(step, clipper.DisplayStart, clipper.DisplayEnd);
        const DebugCache& cache = mCaches[step];
        for (size_t line = 0; line < cache.texts.size(); ++line) {
            const std::string& text = cache.texts[line];
            PushFontColorForTag(cache.tags[line]);
            ImGui::TextUnformatted(text.data(), text.data() + DrawnLength(text));
            ImGui::PopStyleColor();
            // The clipper may submit lines that are out of view, such as the one it measures. They
            // are neither recorded nor copied.
            if (!ImGui::IsItemVisible()) {
                continue;
            }
            mDrawn.push_back(cache.first + int(line));
            if (copy) {
                clipboard.append(text).push_back('\n');
            }
        }
    }
    ImGui::PopStyleVar();
    // At the end, the list follows new lines; scrolling up stops that. A list that fits has scroll
    // and maximum both 0 and counts as being at the end.
    mListAtBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
    if (mListAtBottom) {
        ImGui::SetScrollHereY(1.0f);
    }
    // Stored before EndChild, because the scroll functions speak of the current window, which
    // afterwards is the pane.
    mListCount = count;
    mListScroll = ImGui::GetScrollY();
    mListScrollMax = ImGui::GetScrollMaxY();
    if (copy) {
        // The lines whole: what was drawn of a long one is only its start.
        ImGui::SetClipboardText(clipboard.c_str());
    }
    ImGui::EndChild();
    ImGui::PopFont();
}

std::vector<DebugLogPane::AveragedSample> DebugLogPane::AverageSamples(uint64_t* grandTotal)
{
    std::vector<AveragedSample> rows;
    std::unordered_map<const char*, size_t> rowOf;
    // Per frame: each row's time in it, and which rows it touched.
    std::vector<uint64_t> frameTime;
    // frameTime runs parallel to rows and is all zero between frames. touched lists the entries to
    // reset, so closing a frame costs only the rows that ran in it.
    std::vector<size_t> touched;
    *grandTotal = 0;
    const int frames = GetProfileSampleFrameCount();
    for (int frame = 0; frame < frames; ++frame) {
        ProfileSample* samples = nullptr;
        int count = 0;
        GetProfileSamples(frame, &samples, &count);
        if (samples == nullptr || count <= 0) {
            continue;
        }
        uint64_t topLevel = 0;
        touched.clear();
        for (int i = 0; i < count; ++i) {
            const ProfileSample& sample = samples[i];
            // A sample that does not end after it starts counts as no time, since a negative
            // difference would turn into a huge unsigned one. It still adds to the row's count.
            const uint64_t duration = sample.end > sample.start ? uint64_t(sample.end - sample.start) : 0;
            // emplace leaves a known name alone, so found->second is the right row either way. For
            // a new name, rows.size() is the index the push below is about to fill.
            const auto [found, added] = rowOf.emplace(sample.name, rows.size());
            if (added) {
                rows.push_back({sample.name, 0, 0, {}});
                frameTime.push_back(0);
            }
            const size_t row = found->second;
            rows[row].totalTime += duration;
            ++rows[row].count;
            // A time of 0 does not prove the row is new to this frame, because zero-length samples
            // leave it at 0. The search then prevents a second entry, which would give the row two
            // shares for one frame.
            if (frameTime[row] == 0 && std::find(touched.begin(), touched.end(), row) == touched.end()) {
                touched.push_back(row);
            }
            frameTime[row] += duration;
            // Only samples without a parent enter the totals; adding nested ones would count their
            // time twice.
            if (sample.parent == 0) {
                topLevel += duration;
                *grandTotal += duration;
            }
        }
        for (const size_t row : touched) {
            // A row with 3 ms in a frame of 12 ms top-level time gets a share of 0.25.
            rows[row].frameShares.push_back(topLevel > 0 ? float(double(frameTime[row]) / double(topLevel)) : 0.0f);
            frameTime[row] = 0;
        }
    }
    std::sort(rows.begin(), rows.end(), AveragedSampleCompare);
    return rows;
}

void DebugLogPane::DrawProfile()
{
    uint64_t grandTotal = 0;
    const std::vector<AveragedSample> rows = AverageSamples(&grandTotal);
    const int frames = GetProfileSampleFrameCount();
    // No frame, or no time in them: zeros, never a division by zero.
    const double perFrame = frames > 0 ? 1.0 / double(frames) : 0.0;
    // Two frames with 32,000,000 ns between them show 32,000,000 * 0.5 * 0.000001 = 16 ms.
    ImGui::Text("Sample Period per Frame: %.3f ms", double(grandTotal) * perFrame * kNanoToMilli);
    constexpr ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders |
                                      ImGuiTableFlags_SizingFixedFit;
    if (!ImGui::BeginTable("##_profile_table", 7, flags)) {
        return;
    }
    for (const char* column :
         {"Name", "Average MS", "Average MS / frame", "Count / frame", "Total MS", "Total %", "Plot"}) {
        ImGui::TableSetupColumn(column);
    }
    ImGui::TableHeadersRow();
    for (const AveragedSample& row : rows) {
        // A row of 6,000,000 ns over 12 samples and 3 frames shows 0.5 ms on average, 2 ms per
        // frame and a count of 4 per frame.
        const double totalMs = double(row.totalTime) * kNanoToMilli;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(row.name != nullptr ? row.name : "");
        ImGui::TableNextColumn();
        ImGui::Text("%.3f", row.count > 0 ? totalMs / double(row.count) : 0.0);
        ImGui::TableNextColumn();
        ImGui::Text("%.3f", totalMs * perFrame);
        ImGui::TableNextColumn();
        ImGui::Text("%.2f", double(row.count) * perFrame);
        ImGui::TableNextColumn();
        ImGui::Text("%.3f", totalMs);
        ImGui::TableNextColumn();
        // Nested samples count in their own row but not in grandTotal, so the column can add up to
        // more than 100.
        ImGui::Text("%.2f%%", grandTotal > 0 ? double(row.totalTime) / double(grandTotal) * 100.0 : 0.0);
        ImGui::TableNextColumn();
        // The scale is fixed at 0 to 1, so the plots of different rows can be compared by height.
        ImGui::PlotLines("##frame_times", row.frameShares.data(), int(row.frameShares.size()), 0, nullptr, 0.0f,
                         1.0f);
    }
    ImGui::EndTable();
}

} // namespace KS

/*
 * Shows the catalogue of all actions as draggable rows, grouped under category headers, with a bar
 * of category names that scrolls to a group. UpdatePane draws the bar, brings the sorted entries
 * up to date, then draws them at a reduced or enlarged font scale set by ScaledFont. The entries
 * hold indices into the catalogue list, which is fetched anew each frame. A dragged row carries
 * the same payload as a row of an action editor, so the editor's drop code handles both.
 */
#include "panes/ActionPalettePane.h"

#include <algorithm>
#include <cstring>

#include "api/ActionCommands.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorLayout.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/DragPayloads.h"
#include "widgets/SimpleWidgets.h"

namespace KS {

namespace {

constexpr int kBarColumns = 3;
// The bar's cells in table order; a cell's category is its position plus 1.
constexpr const char* kBarCells[] = {"ANIMATION",   "SOUND",   "VISUAL", "INTERACTION", "CONTROL",
                                     "SENSING",     "LOGIC",   "PLATFORM"};
// Puts the header a hundredth of the view's height below the top when the bar jumps to it.
constexpr float kHeaderScrollRatio = 0.01f;
constexpr uint64_t kNoOwner = ~uint64_t(0);
constexpr ImGuiDragDropFlags kDragFlags = ImGuiDragDropFlags_SourceNoPreviewTooltip |
                                          ImGuiDragDropFlags_SourceNoDisableHover |
                                          ImGuiDragDropFlags_SourceNoHoldToOpenOthers |
                                          ImGuiDragDropFlags_SourceAllowNullID;

// The list's font scale, restored however the frame's update ends. ImGui
// reads the scale only when a font is set: each change sets the current font
// again, or the windows drawn after the palette would keep its scale.
class ScaledFont {
public:
    explicit ScaledFont(float scale) : mSaved(ImGui::GetIO().FontGlobalScale)
    {
        // Multiplies the scale already in use instead of replacing it, so a global scale of 1.5
        // still counts inside the list.
        ImGui::GetIO().FontGlobalScale = mSaved * scale;
        ImGui::SetCurrentFont(ImGui::GetFont());
    }
    ~ScaledFont()
    {
        ImGui::GetIO().FontGlobalScale = mSaved;
        ImGui::SetCurrentFont(ImGui::GetFont());
    }
    ScaledFont(const ScaledFont&) = delete;
    ScaledFont& operator=(const ScaledFont&) = delete;

private:
    float mSaved;
};

} // namespace

ActionPalettePane::ActionPalettePane(const char* title, uint32_t identifier) : ActionPaneBase(title, identifier, false)
{
    // Asks for every row's arrow to be closed when the catalogue is first drawn; EndPane keeps the
    // request alive until then.
    mSetAllArrows = true;
    mAllArrowsOpen = false;
}

void ActionPalettePane::BeginPane(const EditorUIFrameParameters&)
{
    Dock::SetNextWindowDockID(EditorLayout::DockSpaceId(), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiCond_FirstUseEver);
    BeginWindow(true, ImGuiWindowFlags_None);
}

// Returns the clicked category, or 0 when none was clicked. "VISUAL" is cell 2 and returns 3.
int ActionPalettePane::DrawCategoryBar()
{
    int clicked = 0;
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginTable("ActionPalette_CatTable", kBarColumns)) {
        const int cells = int(std::size(kBarCells));
        // One cell more than there are names: the ninth completes the third row and stays empty.
        for (int cell = 0; cell < cells + 1; ++cell) {
            if (cell % kBarColumns == 0)
                ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(cell % kBarColumns);
            if (cell < cells && SimpleWidgets::Selectable(kBarCells[cell], kInputTextPlain, false))
                clicked = cell + 1;
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Separator();
    return clicked;
}

// Sorts once and keeps the result until the catalogue's id changes. With a null list the entries
// stay empty, so the next frame tries again.
void ActionPalettePane::RebuildEntries(uint64_t catalogueID, const ActionList* list)
{
    if (catalogueID != mCatalogueSequenceID) {
        mEntries.clear();
        mCatalogueSequenceID = catalogueID;
    }
    if (!mEntries.empty() || list == nullptr)
        return;
    for (int32_t i = 0; i < list->count; ++i) {
        const ActionInfo* info = list->infos[i];
        const StructDescription* description = info != nullptr ? info->description : nullptr;
        // A missing name becomes an empty string, because the sort passes it to strcmp.
        const char* name = description != nullptr && description->name != nullptr ? description->name : "";
        mEntries.push_back({i, info != nullptr ? int32_t(info->category) : 0, name});
    }
    std::sort(mEntries.begin(), mEntries.end(), [](const ActionCategoryMap& a, const ActionCategoryMap& b) {
        if (a.category != b.category)
            return a.category < b.category;
        return std::strcmp(a.name, b.name) < 0;
    });
}

void ActionPalettePane::DrawEntries(const ActionList& list, int jumpTo)
{
    const float padding = ImGui::GetStyle().FramePadding.y;
    mEntriesDrawn = true;
    // Sorting keeps each category's entries together, so a header is due whenever the category
    // changes. Starting from 0 leaves entries of category 0 without one.
    int previous = 0;
    for (const ActionCategoryMap& entry : mEntries) {
        if (entry.category != previous) {
            ImGui::NewLine();
            const char* name = GetCategoryName(entry.category);
            g_ImGUIContext.PushFont(ImGui_BgFX::Font::Large);
            SimpleWidgets::SectionHeader(name != nullptr ? name : "", false);
            ImGui::PopFont();
            // Scrolls to the current cursor position, so it has to come right after the header is
            // drawn.
            if (entry.category == jumpTo)
                ImGui::SetScrollHereY(kHeaderScrollRatio);
            previous = entry.category;
        }
        ImGui::BeginGroup();
        // The entries were built on an earlier frame perhaps, so their indices are checked against
        // today's list. The group is closed before skipping, to keep Begin and End paired.
        if (entry.index < 0 || entry.index >= list.count) {
            ImGui::EndGroup();
            continue;
        }
        const ActionInfo* info = list.infos[entry.index];
        const ImVec4 colour = EditorColors::Get(EditorColors::ActionCategoryToActionColor(entry.category));
        ImVec2 bottom;
        // The result is ignored: edits made to a catalogue row are not written back from here.
        RenderAction(info, list.fields[entry.index], kNoOwner, mCatalogueSequenceID, entry.index, colour, bottom);
        ImGui::Dummy(ImVec2(0.0f, padding));
        ImGui::EndGroup();
        mDrawnRows.push_back({mCatalogueSequenceID, entry.index, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())});
        if (ImGui::BeginDragDropSource(kDragFlags)) {
            DragPayloads::Publish(DragPayloads::kActionRow,
                                  DragPayloads::ActionRow{0, mCatalogueSequenceID, entry.index}.Encode());
            ImGui::EndDragDropSource();
        }
    }
}

void ActionPalettePane::EndPane(const EditorUIFrameParameters& parameters)
{
    ActionPaneBase::EndPane(parameters);
    // Runs after the base class has ended the pane and sets the closing request again, so that it
    // still stands on the frame where the entries first appear.
    if (!mEntriesDrawn) {
        mSetAllArrows = true;
        mAllArrowsOpen = false;
    }
}

void ActionPalettePane::UpdatePane(EditorUIFrameParameters&)
{
    mDrawnRows.clear();
    const int jumpTo = DrawCategoryBar();
    const uint64_t catalogueID = GetAllActionsSequenceID();
    const ActionList* list = GetAllActions();
    RebuildEntries(catalogueID, list);
    // Created after the bar, which therefore keeps the normal size; the destructor restores the
    // scale on the early return too.
    ScaledFont scaled(kListFontScale);
    if (list == nullptr || mEntries.empty())
        return;
    if (SimpleWidgets::BeginFullBleedChild("ActionPalette_Child"))
        DrawEntries(*list, jumpTo);
    SimpleWidgets::EndFullBleedChild();
}

} // namespace KS

/*
 * Shows the variables of five sources as sections of folder rows, with a table of clocks below
 * them. A frame first rebuilds the sections' trees and rows if the listing, selection, filter or
 * open folders have moved, then draws the sections in the same fixed order. mSource names the
 * section being worked on, so it is set before rows are flattened or drawn. Edits made in the
 * cells go straight to the variable commands.
 */
#include "panes/VariablesPane.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "api/ClockCommands.h"
#include "api/PlayerCommands.h"
#include "api/SelectionCommands.h"
#include "shell/ConnectionOverlay.h"
#include "shell/EditorUI.h"
#include "widgets/DragPayloads.h"
#include "widgets/FieldId.h"
#include "widgets/FileBrowserText.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 512.0f;
constexpr int kSystemSource = 2;
// The display order, top to bottom, and also the section indices that get built; 4 has no section.
constexpr int kSectionOrder[] = {3, 0, 1, 2, 5};

// Null when there is no editor UI, so callers check before registering anything.
ConnectionOverlay* Overlay()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    return editor != nullptr ? &editor->GetConnectionOverlay() : nullptr;
}

} // namespace

const char* VariablesPane::SectionTitle(int source)
{
    switch (source) {
    case 0:
        return "Scene Variables";
    case 1:
        return "Project Variables";
    case 2:
        return "System Variables";
    case 3:
        return "Object Variables";
    case 5:
        return "Network Variables";
    default:
        return "Invalid_Source";
    }
}

void VariablesPane::BeginPane(const EditorUIFrameParameters&)
{
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

void VariablesPane::UpdatePane(EditorUIFrameParameters&)
{
    BeginSections();
    // Read once per frame, so the add fields, the value cells and the clocks agree on whether the
    // game is running.
    mPlaying = IsPlayerRunning();
    SimpleWidgets::QuickFilter("##filterlayerstext", mFilter, "Quick Filter", true);
    // The rows stand while nothing they come from moves: a steady frame lists nothing.
    const ListKey key{GetVariableListRevision(), GetSelectionRevision(), mFilter, mOpenVersion};
    if (mRowsStale || !(key == mBuiltKey)) {
        // Only a single selected object gives its id; with none or several selected, the all-ones
        // value is passed instead.
        const uint64_t object = GetSelectedCount() == 1 ? GetSelectedID(0) : ~uint64_t(0);
        const ::VariableNames names = GetVariableNamesAndEmptyFolders(object, false);
        for (const int source : kSectionOrder) {
            // FlattenTree takes no source, so the section is chosen through mSource before it
            // runs.
            mSource = source;
            BuildTree(source, names);
            FlattenTree();
        }
        // One listing serves all five sections, so it is released only after the last tree is
        // built.
        ReleaseVariableNames(names);
        // Stores the key taken before the rebuild and drawing; a folder opened while rows draw
        // moves mOpenVersion, so the next frame's comparison fails and rebuilds.
        mBuiltKey = key;
        mRowsStale = false;
    }
    if (SimpleWidgets::BeginFullBleedChild("Variables")) {
        for (const int source : kSectionOrder) {
            DisplaySourceVariables(source);
            ImGui::Spacing();
        }
    }
    DrawClocks();
    SimpleWidgets::EndFullBleedChild();
}

void VariablesPane::DrawClocks()
{
    ImGui::Spacing();
    SimpleWidgets::SectionHeader("Clocks", false);
    // ImGui wants EndTable only after a BeginTable that returned true, hence the early return.
    if (!ImGui::BeginTable("clocks_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
        return;
    }
    ImGui::TableSetupColumn("Clock");
    ImGui::TableSetupColumn("Time");
    ImGui::TableHeadersRow();
    const int count = GetClockCount();
    for (int i = 0; i < count; ++i) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::TextUnformatted(GetClockName(i));
        ImGui::TableSetColumnIndex(1);
        // Clocks read 0 while the player is stopped.
        ImGui::Text("%g", mPlaying ? double(GetClockTime(i)) : 0.0);
    }
    ImGui::EndTable();
}

// ---------------------------------------------------------------------------
// The section's tree

void VariablesPane::BuildTree(int source, const ::VariableNames& names)
{
    ClearSection(source);
    // Declared outside the loop so that it carries over from one AddName call to the next.
    std::string lastFolder;
    for (int32_t i = 0; i < names.count; ++i) {
        const ::VariableRecord& record = names.records[i];
        if (record.sourceTag != source || record.name == nullptr || record.name[0] == '\0') {
            continue;
        }
        // The filter is tested against the whole record name, before it is split into folder and
        // node.
        if (mFilter.empty() || FileBrowserText::StringContains(record.name, mFilter)) {
            AddName(source, record.id, record.name, lastFolder);
        }
    }
    mSections[size_t(source)].tree.ClearChanged();
}

// ---------------------------------------------------------------------------
// Drawing

void VariablesPane::DisplaySourceVariables(int source)
{
    mSource = source;
    // The sections use the same table label, so the source number keeps their ImGui ids apart.
    ImGui::PushID(source);
    SimpleWidgets::SectionHeader(SectionTitle(source), false);
    std::string name;
    // The order matters: the table is drawn for every section, and the add field only if the table
    // was, and neither for system variables nor during play.
    if (DrawSectionTable("variables_table", "Value") && source != kSystemSource && !mPlaying &&
        DrawAddField(source, "Add new variable", name)) {
        CreateNewVariable(name.c_str(), source);
    }
    ImGui::PopID();
}

bool VariablesPane::IsEditable() const
{
    return mSource != kSystemSource;
}

// Registers every variable below a folder, at any depth, without recursion: subfolders wait in a
// list while the names beside them are registered. With variable x and subfolder b inside a, x is
// registered first, then b is taken from the list and its variables follow.
void VariablesPane::RegisterFolderVariables(const std::string& folder)
{
    ConnectionOverlay* overlay = Overlay();
    if (overlay == nullptr) {
        return;
    }
    const Section& section = Current();
    const FolderPathHierarchy& tree = section.tree;
    std::vector<std::string> pending{folder};
    std::string full;
    while (!pending.empty()) {
        // Moved out rather than referenced, because the push_back below may reallocate the list.
        const std::string path = std::move(pending.back());
        pending.pop_back();
        const int count = tree.GetChildCount(path.c_str());
        for (int i = 0; i < count; ++i) {
            tree.ComputeChildFullPath(path.c_str(), i, full);
            if (IsFolder(full)) {
                if (!IsEmptyFolder(full)) {
                    pending.push_back(full);
                }
                continue;
            }
            // A variable's path has a child of its own whose data is the index into the section's
            // records; an index out of range registers nothing.
            const int data = tree.GetChildData(full.c_str(), 0);
            if (data >= 0 && size_t(data) < section.records.size()) {
                overlay->RegisterVariableSource(section.records[size_t(data)].id);
            }
        }
    }
}

void VariablesPane::DrawFolderCells(const Row& row)
{
    ConnectionOverlay* overlay = Overlay();
    if (overlay != nullptr && overlay->IsVisible() && !(row.open && row.empty)) {
        RegisterFolderVariables(row.fullPath);
    }
    FolderTreePane::DrawFolderCells(row);
}

void VariablesPane::DrawItemCells(const Row& row)
{
    // Item rows must carry a valid index into the current section's records, as it is not checked
    // here.
    const Entry& record = Current().records[size_t(row.data)];
    if (ConnectionOverlay* overlay = Overlay()) {
        overlay->RegisterVariableSource(record.id);
    }
    const std::string& fullName = record.name;
    std::string name = DragDrop::GetNodeName(fullName);
    ImRect nameRect;
    if (mSource == kSystemSource) {
        ImGui::TextUnformatted(name.c_str());
        nameRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    } else {
        SetCandidate(record.id, std::string(), false);
        // Passing the name and a null value edits the name; the value cell below does the reverse.
        // Bit 0 of the state lets the edit be applied, and 0x100 keeps the row from being a drag
        // source.
        const uint16_t state = Renameable(FieldId("##_varname_%d", row.number), &name, nullptr);
        nameRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if ((state & 1) != 0 && FileBrowserText::isPathValid(name.c_str())) {
            // The cell edits only the last part of the name, so the folder is joined back on and a
            // rename leaves the variable where it was.
            SetVariableName(record.id, mSource, Join(FolderOf(fullName), name).c_str());
        }
        if ((state & 0x100) == 0) {
            DragFrom(row, record.id);
        }
    }
    ImGui::TableSetColumnIndex(1);
    double value = GetVariableValue(record.id, mSource);
    // Leaves 20 pixels at the right for the remove button.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 20.0f);
    ImRect valueRect;
    // System values can be edited only during play, other values at any time.
    if (mSource != kSystemSource || mPlaying) {
        SetCandidate(record.id, std::string(), true);
        const uint16_t state = Renameable(FieldId("##_varvalue_%d", row.number), nullptr, &value);
        valueRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if ((state & 0x100) == 0) {
            DragFrom(row, record.id);
        }
        // A number too large for a double reads as infinite: not a value a game can hold.
        if ((state & 1) != 0 && std::isfinite(value)) {
            SetVariableValue(record.id, mSource, value);
        }
    } else {
        ImGui::Text("%g", value);
        valueRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    ImRect remove;
    if (mSource != kSystemSource) {
        ImGui::SameLine();
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.5f);
        char id[32];
        // The id in hexadecimal keeps the buttons distinct: 255 gives X_ff. The longest, 2
        // characters, 16 digits and the terminator, takes 19 of the 32 bytes.
        std::snprintf(id, sizeof id, "X_%" PRIx64, record.id);
        if (SimpleWidgets::RemoveButton(id, false)) {
            RemoveItemRow(row);
        }
        remove = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    // System rows have no remove button, so their remove rectangle stays as constructed.
    mDrawnRows.push_back({record.id, row.fullPath, mSource, nameRect, valueRect, remove, ImRect(), false, ImRect()});
}

// Ids and texts are parallel arrays and each length is taken from the ids, so every id needs its
// text at the same index. An empty new order sends nothing.
void VariablesPane::SendReorder(const Reorder& reorder)
{
    if (reorder.newIds.empty()) {
        return;
    }
    ReorderVariableDatabase(mSource, reorder.oldIds.data(), reorder.oldTexts.data(), int(reorder.oldIds.size()),
                            reorder.newIds.data(), reorder.newTexts.data(), int(reorder.newIds.size()));
}

} // namespace KS

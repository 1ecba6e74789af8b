#include "panes/VariablesPane.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "api/ClockCommands.h"
#include "api/PlayerCommands.h"
#include "api/SelectionCommands.h"
#include "panes/FolderRowWalk.h"
#include "shell/ConnectionOverlay.h"
#include "shell/EditorUI.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/FileBrowserText.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 512.0f;
constexpr int kSystemSource = 2;
constexpr int kSectionOrder[] = {3, 0, 1, 2, 5};
constexpr float kIndent = 10.0f;
constexpr const char* kOpenFolderGlyph = "     \xEF\x81\xBC";
// U+F07B: the icon font has no glyph at U+E185.
constexpr const char* kClosedFolderGlyph = "     \xEF\x81\xBB";
constexpr uint64_t kFolderRow = ~uint64_t(0);

ConnectionOverlay* Overlay()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    return editor != nullptr ? &editor->GetConnectionOverlay() : nullptr;
}

// "a/b" of "a/b/x"; "" of "x".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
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
    mPendingRename = false;
    mDrawnRows.clear();
    mAddFieldRects.fill(ImRect());
    mPlaying = IsPlayerRunning();
    SimpleWidgets::QuickFilter("##filterlayerstext", mFilter, "Quick Filter", true);
    // The rows stand while nothing they come from moves: a steady frame lists nothing.
    const ListKey key{GetVariableListRevision(), GetSelectionRevision(), mFilter, mOpenVersion};
    if (mRowsStale || !(key == mBuiltKey)) {
        const uint64_t object = GetSelectedCount() == 1 ? GetSelectedID(0) : ~uint64_t(0);
        const ::VariableNames names = GetVariableNamesAndEmptyFolders(object, false);
        for (const int source : kSectionOrder) {
            mSource = source;
            BuildTree(source, names);
            FlattenTree();
        }
        ReleaseVariableNames(names);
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
        ImGui::Text("%g", mPlaying ? double(GetClockTime(i)) : 0.0);
    }
    ImGui::EndTable();
}

// ---------------------------------------------------------------------------
// The section's tree

bool VariablesPane::IsFolder(const std::string& path) const
{
    return Current().tree.IsChildAFolder(path.c_str(), 0);
}

bool VariablesPane::IsEmptyFolder(const std::string& path) const
{
    const FolderPathHierarchy& tree = Current().tree;
    return tree.GetChildCount(path.c_str()) == 1 && tree.FindNode((path + "/" + kPlaceholder).c_str()) != nullptr;
}

std::string VariablesPane::FolderKey(const std::string& path) const
{
    return path + "_" + std::to_string(mSource);
}

void VariablesPane::BuildTree(int source, const ::VariableNames& names)
{
    Section& section = mSections[size_t(source)];
    FolderPathHierarchy empty;
    section.tree.Swap(empty);
    section.records.clear();
    FolderPathHierarchy& tree = section.tree;
    std::string lastFolder;
    for (int32_t i = 0; i < names.count; ++i) {
        const ::VariableRecord& record = names.records[i];
        if (record.sourceTag != source || record.name == nullptr || record.name[0] == '\0') {
            continue;
        }
        if (!mFilter.empty() && !FileBrowserText::StringContains(record.name, mFilter)) {
            continue;
        }
        if (record.id == 0) {
            tree.Add((std::string(record.name) + "/" + kPlaceholder).c_str(), -1);
            continue;
        }
        tree.Add(record.name, int(section.records.size()));
        section.records.push_back({record.id, record.name});
        // Every folder on the way keeps a placeholder, so that moving its last variable out leaves it;
        // the variable before it in the same folder has placed them already.
        std::string folder = FolderOf(record.name);
        if (folder == lastFolder) {
            continue;
        }
        lastFolder = folder;
        while (!folder.empty()) {
            tree.Add((folder + "/" + kPlaceholder).c_str(), -1);
            folder = FolderOf(folder);
        }
    }
    tree.ClearChanged();
}

void VariablesPane::FlattenTree()
{
    Section& section = Current();
    const FolderPathHierarchy& tree = section.tree;
    std::vector<Row>& rows = section.rows;
    rows.clear();
    mRowCounter = 1;
    std::string full;
    const auto visit = [&](const std::string& folder, int child, int depth, std::string& descend) {
        ++mRowCounter;
        tree.ComputeChildFullPath(folder.c_str(), child, full);
        Row row;
        row.folder = folder;
        row.fullPath = full;
        row.child = child;
        row.depth = depth;
        row.number = mRowCounter;
        if (IsFolder(full)) {
            row.empty = IsEmptyFolder(full);
            const auto open = mOpenFolders.find(FolderKey(full));
            row.open = open != mOpenFolders.end() && open->second;
            if (row.open && !row.empty) {
                ++mRowCounter;
                descend = full;
            }
            rows.push_back(std::move(row));
            return;
        }
        row.data = tree.GetChildData(full.c_str(), 0);
        if (row.data >= 0 && size_t(row.data) < section.records.size()) {
            rows.push_back(std::move(row));
        }
    };
    FolderRowWalk::Walk(tree, visit, [&rows](const FolderEnd& end) {
        if (!rows.empty()) {
            rows.back().ends.push_back(end);
        }
    });
}

// ---------------------------------------------------------------------------
// Drawing

void VariablesPane::DisplaySourceVariables(int source)
{
    mSource = source;
    ImGui::PushID(source);
    SimpleWidgets::SectionHeader(SectionTitle(source), false);
    if (!ImGui::BeginTable("variables_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
        ImGui::PopID();
        return;
    }
    ImVec4 header = ImGui::GetStyle().Colors[ImGuiCol_Header];
    header.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, header);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, header);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
    ImGui::TableHeadersRow();

    mDragDrop.hasTarget = false;
    mDragDrop.delivered = false;
    const std::vector<Row>& rows = Current().rows;
    ImGuiListClipper clipper;
    clipper.Begin(int(rows.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            DrawRow(rows[size_t(i)]);
        }
    }
    ImGui::EndTable();
    ImGui::PopStyleColor(2);
    mDragDrop.RenderHighlight();
    ApplyPendingEdit();
    if (source != kSystemSource && !mPlaying) {
        DrawAddField(source);
    }
    ImGui::PopID();
}

void VariablesPane::DrawAddField(int source)
{
    std::string& name = mAddNames[size_t(source)];
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (EditField::TextInputWithHint(FieldId("##_name_blank_%d", source), "Add new variable", EditField::kOnCommit,
                                     name, ImGuiInputTextFlags_AutoSelectAll) &&
        !name.empty()) {
        CreateNewVariable(name.c_str(), source);
        name.clear();
    }
    mAddFieldRects[size_t(source)] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (!ImGui::IsItemActive()) {
        name.clear();
    }
}

void VariablesPane::DrawRow(const Row& row)
{
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::Dummy(ImVec2(float(row.depth - 1) * kIndent, 2.0f));
    ImGui::SameLine();
    if (row.data < 0) {
        DrawFolderCells(row);
    } else {
        DrawVariableCells(row);
    }
    DrawRowTail(row);
}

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
    const std::string oldName = Current().tree.GetChildFolderName(row.folder.c_str(), row.child);
    std::string name = oldName;
    ImGui::BeginGroup();
    const ImVec2 icon = ImGui::GetCursorScreenPos();
    ImGui::RenderModernArrow(ImGui::GetWindowDrawList(), ImVec2(icon.x, icon.y + 2.0f), IM_COL32_WHITE,
                             row.open ? ImGuiDir_Down : ImGuiDir_Right, 0.6f);
    ImGui::TextUnformatted(row.open ? kOpenFolderGlyph : kClosedFolderGlyph);
    const ImVec2 iconSize = ImGui::GetItemRectSize();
    ImGui::SetCursorScreenPos(icon);
    if (ImGui::InvisibleButton(FieldId("##folderBtn%d", row.number), iconSize)) {
        bool& open = mOpenFolders[FolderKey(row.fullPath)];
        open = !open;
        ++mOpenVersion;
    }
    ImGui::SameLine();
    SetCandidate(0, row.fullPath, false);
    const uint16_t state = Renameable(FieldId("##_folder_%d", row.number), &name, nullptr);
    ImGui::EndGroup();
    const ImRect nameRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if ((state & 0x100) == 0 && mFilter.empty()) {
        mDragDrop.DropSource(row.folder.c_str(), row.child, DragPayloads::kVariableRow, mSource, kFolderRow,
                             row.fullPath.c_str(), row.fullPath.c_str());
    }
    if ((state & 1) != 0 && FileBrowserText::isPathValid(name.c_str())) {
        mPendingRename = true;
        mRenameFrom = Join(row.folder, oldName);
        mRenameTo = Join(row.folder, name);
        mEditing.folderPath = mRenameTo;
    }
    ImRect remove;
    ImGui::TableSetColumnIndex(1);
    if (row.empty && mSource != kSystemSource) {
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        ImGui::SetCursorPos(ImVec2(right - 12.0f - ImGui::GetFontSize(), ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.5f));
        if (SimpleWidgets::RemoveButton(FieldId("removeFolder_%d", row.number), false)) {
            mFolderRemoval = row.fullPath + "/" + kPlaceholder;
        }
        remove = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    mDrawnRows.push_back({0, row.fullPath, mSource, nameRect, ImRect(), remove, ImRect()});
}

void VariablesPane::DrawVariableCells(const Row& row)
{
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
        const uint16_t state = Renameable(FieldId("##_varname_%d", row.number), &name, nullptr);
        nameRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if ((state & 1) != 0 && FileBrowserText::isPathValid(name.c_str())) {
            SetVariableName(record.id, mSource, Join(FolderOf(fullName), name).c_str());
        }
        if ((state & 0x100) == 0 && mFilter.empty()) {
            mDragDrop.DropSource(row.folder.c_str(), row.child, DragPayloads::kVariableRow, mSource, record.id,
                                 row.fullPath.c_str(), row.fullPath.c_str());
        }
    }
    ImGui::TableSetColumnIndex(1);
    double value = GetVariableValue(record.id, mSource);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 20.0f);
    ImRect valueRect;
    if (mSource != kSystemSource || mPlaying) {
        SetCandidate(record.id, std::string(), true);
        const uint16_t state = Renameable(FieldId("##_varvalue_%d", row.number), nullptr, &value);
        valueRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if ((state & 0x100) == 0 && mFilter.empty()) {
            mDragDrop.DropSource(row.folder.c_str(), row.child, DragPayloads::kVariableRow, mSource, record.id,
                                 row.fullPath.c_str(), row.fullPath.c_str());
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
        std::snprintf(id, sizeof id, "X_%" PRIx64, record.id);
        if (SimpleWidgets::RemoveButton(id, false)) {
            mDeletion = {true, row.fullPath, record.id, row.data};
        }
        remove = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    mDrawnRows.push_back({record.id, row.fullPath, mSource, nameRect, valueRect, remove, ImRect()});
}

bool VariablesPane::DragFromThisSection() const
{
    DragDrop::DragDropData dragged;
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    return payload != nullptr && payload->IsDataType(DragPayloads::kVariableRow) &&
           DragDrop::DragDropData::FromPayload(payload, dragged) && dragged.number == mSource;
}

void VariablesPane::DrawRowTail(const Row& row)
{
    ImGuiTable* table = ImGui::GetCurrentTable();
    ImGui::TableEndRow(table);
    const ImRect rect(ImGui::TableGetCellBgRect(table, 0).Min, ImGui::TableGetCellBgRect(table, 1).Max);
    mDrawnRows.back().row = rect;
    const char* type = DragPayloads::kVariableRow;
    const bool targets = mFilter.empty() && DragFromThisSection();
    if (targets) {
        const float x0 = rect.Min.x + float(row.depth) * kIndent + 4.0f;
        const float top = rect.Min.y;
        const float bottom = rect.Max.y;
        if (row.data < 0) {
            mDragDrop.DropTarget(ImVec2(x0, top * 0.8f + bottom * 0.2f), ImVec2(rect.Max.x, top * 0.2f + bottom * 0.8f),
                                 4.0f, 0.5f, row.fullPath.c_str(), 0, type);
        }
        mDragDrop.DropTarget(ImVec2(x0, top - 8.0f), ImVec2(rect.Max.x, top + 8.0f), 1.0f, 1.0f, row.folder.c_str(),
                             row.child, type);
    }
    if (mSource != kSystemSource) {
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const ImRect clip = window->ClipRect;
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        window->ClipRect = rect;
        ImGui::SetCursorScreenPos(rect.Min);
        ImGui::InvisibleButton(FieldId("##selection%d", row.number), ImVec2(rect.GetWidth(), ImMax(rect.GetHeight(), 1.0f)));
        if (mFilter.empty()) {
            const uint64_t id = row.data < 0 ? kFolderRow : Current().records[size_t(row.data)].id;
            mDragDrop.DropSource(row.folder.c_str(), row.child, type, mSource, id, row.fullPath.c_str(),
                                 row.fullPath.c_str());
        }
        if (ImGui::BeginPopupContextItem(FieldId("##NewFolder%d", row.number))) {
            if (ImGui::MenuItem("New folder")) {
                mNewFolder = {true, row.folder, row.child};
            }
            ImGui::EndPopup();
        }
        window->ClipRect = clip;
        ImGui::SetCursorScreenPos(cursor);
    }
    if (targets) {
        for (const FolderEnd& end : row.ends) {
            const float x0 = rect.Min.x + float(end.depth) * kIndent + 4.0f;
            mDragDrop.DropTarget(ImVec2(x0, rect.Max.y - 8.0f), ImVec2(rect.Max.x, rect.Max.y + 8.0f), 1.0f, 1.0f,
                                 end.folder.c_str(), end.childCount, type);
        }
    }
}

// ---------------------------------------------------------------------------
// Edit mode

void VariablesPane::SetCandidate(uint64_t variable, const std::string& folder, bool value)
{
    mCandidate.source = mSource;
    mCandidate.variable = variable;
    mCandidate.folderPath = folder;
    mCandidate.value = value;
}

uint16_t VariablesPane::Renameable(const char* label, std::string* text, double* number)
{
    const ImGuiID id = ImGui::GetID(label);
    if (id == mEditing.id &&
        (mEditing.source != mCandidate.source || mEditing.variable != mCandidate.variable ||
         mEditing.folderPath != mCandidate.folderPath || mEditing.value != mCandidate.value)) {
        // The row now shows something else (a row inserted above, a rename elsewhere): the edit stays with what it was on.
        if (ImGui::GetActiveID() == id) {
            ImGui::ClearActiveID();
        }
        mEditing = Editing();
    }
    if (id == mEditing.id) {
        if (ImGui::GetActiveID() != id) {
            ImGui::SetKeyboardFocusHere();
        }
        bool changed = false;
        if (text != nullptr) {
            changed = EditField::TextInput(label, EditField::kContinuous, *text);
        } else {
            changed = ImGui::InputDouble(label, number, 0.0, 0.0, "%.2f");
        }
        const bool clickedAway =
            (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) &&
            !ImGui::IsItemHovered();
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) || clickedAway) {
            mEditing = Editing();
            ImGui::ClearActiveID();
        }
        return uint16_t(0x100 | (changed ? 1 : 0));
    }
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0.0f, 0.8f));
    ImGui::Dummy(ImVec2(0.8f, 0.0f));
    ImGui::SameLine();
    if (text != nullptr) {
        ImGui::TextUnformatted(text->c_str());
    } else {
        ImGui::Text("%.2f", *number);
    }
    ImGui::Dummy(ImVec2(0.0f, 0.8f));
    ImGui::EndGroup();
    const ImGuiIO& io = ImGui::GetIO();
    const float threshold = io.MouseDragThreshold;
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
        io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < threshold * threshold &&
        ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        mEditing = mCandidate;
        mEditing.id = id;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Pending edits

void VariablesPane::ReorderArrays(const std::vector<int>& data, const std::vector<std::string>& paths,
                                  std::vector<uint64_t>& ids, std::vector<std::string>& names) const
{
    const std::vector<Entry>& records = mSections[size_t(mSource)].records;
    ids.clear();
    names.clear();
    // The database keeps a folder entry only for a folder without variables below it.
    std::unordered_set<std::string> holding;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] >= 0) {
            for (std::string folder = FolderOf(paths[i]); !folder.empty() && holding.insert(folder).second;
                 folder = FolderOf(folder)) {
            }
        }
    }
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] < 0 || size_t(data[i]) >= records.size()) {
            if (holding.count(FolderOf(paths[i])) != 0) {
                continue;
            }
            ids.push_back(0);
            names.push_back(FolderOf(paths[i]));
        } else {
            ids.push_back(records[size_t(data[i])].id);
            names.push_back(paths[i]);
        }
    }
}

void VariablesPane::ApplyPendingEdit()
{
    if (!mDragDrop.delivered && !mPendingRename && !mDeletion.on && !mNewFolder.on && mFolderRemoval.empty()) {
        return;
    }
    // The tree is edited here: it is built again next frame, whatever the command makes of the change.
    mRowsStale = true;
    FolderPathHierarchy& tree = Current().tree;
    std::vector<int> oldData;
    std::vector<std::string> oldPaths;
    tree.CollectAllData(oldData, oldPaths, "");
    tree.ClearChanged();
    if (mPendingRename) {
        mPendingRename = false;
        if (tree.FindNode(mRenameTo.c_str()) == nullptr) {
            tree.Rename(mRenameFrom.c_str(), mRenameTo.c_str());
        }
    } else if (mDeletion.on) {
        mDeletion.on = false;
        tree.Remove(mDeletion.data, mDeletion.path.c_str());
    } else if (mNewFolder.on) {
        mNewFolder.on = false;
        const std::string& parent = mNewFolder.parent;
        std::string candidate = Join(parent, "New folder");
        for (int n = 2; tree.FindNode(candidate.c_str()) != nullptr; ++n) {
            candidate = Join(parent, "New folder " + std::to_string(n));
        }
        tree.Add((candidate + "/" + kPlaceholder).c_str(), -1);
        tree.MoveFolder(candidate.c_str(), parent.c_str(), mNewFolder.position);
    } else if (mDragDrop.delivered) {
        mDragDrop.delivered = false;
        // The payload as delivered, checked against the tree as it is now.
        DragDrop::DragDropData dragged;
        std::string path;
        if (DragDrop::DragDropData::FromPayload(ImGui::GetDragDropPayload(), dragged) && dragged.number == mSource) {

            const std::string& from = dragged.name;
            const std::string& to = mDragDrop.target.name;
            const int position = mDragDrop.target.index;
            tree.ComputeChildFullPath(from.c_str(), dragged.index, path);
            const bool targetExists = to.empty() || IsFolder(to);
            if (!path.empty() && path == dragged.text && targetExists && position >= 0 &&
                position <= tree.GetChildCount(to.c_str())) {
                tree.MoveFolder(path.c_str(), to.c_str(),
                                position - (from == to && position > dragged.index ? 1 : 0));
                if (!from.empty() && tree.FindNode(from.c_str()) == nullptr) {
                    tree.Add((from + "/" + kPlaceholder).c_str(), -1);
                }
            }
        }
    } else {
        tree.Remove(-1, mFolderRemoval.c_str());
        mFolderRemoval.clear();
    }
    if (!tree.IsChanged()) {
        return;
    }
    std::vector<int> newData;
    std::vector<std::string> newPaths;
    tree.CollectAllData(newData, newPaths, "");
    std::vector<uint64_t> oldIds;
    std::vector<std::string> oldNames;
    std::vector<uint64_t> newIds;
    std::vector<std::string> newNames;
    ReorderArrays(oldData, oldPaths, oldIds, oldNames);
    ReorderArrays(newData, newPaths, newIds, newNames);
    if (newIds.empty()) {
        return;
    }
    std::vector<const char*> oldTexts;
    std::vector<const char*> newTexts;
    for (const std::string& name : oldNames) {
        oldTexts.push_back(name.c_str());
    }
    for (const std::string& name : newNames) {
        newTexts.push_back(name.c_str());
    }
    ReorderVariableDatabase(mSource, oldIds.data(), oldTexts.data(), int(oldIds.size()), newIds.data(),
                            newTexts.data(), int(newIds.size()));
}

const VariablesPane::RowRects* VariablesPane::FindRow(int source, uint64_t variable, const char* fullPath) const
{
    for (const RowRects& row : mDrawnRows) {
        if (row.source == source && row.variable == variable && (fullPath == nullptr || row.fullPath == fullPath)) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace KS

#include "panes/ListsPane.h"

#include <unordered_set>

#include "api/ListCommands.h"
#include "api/SelectionCommands.h"
#include "panes/ListEditorPane.h"
#include "platform/FolderDescription.h"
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
constexpr int kObjectSource = 3;
constexpr uint64_t kNoObject = ~uint64_t(0);
constexpr float kIndent = 10.0f;
constexpr const char* kOpenFolderGlyph = "     \xEF\x81\xBC";
// U+F07B: the icon font has no glyph at U+E185.
constexpr const char* kClosedFolderGlyph = "     \xEF\x81\xBB";
constexpr const char* kLinkGlyph = "\xEF\x83\x81";
// U+F040 pencil: the icon font has no U+F303.
constexpr const char* kPencilGlyph = "\xEF\x81\x80";

struct Section {
    int source;
    const char* title;
};
constexpr Section kSections[] = {{kObjectSource, "Object"}, {0, "Scene"}, {1, "Project"}, {5, "Network"}};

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

void ListsPane::BeginPane(const EditorUIFrameParameters&)
{
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

void ListsPane::UpdatePane(EditorUIFrameParameters&)
{
    mPendingRename = false;
    mDrawnRows.clear();
    mAddFieldRects.fill(ImRect());
    if (SimpleWidgets::BeginFullBleedChild("Lists")) {
        for (const Section& section : kSections) {
            DisplayList(section.source, section.title);
            ImGui::Spacing();
        }
    }
    SimpleWidgets::EndFullBleedChild();
}

// ---------------------------------------------------------------------------
// The section's tree

bool ListsPane::IsEmptyFolder(const std::string& path) const
{
    return mTree.GetChildCount(path.c_str()) == 1 && mTree.FindNode((path + "/" + kPlaceholder).c_str()) != nullptr;
}

void ListsPane::BuildTree(const ::ListNames& names)
{
    FolderPathHierarchy empty;
    mTree.Swap(empty);
    mRecords.clear();
    std::string lastFolder;
    for (int32_t i = 0; i < names.count; ++i) {
        const ::ListRecord& record = names.records[i];
        if (record.name == nullptr || record.name[0] == '\0') {
            continue;
        }
        if (record.id == 0) {
            mTree.Add((std::string(record.name) + "/" + kPlaceholder).c_str(), -1);
            continue;
        }
        mTree.Add(record.name, int(mRecords.size()));
        mRecords.push_back({record.id, record.name});
        // Every folder on the way keeps a placeholder, so that moving its last list out leaves it;
        // the list before it in the same folder has placed them already.
        std::string folder = FolderOf(record.name);
        if (folder == lastFolder) {
            continue;
        }
        lastFolder = folder;
        while (!folder.empty()) {
            mTree.Add((folder + "/" + kPlaceholder).c_str(), -1);
            folder = FolderOf(folder);
        }
    }
    mTree.ClearChanged();
}

void ListsPane::FlattenTree()
{
    mRows.clear();
    mRowCounter = 1;
    std::string full;
    const auto visit = [&](const std::string& folder, int child, int depth, std::string& descend) {
        ++mRowCounter;
        mTree.ComputeChildFullPath(folder.c_str(), child, full);
        Row row;
        row.folder = folder;
        row.fullPath = full;
        row.child = child;
        row.depth = depth;
        row.number = mRowCounter;
        if (IsFolder(full)) {
            row.empty = IsEmptyFolder(full);
            const auto open = mOpenFolders.find(FolderKey(full, mSource));
            row.open = open != mOpenFolders.end() && open->second;
            if (row.open && !row.empty) {
                ++mRowCounter;
                descend = full;
            }
            mRows.push_back(std::move(row));
            return;
        }
        row.data = mTree.GetChildData(full.c_str(), 0);
        if (row.data >= 0 && size_t(row.data) < mRecords.size()) {
            mRows.push_back(std::move(row));
        }
    };
    FolderRowWalk::Walk(mTree, visit, [this](const FolderEnd& end) {
        if (!mRows.empty()) {
            mRows.back().ends.push_back(end);
        }
    });
}

// ---------------------------------------------------------------------------
// Drawing

void ListsPane::DisplayList(int source, const char* title)
{
    mSource = source;
    ImGui::PushID(source);
    SimpleWidgets::SectionHeader(title, false);
    ImVec4 header = ImGui::GetStyle().Colors[ImGuiCol_Header];
    header.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, header);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, header);
    mOwner = source == kObjectSource ? GetSelectedID(0) : 0;
    const bool disabled = source == kObjectSource && mOwner == kNoObject;
    ImGui::BeginDisabled(disabled);
    mDragDrop.hasTarget = false;
    mDragDrop.delivered = false;
    // Every drag of this section carries its database, which list fields read.
    mDragDrop.source.extraNumber = source;
    mDragDrop.source.extraId = mOwner;
    const ::ListNames names = GetListNamesAndEmptyFolders(source, mOwner);
    BuildTree(names);
    ReleaseListNames(names);
    const bool visible = ImGui::BeginTable("lists_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders);
    if (visible) {
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
        ImGui::TableSetupColumn("Rows", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
        ImGui::TableHeadersRow();
        FlattenTree();
        ImGuiListClipper clipper;
        clipper.Begin(int(mRows.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                DrawRow(mRows[size_t(i)]);
            }
        }
        ImGui::EndTable();
        mDragDrop.RenderHighlight();
        ApplyPendingEdit();
        DrawAddField(source);
    }
    ImGui::EndDisabled();
    ImGui::PopStyleColor(2);
    if (!disabled) {
        AcceptFileDrop();
    }
    ImGui::PopID();
}

void ListsPane::DrawAddField(int source)
{
    std::string& name = mAddNames[size_t(source)];
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (EditField::TextInputWithHint(FieldId("##_name_blank_%d", source), "Add new list", EditField::kOnCommit, name,
                                     ImGuiInputTextFlags_AutoSelectAll) &&
        !name.empty()) {
        CreateNewList(name.c_str(), source, mOwner);
        name.clear();
    }
    mAddFieldRects[size_t(source)] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (!ImGui::IsItemActive()) {
        name.clear();
    }
}

void ListsPane::AcceptFileDrop()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr || !ImGui::BeginDragDropTarget()) {
        return;
    }
    DragPayloads::FileRef file;
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(DragPayloads::kFile);
    DirectoryItem* item = nullptr;
    if (payload != nullptr && DragPayloads::FileRef::Decode(payload, file) && !file.folder) {
        item = file.Resolve(editor->GetProjectListing());
    }
    ImGui::EndDragDropTarget();
    if (item == nullptr) {
        return;
    }
    // The question keeps its own copy: a later drop asks its own.
    const PendingImport import{item->relativePath, item->name, mSource, mOwner};
    editor->ShowModalDialog(kImportQuestion, "Copy Once", [import](const ModalDialog::ReturnValues& answer) {
        LinkAssetModalCallback(import, answer);
    });
    editor->GetModalDialog().AddButton("Link Asset");
    editor->GetModalDialog().AddCheckbox("Import first row as a header");
}

void ListsPane::LinkAssetModalCallback(const PendingImport& import, const ModalDialog::ReturnValues& answer)
{
    if (answer.button < 0) {
        return;
    }
    const bool header = !answer.checkboxes.empty() && answer.checkboxes[0];
    ListImportAsset(import.path.c_str(), import.name.c_str(), import.source, import.owner, answer.button == 1, header);
}

void ListsPane::DrawRow(const Row& row)
{
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::Dummy(ImVec2(float(row.depth - 1) * kIndent, 2.0f));
    ImGui::SameLine();
    if (row.data < 0) {
        DrawFolderCells(row);
    } else {
        DrawListCells(row);
    }
    DrawRowTail(row);
}

void ListsPane::DrawFolderCells(const Row& row)
{
    const std::string oldName = mTree.GetChildFolderName(row.folder.c_str(), row.child);
    std::string name = oldName;
    ImGui::BeginGroup();
    const ImVec2 icon = ImGui::GetCursorScreenPos();
    ImGui::RenderModernArrow(ImGui::GetWindowDrawList(), ImVec2(icon.x, icon.y + 2.0f), IM_COL32_WHITE,
                             row.open ? ImGuiDir_Down : ImGuiDir_Right, 0.6f);
    ImGui::TextUnformatted(row.open ? kOpenFolderGlyph : kClosedFolderGlyph);
    const ImVec2 iconSize = ImGui::GetItemRectSize();
    ImGui::SetCursorScreenPos(icon);
    if (ImGui::InvisibleButton(FieldId("##folderBtn%d", row.number), iconSize)) {
        bool& open = mOpenFolders[FolderKey(row.fullPath, mSource)];
        open = !open;
    }
    const ImRect toggle(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::SameLine();
    mCandidate = {0, mSource, 0, row.fullPath};
    const uint16_t state = Renameable(FieldId("##_folder_%d", row.number), name);
    const ImRect nameRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::EndGroup();
    if ((state & 0x100) == 0) {
        mDragDrop.DropSource(row.folder.c_str(), row.child, DragPayloads::kListReference, mSource, 0,
                             row.fullPath.c_str(), row.fullPath.c_str());
    }
    if ((state & 1) != 0 && FileBrowserText::isPathValid(name.c_str())) {
        mPendingRename = true;
        mRenameFrom = Join(row.folder, oldName);
        mRenameTo = Join(row.folder, name);
    }
    ImRect remove;
    ImGui::TableSetColumnIndex(1);
    if (row.empty) {
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        ImGui::SetCursorPos(
            ImVec2(right - 12.0f - ImGui::GetFontSize(), ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.5f));
        if (SimpleWidgets::RemoveButton(FieldId("removeFolder_%d", row.number), false)) {
            mFolderRemoval = row.fullPath + "/" + kPlaceholder;
        }
        remove = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    mDrawnRows.push_back({0, row.fullPath, mSource, nameRect, remove, ImRect(), false, toggle});
}

void ListsPane::DrawListCells(const Row& row)
{
    const Entry& record = mRecords[size_t(row.data)];
    std::string name = DragDrop::GetNodeName(record.name);
    mCandidate = {0, mSource, record.id, std::string()};
    const uint16_t state = Renameable(FieldId("##_varname_%d", row.number), name);
    const ImRect nameRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if ((state & 1) != 0 && FileBrowserText::isPathValid(name.c_str())) {
        SetListName(Join(FolderOf(record.name), name).c_str(), record.id, mSource, mOwner);
    }
    if ((state & 0x100) == 0) {
        mDragDrop.DropSource(row.folder.c_str(), row.child, DragPayloads::kListReference, mSource, record.id,
                             row.fullPath.c_str(), row.fullPath.c_str());
    }
    mDrawnRows.push_back({record.id, row.fullPath, mSource, nameRect, ImRect(), ImRect(), false, ImRect()});
    ListPopup(record.id);
}

void ListsPane::ListPopup(uint64_t list)
{
    ImGui::TableNextColumn();
    ImGui::Text("%d", GetListRowCount(list, mSource, mOwner));
    ImGui::SameLine();
    const bool linked = ListIsLinkedToAsset(list, mSource, mOwner);
    const float right = ImGui::GetContentRegionMax().x - ImGui::GetFontSize();
    ImGui::SetCursorPos(ImVec2(right - (linked ? 38.0f : 10.0f), ImGui::GetCursorPosY() + 0.3f * ImGui::GetFontSize()));
    if (linked) {
        ImGui::TextUnformatted(kLinkGlyph);
        ImGui::SameLine();
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 0.5f * ImGui::GetFontSize());
    }
    if (SimpleWidgets::IconButton(kPencilGlyph, FieldId("..._%d", int(list)), true)) {
        if (ListEditorPane* open = ListEditorPane::FindListEditorPane(list, mSource, mOwner)) {
            detail::ShowOpenPane(*open);
        } else if (EditorUI* editor = WidgetServices::GetEditorUI()) {
            editor->NewPopupPane(new ListEditorPane(list, mSource, mOwner));
        }
    }
    mDrawnRows.back().button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    mDrawnRows.back().linked = linked;
}

bool ListsPane::DragFromThisSection() const
{
    DragDrop::DragDropData dragged;
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    return payload != nullptr && payload->IsDataType(DragPayloads::kListReference) &&
           DragDrop::DragDropData::FromPayload(payload, dragged) && dragged.number == mSource;
}

void ListsPane::DrawRowTail(const Row& row)
{
    const uint64_t list = row.data < 0 ? 0 : mRecords[size_t(row.data)].id;
    const char* type = DragPayloads::kListReference;
    mDragDrop.DropSource(row.folder.c_str(), row.child, type, mSource, list, row.fullPath.c_str(),
                         row.fullPath.c_str());
    ImGuiTable* table = ImGui::GetCurrentTable();
    ImGui::TableEndRow(table);
    const ImRect rect(ImGui::TableGetCellBgRect(table, 0).Min, ImGui::TableGetCellBgRect(table, 1).Max);
    mDrawnRows.back().row = rect;
    const bool targets = DragFromThisSection();
    if (targets) {
        const float x0 = rect.Min.x + float(row.depth) * kIndent + 4.0f;
        const float top = rect.Min.y;
        const float bottom = rect.Max.y;
        if (row.data < 0) {
            mDragDrop.DropTarget(ImVec2(x0, top * 0.8f + bottom * 0.2f),
                                 ImVec2(rect.Max.x, top * 0.2f + bottom * 0.8f), 4.0f, 0.5f, row.fullPath.c_str(), 0,
                                 type);
        }
        mDragDrop.DropTarget(ImVec2(x0, top - 8.0f), ImVec2(rect.Max.x, top + 8.0f), 1.0f, 1.0f, row.folder.c_str(),
                             row.child, type);
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect clip = window->ClipRect;
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    window->ClipRect = rect;
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::InvisibleButton(FieldId("##selection%d", row.number),
                           ImVec2(rect.GetWidth(), ImMax(rect.GetHeight(), 1.0f)));
    if (ImGui::BeginPopupContextItem(FieldId("##NewFolder%d", row.number))) {
        if (ImGui::MenuItem("New folder")) {
            mNewFolder = {true, row.folder, row.child};
        }
        if (ImGui::MenuItem("Delete list", nullptr, false, list != 0)) {
            RemoveList(list, mSource, mOwner);
        }
        ImGui::EndPopup();
    }
    window->ClipRect = clip;
    ImGui::SetCursorScreenPos(cursor);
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

uint16_t ListsPane::Renameable(const char* label, std::string& text)
{
    const ImGuiID id = ImGui::GetID(label);
    if (id == mEditing.id && !(mEditing == mCandidate)) {
        // The row now shows another list or folder (one inserted above, a
        // rename elsewhere): the edit stays with what it began on.
        if (ImGui::GetActiveID() == id) {
            ImGui::ClearActiveID();
        }
        mEditing = Editing();
    }
    if (id == mEditing.id) {
        if (ImGui::GetActiveID() != id) {
            ImGui::SetKeyboardFocusHere();
        }
        const bool changed = EditField::TextInput(label, EditField::kContinuous, text);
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
    ImGui::TextUnformatted(text.c_str());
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

void ListsPane::ReorderArrays(const std::vector<int>& data, const std::vector<std::string>& paths,
                              std::vector<uint64_t>& ids, std::vector<std::string>& names) const
{
    ids.clear();
    names.clear();
    // The database keeps a folder entry only for a folder without lists below it.
    std::unordered_set<std::string> holding;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] >= 0) {
            for (std::string folder = FolderOf(paths[i]); !folder.empty() && holding.insert(folder).second;
                 folder = FolderOf(folder)) {
            }
        }
    }
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] < 0 || size_t(data[i]) >= mRecords.size()) {
            if (holding.count(FolderOf(paths[i])) != 0) {
                continue;
            }
            ids.push_back(0);
            names.push_back(FolderOf(paths[i]));
        } else {
            ids.push_back(mRecords[size_t(data[i])].id);
            names.push_back(paths[i]);
        }
    }
}

void ListsPane::ApplyPendingEdit()
{
    if (!mDragDrop.delivered && !mPendingRename && !mNewFolder.on && mFolderRemoval.empty()) {
        return;
    }
    std::vector<int> oldData;
    std::vector<std::string> oldPaths;
    mTree.CollectAllData(oldData, oldPaths, "");
    if (mNewFolder.on) {
        mNewFolder.on = false;
        const std::string& parent = mNewFolder.parent;
        std::string candidate = Join(parent, "New folder");
        for (int n = 2; mTree.FindNode(candidate.c_str()) != nullptr; ++n) {
            candidate = Join(parent, "New folder " + std::to_string(n));
        }
        mTree.Add((candidate + "/" + kPlaceholder).c_str(), -1);
        mTree.MoveFolder(candidate.c_str(), parent.c_str(), mNewFolder.position);
    } else if (mPendingRename) {
        mPendingRename = false;
        // A path that exists already is refused.
        if (mTree.FindNode(mRenameTo.c_str()) == nullptr) {
            mTree.Rename(mRenameFrom.c_str(), mRenameTo.c_str());
            mEditing.folderPath = mRenameTo;
        }
    } else if (mDragDrop.delivered) {
        mDragDrop.delivered = false;
        // The payload as delivered, checked against the tree as it is now.
        DragDrop::DragDropData dragged;
        std::string path;
        if (DragDrop::DragDropData::FromPayload(ImGui::GetDragDropPayload(), dragged) && dragged.number == mSource) {
            const std::string& from = dragged.name;
            const std::string& to = mDragDrop.target.name;
            const int position = mDragDrop.target.index;
            mTree.ComputeChildFullPath(from.c_str(), dragged.index, path);
            const bool targetExists = to.empty() || IsFolder(to);
            if (!path.empty() && path == dragged.text && targetExists && position >= 0 &&
                position <= mTree.GetChildCount(to.c_str())) {
                mTree.MoveFolder(path.c_str(), to.c_str(), position - (from == to && position > dragged.index ? 1 : 0));
                if (!from.empty() && mTree.FindNode(from.c_str()) == nullptr) {
                    mTree.Add((from + "/" + kPlaceholder).c_str(), -1);
                }
            }
        }
    } else {
        mTree.Remove(-1, mFolderRemoval.c_str());
        mFolderRemoval.clear();
    }
    std::vector<int> newData;
    std::vector<std::string> newPaths;
    mTree.CollectAllData(newData, newPaths, "");
    std::vector<uint64_t> oldIds;
    std::vector<std::string> oldNames;
    std::vector<uint64_t> newIds;
    std::vector<std::string> newNames;
    ReorderArrays(oldData, oldPaths, oldIds, oldNames);
    ReorderArrays(newData, newPaths, newIds, newNames);
    std::vector<const char*> oldTexts;
    std::vector<const char*> newTexts;
    for (const std::string& name : oldNames) {
        oldTexts.push_back(name.c_str());
    }
    for (const std::string& name : newNames) {
        newTexts.push_back(name.c_str());
    }
    ReorderListDatabase(mSource, mOwner, oldIds.data(), oldTexts.data(), int(oldIds.size()), newIds.data(),
                        newTexts.data(), int(newIds.size()));
}

const ListsPane::RowRects* ListsPane::FindRow(int source, uint64_t list, const char* fullPath) const
{
    for (const RowRects& row : mDrawnRows) {
        if (row.source == source && row.list == list && (fullPath == nullptr || row.fullPath == fullPath)) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace KS

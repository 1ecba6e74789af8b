/*
 * Draws a button beside a number field that opens cascading menus over the slash-separated
 * variable names, and accepts a variable dropped on the field. VariablePicker finds the state kept
 * for the field index and calls RecurseFPHBase, which rebuilds the shared tree while its popup is
 * open and draws the top level. DrawEntries handles the rows of one level, then calls RecurseFPH
 * for the level below, which comes back to DrawEntries. The levels share one PathSettings:
 * openPath says how deep to go, popupPosition where the next popup hangs, and closeRequest tells
 * the base to close the whole stack.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"
#include "widgets/FieldId.h"
#include "widgets/FolderPathHierarchy.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/VariableField.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

std::map<std::string, VariableField::PathSettings, std::less<>> VariableField::sCurrentPathSettings;

namespace {

constexpr float kPickerOffset = 10.0f; // the button overlaps the value widget's right end
constexpr float kArrowInset = 8.5f;
// The all-ones id; a dropped row carrying it is refused, as is id 0.
constexpr uint64_t kFolderRow = uint64_t(-1);

// Only one picker is open at a time, so they share one tree, rebuilt each frame while open.
FolderPathHierarchy sTree;

FieldId LevelLabel(int field, int depth) { return FieldId("##_%d_%d_combo", field, depth); }

// Hashes the label with the depth as seed instead of the window's id stack, so the parent level
// that opens the popup and RecurseFPH that draws it get the same id from different windows.
ImGuiID NestedPopupID(int field, int depth) { return ImHashStr(LevelLabel(field, depth).text, 0, ImGuiID(depth)); }

// One row of a level: a variable (its record index) or a folder.
struct Entry {
    const char* name;
    std::string fullPath;
    bool folder;
    // Index into names.records, or -1 for a folder.
    int record;
};

// A row starts as a folder and becomes a variable only when the tree says it is no folder and its
// data is a valid record index. DrawEntries relies on this to index names.records without a
// further check.
std::vector<Entry> EntriesAt(const FolderPathHierarchy& tree, const std::string& path, const ::VariableNames& names)
{
    std::vector<Entry> entries;
    const int count = tree.GetChildCount(path.c_str());
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Entry entry{tree.GetChildFolderName(path.c_str(), i), {}, true, -1};
        tree.ComputeChildFullPath(path.c_str(), i, entry.fullPath);
        if (!tree.IsChildAFolder(entry.fullPath.c_str(), 0)) {
            const int record = tree.GetChildData(entry.fullPath.c_str(), 0);
            if (record >= 0 && record < names.count) {
                entry.folder = false;
                entry.record = record;
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void Rebuild(FolderPathHierarchy& tree, const ::VariableNames& names)
{
    FolderPathHierarchy fresh;
    // The old nodes end up in the local tree and are freed when it goes out of scope.
    tree.Swap(fresh);
    // The stored data is the position in names.records, so the tree is meaningful only together
    // with this list. Unnamed records are left out without shifting the other indices.
    for (int32_t i = 0; i < names.count; ++i)
        if (names.records[i].name != nullptr)
            tree.Add(names.records[i].name, i);
}

// True for the current row and for the folders above it. With current "A/B/C", folder "A/B"
// matches because a slash follows the prefix, while with current "A/BC" it does not.
bool Highlighted(const Entry& entry, const std::string& current)
{
    if (entry.fullPath == current)
        return true;
    return entry.folder && current.size() > entry.fullPath.size() &&
           current.compare(0, entry.fullPath.size(), entry.fullPath) == 0 && current[entry.fullPath.size()] == '/';
}

bool EnterPressed() { return ImGui::IsKeyPressedMap(ImGuiKey_Enter, false) || ImGui::IsKeyPressedMap(ImGuiKey_KeyPadEnter, false); }

// A variables-pane row dropped on the value widget. The payload carries the
// id and its list's source but no owner: the owner comes from the record of
// our own list with that id and source, and without one the drop is refused.
void AcceptVariableDrop(const ::VariableNames& names, uint64_t& variableID, uint64_t& owner, bool& picked)
{
    if (!ImGui::BeginDragDropTarget())
        return;
    DragDrop::DragDropData row;
    if (DragDrop::DragDropData::FromPayload(ImGui::AcceptDragDropPayload(DragPayloads::kVariableRow), row) &&
        row.id != 0 && row.id != kFolderRow) {
        for (int32_t i = 0; i < names.count; ++i) {
            const ::VariableRecord& record = names.records[i];
            if (record.id == row.id && record.sourceTag == row.number) {
                variableID = record.id;
                owner = record.ownerIdentifier;
                picked = true;
                break;
            }
        }
    }
    ImGui::EndDragDropTarget();
}

// Opening on a linked variable opens the folders that lead to it.
void OpenOnLinked(VariableField::PathSettings& settings, const ::VariableNames& names, uint64_t linked)
{
    // Id 0 means no link; openPath then stays as it was.
    if (linked == 0)
        return;
    for (int32_t i = 0; i < names.count; ++i) {
        if (names.records[i].id != linked || names.records[i].name == nullptr)
            continue;
        std::vector<std::string> segments;
        // A variable named "A/B/C" gives openPath {A, B, C}, which DrawEntries follows one level
        // at a time.
        FolderPathHierarchy::ExplodePath(names.records[i].name, segments);
        if (!segments.empty())
            settings.openPath = std::move(segments);
        return;
    }
}

// A level whose popup is open: its rows, clicks, typing and Enter.
void DrawEntries(const std::vector<Entry>& entries, FolderPathHierarchy& tree, VariableField::PathSettings& settings,
                 const std::string& path, int depth, VariableField::Context context, uint64_t& variableID,
                 uint64_t& owner, const ::VariableNames& names, bool& picked, uint64_t linked, std::string& current)
{
    const ImGuiID next = NestedPopupID(context.fieldIndex, depth + 1);
    // Read before any row is drawn: while the next level is open, this one ignores typing and
    // Enter and leaves them to the deeper popup.
    const bool nextOpen = ImGui::IsPopupOpen(next, ImGuiPopupFlags_None);
    int typed = -1;
    if (!nextOpen) {
        std::vector<const char*> texts;
        texts.reserve(entries.size());
        for (const Entry& entry : entries)
            texts.push_back(entry.name);
        typed = GetTypeaheadIndex(LevelLabel(context.fieldIndex, depth).text, texts.data(), int(texts.size()));
        // A match found in the frame the popup appears is dropped, so the key is not taken as a
        // choice at once.
        if (ImGui::IsWindowAppearing())
            typed = -1;
        else if (typed >= 0)
            current = entries[size_t(typed)].fullPath;
    }

    // Rows share one width, with room for the folders' arrows.
    float rowWidth = 0.0f;
    bool anyFolder = false;
    for (const Entry& entry : entries) {
        rowWidth = ImMax(rowWidth, ImGui::CalcTextSize(entry.name != nullptr ? entry.name : "").x);
        anyFolder = anyFolder || entry.folder;
    }
    if (anyFolder)
        rowWidth += ImGui::GetFontSize() + kArrowInset;

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const bool enter = EnterPressed();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        // A name starting with '-' is drawn as a separator and cannot be clicked.
        if (entry.name != nullptr && entry.name[0] == '-') {
            ImGui::Separator();
            continue;
        }
        ImGui::PushID(int(i));
        bool highlighted = Highlighted(entry, current);
        const char* name = entry.name != nullptr && entry.name[0] != 0 ? entry.name : "UNKNOWN";
        // The flag keeps the popups open when a folder is clicked, since its own level still has
        // to open.
        const bool clicked = SimpleWidgets::Selectable(name, kInputTextPlain, highlighted,
                                                       entry.folder ? ImGuiSelectableFlags_DontClosePopups : 0,
                                                       ImVec2(rowWidth, 0.0f));
        const ImRect row(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if (entry.folder)
            ImGui::RenderModernArrow(window->DrawList,
                                     ImVec2(row.Max.x - kArrowInset - ImGui::GetFontSize() * 0.5f, row.Min.y),
                                     ImGui::GetColorU32(ImGuiCol_Text), ImGuiDir_Right, 1.0f);
        // Typing to a variable links it immediately, but the picker stays open until a click or
        // Enter.
        if (clicked || int(i) == typed) {
            if (!entry.folder) {
                const ::VariableRecord& record = names.records[entry.record];
                variableID = record.id;
                owner = record.ownerIdentifier;
                picked = true;
            }
            // Forgets the deeper names before adding this one: at depth 1, choosing D with
            // openPath {A, B, C} leaves {A, D}.
            settings.openPath.resize(size_t(depth));
            settings.openPath.emplace_back(entry.name);
            current = settings.getFullPath();
            highlighted = true;
        }
        if (highlighted) {
            // RecurseFPH reads this later in the same frame, so the rows must be drawn before the
            // recursion below.
            settings.popupPosition = ImVec2(window->Pos.x + window->Size.x, row.Min.y);
            // Opening on a linked variable keeps the folders on its way open.
            const bool onTheWay = settings.openPath.size() > size_t(depth) + 1 && !nextOpen;
            if (entry.folder && (clicked || (enter && !nextOpen) || onTheWay))
                ImGui::OpenPopupEx(next, ImGuiPopupFlags_None);
            // Enter counts only when openPath ends at this level. Clearing openPath also skips the
            // recursion below, and the base closes the popups after its own level has ended.
            if (!entry.folder && (clicked || (enter && settings.openPath.size() == size_t(depth) + 1))) {
                settings.openPath.clear();
                settings.closeRequest = true;
            }
        }
        ImGui::PopID();
    }

    if (settings.openPath.size() > size_t(depth)) {
        const std::string& name = settings.openPath[size_t(depth)];
        // The top level has an empty path, so its name is passed alone to avoid a leading slash.
        // The path travels by value, so the callee may change openPath although name refers into
        // it.
        VariableField::RecurseFPH(tree, settings, depth == 0 ? name : path + "/" + name, depth + 1, context,
                                  variableID, owner, names, picked, linked, current);
    }
}

} // namespace

// Joins the open names with slashes: {A, B} gives "A/B", and an empty openPath gives an empty
// string.
std::string VariableField::PathSettings::getFullPath() const
{
    std::string full;
    for (const std::string& name : openPath) {
        if (!full.empty())
            full += '/';
        full += name;
    }
    return full;
}

void VariableField::RecurseFPHBase(FolderPathHierarchy& tree, PathSettings& settings, std::string path, int depth,
                                   Context context, uint64_t& variableID, uint64_t& owner, const ::VariableNames& names,
                                   bool& picked, uint64_t linkedVariable, std::string& currentPath)
{
    // Reset on each call, so a close request acts only in the frame that raised it.
    settings.closeRequest = false;
    // The drop target attaches to the last submitted item, so this must run before the combo
    // button is drawn; until then that item is still the value widget.
    AcceptVariableDrop(names, variableID, owner, picked);

    // Taken before the combo begins, because inside it the current window is the popup.
    ImGuiWindow* fieldWindow = ImGui::GetCurrentWindow();
    const FieldId label = LevelLabel(context.fieldIndex, depth);
    if (ImGui::BeginModernCombo(label.text, nullptr, kInputTextPlain, settings.entryCount, settings.entryCount / 2,
                                false, ImGuiComboFlags_NoPreview)) {
        Rebuild(tree, names);
        if (ImGui::IsWindowAppearing())
            OpenOnLinked(settings, names, linkedVariable);
        // Computed after OpenOnLinked, so the linked variable and its folders are highlighted from
        // the first frame.
        currentPath = settings.getFullPath();
        const std::vector<Entry> entries = EntriesAt(tree, path, names);
        settings.entryCount = int(entries.size());
        DrawEntries(entries, tree, settings, path, depth, context, variableID, owner, names, picked, linkedVariable,
                    currentPath);
        ImGui::EndModernCombo();
    }

    if ((ImGui::IsKeyPressedMap(ImGuiKey_Escape, false) || settings.closeRequest) &&
        ImGui::IsPopupOpen(ImHashStr("##ComboPopup", 0, fieldWindow->GetID(label.text)), ImGuiPopupFlags_None)) {
        ImGui::ClosePopupsOverWindow(fieldWindow, true);
        settings.openPath.clear();
    }
}

void VariableField::RecurseFPH(FolderPathHierarchy& tree, PathSettings& settings, std::string path, int depth,
                               Context context, uint64_t& variableID, uint64_t& owner, const ::VariableNames& names,
                               bool& picked, uint64_t linkedVariable, std::string& currentPath)
{
    const ImGuiID popup = NestedPopupID(context.fieldIndex, depth);
    const FolderPathHierarchy::Node* node = tree.FindNode(path.c_str());
    // Stops when the path is no longer in the rebuilt tree or the parent has not opened this
    // level.
    if (node == nullptr || !ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None))
        return;
    const std::vector<Entry> entries = EntriesAt(tree, path, names);
    const int count = int(entries.size());
    const ImVec2 at = settings.popupPosition;
    ImGui::SetNextWindowPos(at);
    // The anchor is a zero-width box one frame high at the highlighted row's top right corner.
    // EndModernCombo is called only when this returns true.
    if (!ImGui::BeginModernComboPopup(popup, ImRect(at, at + ImVec2(0.0f, ImGui::GetFrameHeight())), count,
                                      count / 2, 0))
        return;
    DrawEntries(entries, tree, settings, path, depth, context, variableID, owner, names, picked, linkedVariable,
                currentPath);
    ImGui::EndModernCombo();
}

bool VariableField::VariablePicker(Context context, const ::VariableNames& names, uint64_t& variableID, uint64_t& owner)
{
    // Without variables there is neither a button nor a drop target.
    if (names.count <= 0)
        return false;
    ImGui::SameLine();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() - kPickerOffset);
    const FieldId key("##_%d_path", context.fieldIndex);
    auto found = sCurrentPathSettings.find(key.text);
    if (found == sCurrentPathSettings.end())
        found = sCurrentPathSettings.emplace(key.text, PathSettings()).first;
    PathSettings& settings = found->second;
    bool picked = false;
    std::string current;
    // variableID goes in twice: by reference to receive the pick, and by value as the linked
    // variable, which keeps the id from before any drop or pick in this call.
    RecurseFPHBase(sTree, settings, std::string(), 0, context, variableID, owner, names, picked, variableID, current);
    return picked;
}

} // namespace KS

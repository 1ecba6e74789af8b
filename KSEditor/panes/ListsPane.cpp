/*
 * Draws four stacked sections of lists, each fetched and rebuilt on every frame. For a section,
 * the names are read for one source and owner, sorted into a folder tree, released, and flattened
 * into the rows of the section's table. mSource and mOwner are set as a section starts and name
 * its lists for the row drawing, the menu, the reorder and the file drop, so they hold only while
 * that section is being drawn. A dropped file takes a longer path: it raises a question, and the
 * import runs from the answer.
 */
#include "panes/ListsPane.h"

#include "api/ListCommands.h"
#include "api/SelectionCommands.h"
#include "panes/ListEditorPane.h"
#include "platform/FolderDescription.h"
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
constexpr int kObjectSource = 3;
// All bits set, which DisplayList compares with the first selected id to tell that no object is
// selected.
constexpr uint64_t kNoObject = ~uint64_t(0);
constexpr const char* kLinkGlyph = "\xEF\x83\x81";
// U+F040 pencil: the icon font has no U+F303.
constexpr const char* kPencilGlyph = "\xEF\x81\x80";

struct ListSection {
    int source;
    const char* title;
};
// Drawn in this order. The source number also serves as the section's ImGui id, so no two entries
// may share one.
constexpr ListSection kSections[] = {{kObjectSource, "Object"}, {0, "Scene"}, {1, "Project"}, {5, "Network"}};

} // namespace

void ListsPane::BeginPane(const EditorUIFrameParameters&)
{
    // Applies only while ImGui has no stored position for the window, so a place the user chose is
    // kept.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

void ListsPane::UpdatePane(EditorUIFrameParameters&)
{
    BeginSections();
    if (SimpleWidgets::BeginFullBleedChild("Lists")) {
        for (const ListSection& section : kSections) {
            DisplayList(section.source, section.title);
            ImGui::Spacing();
        }
    }
    // Called outside the condition, because an ImGui child has to be ended even when its begin
    // reports nothing to draw.
    SimpleWidgets::EndFullBleedChild();
}

// ---------------------------------------------------------------------------
// The section's tree

void ListsPane::BuildTree(int source, const ::ListNames& names)
{
    ClearSection(source);
    std::string lastFolder;
    for (int32_t i = 0; i < names.count; ++i) {
        const ::ListRecord& record = names.records[i];
        // A record with a null or empty name gets no row.
        if (record.name != nullptr && record.name[0] != '\0') {
            AddName(source, record.id, record.name, lastFolder);
        }
    }
    Current().tree.ClearChanged();
}

// ---------------------------------------------------------------------------
// Drawing

void ListsPane::DisplayList(int source, const char* title)
{
    mSource = source;
    // The sections use the same labels, such as "lists_table"; the source number keeps their ids
    // apart.
    ImGui::PushID(source);
    SimpleWidgets::SectionHeader(title, false);
    // Only the object section has an owner, the first selected object; the other sections pass 0.
    mOwner = source == kObjectSource ? GetSelectedID(0) : 0;
    const bool disabled = source == kObjectSource && mOwner == kNoObject;
    ImGui::BeginDisabled(disabled);
    // Every drag of this section carries its database, which list fields read.
    mDragDrop.source.extraNumber = source;
    mDragDrop.source.extraId = mOwner;
    const ::ListNames names = GetListNamesAndEmptyFolders(source, mOwner);
    BuildTree(source, names);
    // The records belong to the listing, so nothing after this line may read them.
    ReleaseListNames(names);
    FlattenTree();
    std::string name;
    if (DrawSectionTable("lists_table", "Rows") && DrawAddField(source, "Add new list", name)) {
        CreateNewList(name.c_str(), source, mOwner);
    }
    ImGui::EndDisabled();
    // With no object selected there is no owner to import into, so the section takes no files.
    if (!disabled) {
        AcceptFileDrop();
    }
    ImGui::PopID();
}

void ListsPane::AcceptFileDrop()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    // The editor is tested first: once BeginDragDropTarget succeeds, EndDragDropTarget must
    // follow.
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
    // The answer arrives after this method has returned and mSource and mOwner have moved on to
    // other sections, so the lambda captures its own copy of them.
    editor->ShowModalDialog(kImportQuestion, "Copy Once", [import](const ModalDialog::ReturnValues& answer) {
        LinkAssetModalCallback(import, answer);
    });
    // Added after "Copy Once", which makes it button 1, the number LinkAssetModalCallback reads as
    // linking.
    editor->GetModalDialog().AddButton("Link Asset");
    editor->GetModalDialog().AddCheckbox("Import first row as a header");
}

void ListsPane::LinkAssetModalCallback(const PendingImport& import, const ModalDialog::ReturnValues& answer)
{
    // A negative button means no choice was made, and nothing is imported.
    if (answer.button < 0) {
        return;
    }
    const bool header = !answer.checkboxes.empty() && answer.checkboxes[0];
    ListImportAsset(import.path.c_str(), import.name.c_str(), import.source, import.owner, answer.button == 1, header);
}

void ListsPane::DrawItemCells(const Row& row)
{
    const Entry& record = Current().records[size_t(row.data)];
    std::string name = DragDrop::GetNodeName(record.name);
    SetCandidate(record.id, std::string(), false);
    const uint16_t state = Renameable(FieldId("##_varname_%d", row.number), &name, nullptr);
    const ImRect nameRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if ((state & 1) != 0 && FileBrowserText::isPathValid(name.c_str())) {
        // Only the last part of the name is edited, so its folder is joined on again: "a/b"
        // retyped as "c" is stored as "a/c".
        SetListName(Join(FolderOf(record.name), name).c_str(), record.id, mSource, mOwner);
    }
    if ((state & 0x100) == 0) {
        DragFrom(row, record.id);
    }
    // Must come before ListPopup, which fills in the button rectangle and the link flag of the
    // last entry.
    mDrawnRows.push_back({record.id, row.fullPath, mSource, nameRect, ImRect(), ImRect(), ImRect(), false, ImRect()});
    ListPopup(record.id);
}

void ListsPane::ListPopup(uint64_t list)
{
    ImGui::TableNextColumn();
    ImGui::Text("%d", GetListRowCount(list, mSource, mOwner));
    ImGui::SameLine();
    const bool linked = ListIsLinkedToAsset(list, mSource, mOwner);
    const float right = ImGui::GetContentRegionMax().x - ImGui::GetFontSize();
    // A linked row starts 28 units further left (38 against 10) to make room for the link glyph
    // before the pencil.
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

void ListsPane::RowMenuItems(const Row&, uint64_t list)
{
    if (ImGui::MenuItem("Delete list", nullptr, false, list != 0)) {
        RemoveList(list, mSource, mOwner);
    }
}

void ListsPane::SendReorder(const Reorder& reorder)
{
    // Ids and texts are parallel arrays, entry i of one belonging to entry i of the other. The old
    // and the new order each carry their own count.
    ReorderListDatabase(mSource, mOwner, reorder.oldIds.data(), reorder.oldTexts.data(), int(reorder.oldIds.size()),
                        reorder.newIds.data(), reorder.newTexts.data(), int(reorder.newIds.size()));
}

} // namespace KS

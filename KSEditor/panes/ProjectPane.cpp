#include "panes/ProjectPane.h"

#include <imgui_internal.h>

#include "api/ProjectCommands.h"
#include "platform/FolderDescription.h"
#include "shell/EditorUI.h"
#include "widgets/DragPayloads.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 400.0f;

// The last row drawn carries its item, by path, while dragged.
void OfferDrag(const DirectoryItem& item)
{
    if (ImGui::BeginDragDropSource()) {
        DragPayloads::Publish(DragPayloads::kFile, DragPayloads::FileRef::Of(item).Encode());
        ImGui::TextUnformatted(item.name.c_str());
        ImGui::EndDragDropSource();
    }
}

// Files dropped from the desktop over the last item drawn (or the window, for the
// project folder) are copied into the folder; the listing then shows them.
void AcceptDesktopDrop(EditorUI& editor, const ImRect& over, const std::string& folder)
{
    if (!editor.HasDroppedFiles() || folder.empty() || !over.Contains(ImVec2(editor.GetDropX(), editor.GetDropY()))) {
        return;
    }
    editor.TakeDroppedFiles();
    for (const std::string& path : editor.GetDroppedFiles()) {
        CopyFileToProject(path.c_str(), folder.c_str());
    }
    editor.RefreshDirectory();
}

} // namespace

void ProjectPane::BeginPane(const EditorUIFrameParameters&)
{
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), 0);
}

void ProjectPane::UpdatePane(EditorUIFrameParameters&)
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor != nullptr) {
        FolderDescription& listing = editor->GetProjectListing();
        DrawFolder(*editor, listing);
        AcceptDesktopDrop(*editor, ImGui::GetCurrentWindow()->Rect(), listing.fullPath);
    }
}

void ProjectPane::DrawFolder(EditorUI& editor, FolderDescription& folder)
{
    for (const std::unique_ptr<DirectoryItem>& child : folder.children) {
        DirectoryItem& item = *child;
        // Names from the disk are shown as text, never read as a format.
        if (item.kind == DirectoryItem::kFolder) {
            const bool open = ImGui::TreeNodeEx(item.relativePath.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth, "%s",
                                                item.name.c_str());
            OfferDrag(item);
            AcceptDesktopDrop(editor, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), item.fullPath);
            if (open) {
                DrawFolder(editor, static_cast<FolderDescription&>(item));
                ImGui::TreePop();
            }
            continue;
        }
        ImGui::PushID(item.relativePath.c_str());
        if (ImGui::Selectable(item.name.c_str(), item.relativePath == mSelectedPath)) {
            mSelectedPath = item.relativePath;
        }
        OfferDrag(item);
        ImGui::PopID();
    }
}

DirectoryItem* ProjectPane::GetSelectedItem() const
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr || mSelectedPath.empty()) {
        return nullptr;
    }
    return DragPayloads::FileRef{mSelectedPath, false}.Resolve(editor->GetProjectListing());
}

} // namespace KS

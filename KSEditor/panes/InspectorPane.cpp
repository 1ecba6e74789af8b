/*
 * Draws either the selected object or the file selected in the project pane, whichever was chosen
 * later, and sends edits to the command functions. UpdatePane stamps each kind of choice with the
 * frame number, and comparing the stamps decides which side is drawn. The object side fills one
 * ObjectInfo per frame, which the transform rows edit in place and send back whole, then hands
 * each component's cells to mEditors. The file side needs a file's import settings to exist before
 * it can draw them, so they are added on the frame of the pick.
 */
#include "panes/InspectorPane.h"

#include <algorithm>

#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/FlipbookCommands.h"
#include "api/ImportSettingsCommands.h"
#include "api/ObjectEditCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnippetCommands.h"
#include "core/StructDescription.h"
#include "panes/FiniteNumber.h"
#include "panes/PaneRows.h"
#include "panes/ProjectPane.h"
#include "platform/FileDescription.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/EditField.h"
#include "widgets/FileBrowserText.h"
#include "widgets/Toggle.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 512.0f;
constexpr float kFlagsButtonWidth = 25.0f;
// Horizontal distances from the start of a row's fields to the middle of the caption under the
// second and the first number field; Captions subtracts half the text width from them.
constexpr float kSecondCaption = 135.0f;
constexpr float kFirstCaption = 45.0f;
// Height kept free below the components for the snippet footer, in multiples of the font size.
constexpr float kSnippetFooterLines = 6.0f;
constexpr float kSpacerMinimum = 10.0f;
// Separate bits of the object's flags, so toggling one with XOR leaves the other alone: 6 ^ 2
// gives 4.
constexpr uint64_t kIgnoreCameraPan = 2;
constexpr uint64_t kIgnoreCameraZoom = 4;
// Variable ids below this are the built-in ones, whose bindings the transform does not take.
constexpr uint64_t kFirstUserVariable = 65536;

// The transform's five values by field index, with their bindings.
struct TransformSlot {
    float* value;
    uint64_t* variable;
    uint64_t* owner;
};

// The pointers lead into info, so writing through a slot changes the record that UpdateObjectInfo
// later sends. Any field above 3 gives the rotation; the callers pass 0 to 4.
TransformSlot SlotOf(::ObjectInfo& info, int field)
{
    switch (field) {
    case 0:
        return {&info.x, &info.xVariable, &info.xVariableOwner};
    case 1:
        return {&info.y, &info.yVariable, &info.yVariableOwner};
    case 2:
        return {&info.scaleX, &info.scaleXVariable, &info.scaleXVariableOwner};
    case 3:
        return {&info.scaleY, &info.scaleYVariable, &info.scaleYVariableOwner};
    default:
        return {&info.rotation, &info.rotationVariable, &info.rotationVariableOwner};
    }
}

// Null when there is no editor, no such pane, or a pane of another type; UpdatePane then treats it
// as no file selected.
ProjectPane* GetProjectPane()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    return editor != nullptr ? dynamic_cast<ProjectPane*>(editor->GetStaticPane(kProjectPane)) : nullptr;
}

// Shifts the cursor by half the free width: with 250 available and an item of 100 it moves 75. An
// item wider than the region stays at the left edge instead of moving off it.
void CentreNext(float width)
{
    const float free = ImGui::GetContentRegionAvail().x - width;
    if (free > 0.0f) {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + free * 0.5f);
    }
}

} // namespace

// Brings the object side back even when the same object is chosen again, which UpdatePane can't
// notice because the id has not changed.
void InspectorPane::ObjectChosen()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (auto* inspector = editor != nullptr ? dynamic_cast<InspectorPane*>(editor->GetStaticPane(kInspectorPane))
                                            : nullptr) {
        inspector->SetObjectSelectionFrame(ImGui::GetFrameCount());
    }
}

void InspectorPane::BeginPane(const EditorUIFrameParameters&)
{
    // Applies to the next window begun, so it has to come before BeginDockedWindow; the first-use
    // condition leaves a position restored from saved layout alone.
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_AlwaysVerticalScrollbar);
}

void InspectorPane::UpdatePane(EditorUIFrameParameters&)
{
    const int frame = ImGui::GetFrameCount();
    const uint64_t id = GetSelectedID(0);
    if (id != mLastObjectID) {
        mObjectSelectionFrame = frame;
        mLastObjectID = id;
    }
    const ProjectPane* project = GetProjectPane();
    DirectoryItem* item = project != nullptr ? project->GetSelectedItem() : nullptr;
    // Paths are compared rather than item pointers, and a missing item leaves the last path and
    // its stamp as they were.
    if (item != nullptr && item->relativePath != mLastFilePath) {
        mLastFilePath = item->relativePath;
        mFileSelectionFrame = frame;
        // A negative value means not read yet, so DisplayFlipbookCompression fetches the new
        // file's own value instead of keeping the previous one's.
        mFlipbookCompression = -1.0f;
    }
    // A tie goes to the file. Since no object stamp is later than the current frame, a newly
    // picked file is drawn on the very frame of its pick, which DisplayFileInspector relies on to
    // add its import settings.
    mShowsObject = mObjectSelectionFrame > mFileSelectionFrame;
    if (mShowsObject) {
        DisplayGameObjectInspector(id);
    } else {
        DisplayFileInspector(item);
    }
}

void InspectorPane::DisplayGameObjectInspector(uint64_t objectID)
{
    // The all-ones id stands for no selection.
    if (objectID == uint64_t(-1)) {
        return;
    }
    ::ObjectInfo info = {};
    if (DescribeObject(&info, objectID)->name == nullptr && GetObjectName(objectID) == nullptr &&
        info.componentCount == 0) {
        // Not a live object: the record stayed as it was.
        return;
    }
    DisplayTransform(objectID, info);
    for (int i = 0; i < info.componentCount; ++i) {
        // The group turns the whole section into one item, so the context menu called after
        // EndGroup answers a right click anywhere on it.
        ImGui::BeginGroup();
        const FieldEditResult result = DisplayComponent(objectID, i);
        ImGui::EndGroup();
        if (result == FIELD_EDIT_REMOVE_COMPONENT) {
            DeleteComponent(objectID, i);
            // The indices after it moved down: the rest is drawn next frame.
            break;
        }
        CopyComponentMenu(objectID, i);
    }
    // The spacer takes the height left above the footer, so the empty area can be right-clicked to
    // paste. With a font size of 13 the footer reserves 78: 300 available gives a spacer of 222,
    // while 50 available gives the minimum of 10.
    const float reserved = GetSnippetPath(objectID) != nullptr ? kSnippetFooterLines * ImGui::GetFontSize() : 0.0f;
    const ImVec2 available = ImGui::GetContentRegionAvail();
    ImGui::Dummy(ImVec2(std::max(available.x, 1.0f), std::max(available.y - reserved, kSpacerMinimum)));
    CopyComponentMenu(objectID, -1);
    DisplaySnippetFooter(objectID);
}

// Attaches to the item submitted last, so it must directly follow the group or spacer it belongs
// to. The popup is named explicitly because those items have no id of their own, and the index
// keeps the components' menus apart. Index -1 is the empty area, where only pasting is possible.
void InspectorPane::CopyComponentMenu(uint64_t objectID, int index)
{
    const char* name = index >= 0 ? PaneRows::IdLabel("##_CopyComponentMenu_", uint64_t(index))
                                  : "##_CopyComponentMenu_End";
    if (!ImGui::BeginPopupContextItem(name)) {
        return;
    }
    if (ImGui::MenuItem("Copy Component", nullptr, false, index >= 0)) {
        CopyComponent(objectID, index);
    }
    if (ImGui::MenuItem("Paste Component", nullptr, false, CanPasteComponent())) {
        PasteComponent(objectID);
    }
    ImGui::EndPopup();
}

// Changed and committed cells are both written back at once. A removal request is only passed on,
// because the caller's loop has to stop after the deletion.
FieldEditResult InspectorPane::DisplayComponent(uint64_t objectID, int index)
{
    const StructDescription* description = GetComponentDescription(objectID, index);
    FieldInstance* fields = GetComponentFields(objectID, index);
    // A component without fields (a sprite animation) has a description and no cells.
    if (description == nullptr) {
        return FIELD_EDIT_NONE;
    }
    VariableField::Context context;
    context.objectID = objectID;
    const FieldEditResult result = mEditors.Display(context, description, fields, index);
    if (fields != nullptr && (result == FIELD_EDIT_CHANGED || result == FIELD_EDIT_COMMITTED)) {
        UpdateComponentFields(objectID, index, fields);
    }
    return result;
}

// Draws nothing for an object without a snippet path, the same test by which the caller reserves
// the space. The button appears on the snippet's root object only.
void InspectorPane::DisplaySnippetFooter(uint64_t objectID)
{
    const char* snippet = GetSnippetPath(objectID);
    if (snippet == nullptr) {
        return;
    }
    // Copied: saving the snippet may change the text the command handed out.
    const std::string path = snippet;
    ImGui::NewLine();
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    const std::string line = "Snippet source: " + path;
    CentreNext(ImGui::CalcTextSize(line.c_str()).x);
    ImGui::TextUnformatted(line.c_str());
    if (IsSnippetRoot(objectID)) {
        const char* label = "Apply Changes to Snippet";
        // A button is as wide as its label plus the frame padding on both sides, so both are
        // counted when centring.
        CentreNext(ImGui::CalcTextSize(label).x + 2.0f * ImGui::GetStyle().FramePadding.x);
        if (ImGui::Button(label)) {
            SaveObjectToSnippet(objectID, path.c_str());
        }
    }
    ImGui::PopFont();
}

// Decides whether an edit is accepted. With a variable bound the text is ignored and value is
// kept: id 65536 is accepted, 65535 refused. Id 0 means no binding, and the text must then parse
// as a number.
bool InspectorPane::ApplyNumberEdit(const std::string& text, uint64_t variableID, float& value)
{
    if (variableID != 0) {
        return variableID >= kFirstUserVariable;
    }
    return ParseFiniteFloat(text, value);
}

// Returns the x position where the row's fields start, which Captions needs later to line up its
// text beneath them.
float InspectorPane::BeginRow(const char* label)
{
    const float indent = ImGui::GetContentRegionAvail().x * INDENT_PERCENT;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine(indent);
    return ImGui::GetCursorPosX();
}

// Each field is edited through local copies of its binding, and the record takes them over only
// when ApplyNumberEdit accepts, so a refused variable or unreadable number leaves the object's
// binding as it was. Labels are indexed from firstField: field 3 in the scale row uses labels[1].
void InspectorPane::NumberFields(const char* const* labels, int firstField, int count, uint64_t objectID,
                                 ::ObjectInfo& info)
{
    for (int field = firstField; field < firstField + count; ++field) {
        if (field != firstField) {
            ImGui::SameLine();
        }
        TransformSlot slot = SlotOf(info, field);
        VariableField::Context context;
        context.objectID = objectID;
        context.fieldIndex = field;
        VariableField::NumberFieldData data;
        data.showLabel = false;
        data.variableMode = 0;
        std::string text;
        uint64_t variable = *slot.variable;
        uint64_t owner = *slot.owner;
        if (VariableField::FloatField(labels[field - firstField], *slot.value, context, variable, owner, text,
                                      data) == FIELD_EDIT_NONE) {
            continue;
        }
        // Parsed into a copy so that a failed parse can't reach the record.
        float value = *slot.value;
        if (ApplyNumberEdit(text, variable, value)) {
            *slot.value = value;
            *slot.variable = variable;
            *slot.owner = owner;
            UpdateObjectInfo(objectID, info);
        }
    }
}

// Centres each caption on its field. With column 100 and a caption 8 wide, the first starts at 100
// + 45 - 4 = 141; with an item spacing of 8, the second starts at 100 + 135 + 8 - 2 - 4 = 237.
// labels[1] is read only when count is above 1, as the rotation row passes a single label.
void InspectorPane::Captions(float column, const char* const* labels, int count)
{
    ImGui::SetCursorPosX(column + kFirstCaption - ImGui::CalcTextSize(labels[0]).x * 0.5f);
    ImGui::TextDisabled("%s", labels[0]);
    if (count > 1) {
        ImGui::SameLine(column + kSecondCaption + ImGui::GetStyle().ItemSpacing.x - 2.0f -
                        ImGui::CalcTextSize(labels[1]).x * 0.5f);
        ImGui::TextDisabled("%s", labels[1]);
    }
}

void InspectorPane::DisplayTransform(uint64_t objectID, ::ObjectInfo& info)
{
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    // The text is held in a member because info.name points into it after an edit, and the later
    // rows of the same frame send that record again.
    mName = info.name != nullptr ? info.name : "";
    BeginRow("Name");
    // Leaves room on the same line for the flags glyph and the gap before it.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - kFlagsButtonWidth - ImGui::GetStyle().ItemSpacing.x);
    if (EditField::TextInput("##_Name", EditField::kContinuous, mName)) {
        info.name = mName.c_str();
        UpdateObjectInfo(objectID, info);
    }
    ImGui::SameLine();
    // The caret-down glyph of the icon font.
    ImGui::TextUnformatted("\xEF\x83\x97");
    // Plain text has no click result of its own, so the click is tested on the last item, before
    // anything else is submitted.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        ImGui::OpenPopup("##flagsMenu");
    }
    if (ImGui::BeginPopup("##flagsMenu")) {
        const uint64_t flags = GetObjectFlags(objectID);
        if (ImGui::MenuItem("Ignore Camera Pan", nullptr, (flags & kIgnoreCameraPan) != 0)) {
            SetObjectFlags(objectID, flags ^ kIgnoreCameraPan);
        }
        if (ImGui::MenuItem("Ignore Camera Zoom", nullptr, (flags & kIgnoreCameraZoom) != 0)) {
            SetObjectFlags(objectID, flags ^ kIgnoreCameraZoom);
        }
        ImGui::EndPopup();
    }
    // A locked object greys out position, scale, rotation and the inherit toggle; the name and the
    // flags menu come before this and stay usable.
    ImGui::BeginDisabled(info.locked == 1);
    static constexpr const char* kAxes[] = {"X", "Y"};
    static constexpr const char* kDegrees[] = {"Degrees"};
    // Position and scale both label their fields X and Y, so each row needs its own id scope to
    // keep the widgets distinct.
    ImGui::PushID("position_");
    float column = BeginRow("Position");
    NumberFields(kAxes, 0, 2, objectID, info);
    Captions(column, kAxes, 2);
    ImGui::PopID();
    ImGui::PushID("scale_");
    column = BeginRow("Scale");
    NumberFields(kAxes, 2, 2, objectID, info);
    Captions(column, kAxes, 2);
    ImGui::PopID();
    ImGui::PushID("rotation_");
    column = BeginRow("Rotation");
    NumberFields(kDegrees, 4, 1, objectID, info);
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::PushID("inherit_rotation_");
    bool inherit = info.inheritRotation != 0;
    if (ImGui::Toggle("##_objInfo_Rotation", &inherit, MakeToggleStyle(!EditorColors::IsDarkMode()))) {
        info.inheritRotation = inherit ? 1 : 0;
        UpdateObjectInfo(objectID, info);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("Inherit");
    ImGui::PopID();
    // Drawn after the toggle, since a caption starts a new line and would otherwise push the
    // toggle off the rotation row. column still holds the start of that row.
    Captions(column, kDegrees, 1);
    ImGui::EndDisabled();
    ImGui::PopFont();
}

// A null item or one that is not a file, such as a folder, fails the cast and leaves the pane
// empty.
void InspectorPane::DisplayFileInspector(DirectoryItem* item)
{
    auto* file = dynamic_cast<FileDescription*>(item);
    if (file == nullptr) {
        return;
    }
    // Asked every frame until the picture comes.
    if (file->thumbnail.texture == ThumbnailRecord::kNoTexture) {
        file->RefreshThumbnail();
    }
    const ThumbnailRecord& thumbnail = file->thumbnail;
    // The icon stands in both while there is no texture and while one is still loading.
    if (thumbnail.texture != ThumbnailRecord::kNoTexture && !thumbnail.loading) {
        const ImVec2 size(float(thumbnail.width), float(thumbnail.height));
        CentreNext(size.x);
        // The blend flag travels in the same integer as the texture handle, which is how the
        // renderer is told to draw the picture with alpha.
        ImGui::Image(reinterpret_cast<ImTextureID>(uintptr_t(thumbnail.texture) | ImGui_BgFX::kAlphaBlendFlag), size,
                     ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1), ImGui::GetStyleColorVec4(ImGuiCol_Border));
    } else {
        ImGui::NewLine();
        g_ImGUIContext.PushFontScaled(ImGui_BgFX::Font::Icons, 5.0f);
        const char* icon = FileBrowserText::IconForFile(file);
        CentreNext(ImGui::CalcTextSize(icon).x);
        ImGui::TextUnformatted(icon);
        ImGui::PopFont();
    }
    ImGui::NewLine();
    // Shortening changes the string in place, so it works on a copy and the tooltip can still show
    // the full name.
    std::string shown = file->name;
    const bool shortened = FileBrowserText::TruncateName(shown);
    CentreNext(ImGui::CalcTextSize(shown.c_str()).x);
    ImGui::TextUnformatted(shown.c_str());
    if (shortened && ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", file->name.c_str());
    }
    ImGui::NewLine();
    ImGui::NewLine();
    const char* path = file->relativePath.c_str();
    // Settings are made on the frame the file was picked; an audio set's follow the set every frame.
    const bool picked = mFileSelectionFrame == ImGui::GetFrameCount();
    switch (file->GetFileType()) {
    case FileType::IMAGE:
        if (picked) {
            AddImageImportSettings(path);
        }
        break;
    case FileType::FLIPBOOK:
        if (picked) {
            AddFlipbookImportSettings(path);
        }
        // New settings rebuild only when they change the fringe removal.
        if (DisplayImportSettings(path)) {
            // Rebuilds with the flipbook's current compression, not the slider's value, which
            // counts only once Apply is pressed.
            RecompressFlipbook(path, GetFlipbookCompression(path));
        }
        DisplayFlipbookCompression(path);
        // Returns instead of breaking, because the settings were already drawn above and the call
        // after the switch would draw them twice.
        return;
    case FileType::ASEPRITE:
        if (picked) {
            AddAsepriteImportSettings(path);
        }
        break;
    case FileType::AUDIO_SET:
        AddAudioSetImportSettings(path);
        break;
    default:
        return;
    }
    DisplayImportSettings(path);
}

// The value is asked for each frame until it is no longer negative, and nothing is drawn before
// that. From then on the member holds the slider's position, so dragging isn't overwritten by the
// stored value.
void InspectorPane::DisplayFlipbookCompression(const char* path)
{
    if (mFlipbookCompression < 0.0f) {
        mFlipbookCompression = GetFlipbookCompression(path);  // -1 until the flipbook has loaded
    }
    if (mFlipbookCompression < 0.0f) {
        return;
    }
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    BeginRow("Compression");
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.6f);
    // Clamping also covers typed values, so the member can't turn negative and be mistaken for one
    // not read yet.
    ImGui::SliderFloat("##_Compression", &mFlipbookCompression, 0.0f, 1.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::SameLine();
    if (ImGui::Button("Apply")) {
        RecompressFlipbook(path, mFlipbookCompression);
    }
    ImGui::PopFont();
}

// True when the settings were changed and written back, which the flipbook case uses to trigger a
// rebuild. Without a description or cells, as before the settings have been added, it draws
// nothing and returns false.
bool InspectorPane::DisplayImportSettings(const char* path)
{
    const StructDescription* description = GetImportSettingDescription(path);
    FieldInstance* fields = GetImportSettingFields(path);
    if (description == nullptr || fields == nullptr) {
        return false;
    }
    const FieldEditResult result = DisplayHeaderAndFieldInstances(VariableField::Context(), description, fields, 0);
    if (result != FIELD_EDIT_CHANGED && result != FIELD_EDIT_COMMITTED) {
        return false;
    }
    UpdateImportSettingFields(path, fields);
    // An edit still in progress only updates the settings; the project is saved once the edit is
    // committed, so dragging a value doesn't save on every step.
    if (result == FIELD_EDIT_COMMITTED) {
        EditorUI* editor = WidgetServices::GetEditorUI();
        if (editor != nullptr) {
            editor->SaveProject();
        }
    }
    return true;
}

} // namespace KS

/*
 * Lists the project's achievements as editable rows and writes each edit back through the
 * achievement commands. UpdatePane walks the list by index and hands each id to DrawAchievement,
 * which applies name and type edits itself but only reports a removal. Adding and deleting wait
 * until the rows are drawn, and one project save at the end covers whatever the frame changed.
 */
#include "panes/AchievementsPane.h"

#include <cstdio>
#include <string>

#include "api/AchievementCommands.h"
#include "shell/EditorUI.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"

namespace KS {

const char* const AchievementsPane::TYPE_NAMES[kTypeCount] = {"All or Nothing", "Percentage", "Incremental"};

namespace {

constexpr float kTypeComboWidth = 150.0f;

} // namespace

void AchievementsPane::BeginPane(const EditorUIFrameParameters&)
{
    BeginDockedWindow(ImVec2(450.0f, 640.0f), 0);
}

void AchievementsPane::UpdatePane(EditorUIFrameParameters&)
{
    // Zero stands for no removal. Deleting inside the loop would shift the indices still to be
    // passed to GetAchievementID.
    uint64_t removal = 0;
    bool save = false;
    const int count = GetAchievementCount();
    for (int i = 0; i < count; ++i) {
        // The call stands left of the || so that a save already wanted never skips drawing a row.
        save = DrawAchievement(i, GetAchievementID(i), removal) || save;
        if (i + 1 < count) {
            ImGui::Separator();
        }
    }
    ImGui::NewLine();
    if (ImGui::Button("Add Achievement")) {
        char name[48];
        std::snprintf(name, sizeof(name), "New Achievement %d", count + 1);
        // A name taken already adds nothing; the project is saved all the same.
        AddAchievement(name);
        save = true;
    }
    if (removal != 0) {
        DeleteAchievement(removal);
        save = true;
    }
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (save && editor != nullptr) {
        editor->SaveProject();
    }
}

bool AchievementsPane::DrawAchievement(int index, uint64_t id, uint64_t& removal)
{
    char heading[32];
    std::snprintf(heading, sizeof(heading), "Achievement #%d", index + 1);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(heading);
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ImGui::GetFrameHeight() - 5.0f);
    if (SimpleWidgets::RemoveButton(FieldId("X##%d", index), false)) {
        removal = id;
    }
    ImGui::Indent();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Name:");
    ImGui::SameLine();
    // The whole name is edited, however long.
    const char* stored = GetAchievementName(id);
    std::string name = stored != nullptr ? stored : "";
    if (EditField::TextInput(FieldId("##pset_title_%d", index), EditField::kContinuous, name)) {
        SetAchievementName(id, name.c_str());
    }
    // The edit above stores the name without asking for a save; the save waits until the field
    // reports that editing has finished.
    const bool nameFinished = EditField::Finished();

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Type:");
    ImGui::SameLine();
    int type = GetAchievementType(id);
    // TYPE_NAMES is indexed with this value, so a type outside 0 to 2 is shown as the first one;
    // it is written back only when the combo reports a change.
    if (type < 0 || type >= kTypeCount) {
        type = 0;
    }
    ImGui::SetNextItemWidth(kTypeComboWidth);
    bool changed = nameFinished;
    if (SimpleWidgets::EditableModernCombo(FieldId("##pset_type_%d", index), TYPE_NAMES[type], &type, TYPE_NAMES,
                                           kTypeCount, 0, false)) {
        SetAchievementType(id, type);
        changed = true;
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Associated variable:");
    ImGui::SameLine();
    const char* variable = GetAchievementVariableName(id);
    ImGui::TextUnformatted(variable != nullptr ? variable : "(none)");
    ImGui::Unindent();
    return changed;
}

} // namespace KS

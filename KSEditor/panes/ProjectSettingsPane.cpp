/*
 * Draws the project settings window as a page list on the left and the chosen page on the right,
 * both docked in the window's own dock space. In a visible frame UpdatePane reads the project's
 * record into mInfo, the sidebar sets mSelectedPage and DrawPage calls that page. Widgets edit
 * local copies and hand a change to the project in the same frame, through ApplyInfo or a setter
 * command. A page returns true when the project should be saved too, and UpdatePane does that
 * once, after the content window has ended. Text fields for stored names store while typing but
 * ask for the save when the edit is finished.
 */
#include "panes/ProjectSettingsPane.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api/AccountCommands.h"
#include "api/ClockCommands.h"
#include "api/ExportCommands.h"
#include "api/PlayerCommands.h"
#include "api/ProjectSettingsCommands.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/Toggle.h"
#include "widgets/VariableField.h"
#include "widgets/WidgetServices.h"

namespace KS {

// A name's position is the number stored in the project's originLocation: 0 is "Bottom Left", 1 is
// "Center". Reordering the names would change the meaning of saved projects.
const char* const ProjectSettingsPane::ORIGIN_LOCATION_NAMES[kOriginLocationCount] = {"Bottom Left", "Center"};
// Indexed by the stored resizeBehavior in the same way, so 2 reads "Grow To Fit". New names belong
// at the end, with kResizeBehaviorCount raised to match.
const char* const ProjectSettingsPane::RESIZE_BEHAVIOR_NAMES[kResizeBehaviorCount] = {
    "Dont Resize", "Stretch To Fill", "Grow To Fit", "Preserve Aspect", "Match Window"};

namespace {

// Hashed in both BeginPane and SetupInitialDocking. The two must use the same text, or the layout
// would be built for a dock space that is never shown.
constexpr const char* kDockSpaceName = "ProjectSettingsPane";
// The docking calls find a window by its name, so the layout builder and the Begin calls share
// these two constants.
constexpr const char* kSidebarWindow = "ProjectSidebar";
constexpr const char* kContentWindow = "ProjectContent";
constexpr float kFirstUseWidth = 700.0f;
constexpr float kFirstUseHeight = 500.0f;
constexpr float kNumberFieldWidth = 100.0f;
constexpr float kComboWidth = 175.0f;
constexpr float kTargetFieldWidth = 150.0f;
constexpr float kCheckButtonWidth = 60.0f;
constexpr float kScaleColumnWidth = 100.0f;
constexpr float kSidebarSpacing = 10.0f;
// The range a TCP port can be given by number. Zero is left out: it would ask the system to pick a
// port, and GetMCPUnopenedPort uses it for "nothing to report".
constexpr int kFirstPort = 1;
constexpr int kLastPort = 65535;
constexpr const char* kNotarizationHelp =
    "https://developer.apple.com/documentation/security/customizing-the-notarization-workflow";

struct PageRow {
    const char* label; // an icon-font glyph, two spaces and the page's name
};
// The row order has to follow the page enumerators: DrawSidebar stores the row's index in
// mSelectedPage, and DrawPage switches on that number.
constexpr PageRow kPages[ProjectSettingsPane::kPageCount] = {
    {"\uf013  General"},      {"\uf017  Clocks"},  {"\uf11b  Controller"},
    {"\uf005  Achievements"}, {"\ue4e5  Targets"}, {"\uf1e6  MCP Server"},
};

// A toggle sits a quarter of the font lower than its label's line.
bool LoweredToggle(const char* label, bool* value, bool restoreLine)
{
    // Rounded down so that the line handed back below is a whole number. With a 16 unit font the
    // toggle is then drawn 4 units under it.
    const float line = std::floor(ImGui::GetCursorPosY());
    ImGui::SetCursorPosY(line + ImGui::GetFontSize() * 0.25f);
    const bool changed = ImGui::Toggle(label, value, MakeToggleStyle(!EditorColors::IsDarkMode()));
    // Drawing an item moves the cursor to the next line. With restoreLine it goes back to the
    // label's line, so the caller has to move on itself, by a new column, the table's end or
    // NewLine. Without it, drawing continues below the toggle.
    if (restoreLine) {
        ImGui::SetCursorPosY(line);
    }
    return changed;
}

// Leaves the cursor on the same line, so the next widget drawn lands to the right of the text. The
// frame padding lowers the text to the height of the text inside a framed field.
void Label(const char* text)
{
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
}

bool NumberField(const char* id, int* value, float width)
{
    ImGui::SetNextItemWidth(width);
    // A step of 0 makes ImGui leave out the plus and minus buttons, so the whole width goes to the
    // number.
    return ImGui::InputInt(id, value, 0, 100);
}

bool NameCombo(const char* id, int* value, const char* const* names, int count, float width)
{
    ImGui::SetNextItemWidth(width);
    // A stored value outside the table previews nothing; only a pick writes one.
    return ImGui::Combo(id, value, names, count);
}

} // namespace

void ProjectSettingsPane::BeginPane(const EditorUIFrameParameters&)
{
    // ImHashStr hashes the bare name, without the ID stack of the current window. That is why
    // SetupInitialDocking gets the same ID although it runs at another point of the frame.
    const ImGuiID dockSpace = ImHashStr(kDockSpaceName);
    // Under the menu bar, which a window at the viewport's corner would cover.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->WorkPos, ImGuiCond_FirstUseEver, ImVec2(0.0f, 0.0f));
    // Like the position, used only when ImGui has no saved settings for this window; afterwards
    // the user's own size stands.
    ImGui::SetNextWindowSize(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiCond_FirstUseEver);
    BeginWindow(true, ImGuiWindowFlags_NoCollapse | Dock::WindowFlags_NoDocking);
    if (IsVisible()) {
        // A zero size fills the rest of the window. The dock space is submitted here, ahead of
        // UpdatePane, because ImGui needs it before the windows docked into it begin.
        Dock::DockSpace(dockSpace, ImVec2(0.0f, 0.0f), Dock::DockNodeFlags_HiddenTabBar);
    }
}

void ProjectSettingsPane::UpdatePane(EditorUIFrameParameters& parameters)
{
    if (!IsVisible()) {
        return;
    }
    // Read again in each visible frame, so changes made elsewhere show up and an edit starts from
    // the current record. ApplyInfo writes the whole record back, so a stale copy would undo other
    // changes.
    GetProjectInfo(&mInfo);
    // Drawn before the content, so a click on a page name already shows that page in this frame.
    DrawSidebar();
    bool save = false;
    if (Dock::Begin(kContentWindow, nullptr, 0)) {
        save = DrawPage(parameters);
    }
    // ImGui pairs End with Begin even when Begin returns false, so this stays outside the
    // condition. The same holds in DrawSidebar.
    Dock::End();
    EditorUI* editor = WidgetServices::GetEditorUI();
    // The save waits until the content window is closed, and several changes in one frame lead to
    // one save. Without an editor the changes stay in the project unsaved.
    if (save && editor != nullptr) {
        editor->SaveProject();
    }
}

void ProjectSettingsPane::EndPane(const EditorUIFrameParameters& parameters)
{
    // Cleared before the build, so the layout is made once and later frames keep what the user has
    // rearranged. It waits for EndPane, when this frame's windows have been drawn.
    if (mDockLayoutPending) {
        mDockLayoutPending = false;
        SetupInitialDocking();
    }
    Pane::EndPane(parameters);
}

void ProjectSettingsPane::SetupInitialDocking()
{
    const ImGuiID id = ImHashStr(kDockSpaceName);
    // Drops the nodes left from an earlier layout, so the build starts from one empty node with a
    // known ID.
    Dock::DockBuilderRemoveNode(id);
    Dock::DockBuilderAddNode(id, Dock::DockNodeFlags_DockSpace | Dock::DockNodeFlags_HiddenTabBar);
    Dock::DockBuilderSetNodeSize(id, ImVec2(540.0f, 500.0f));
    Dock::DockBuilderDockWindow(kContentWindow, id);
    ImGuiID left = 0;
    ImGuiID right = 0;
    // A third of the 540 wide space is 180; the next call then asks for 160 for the sidebar. The
    // rest stays with the content.
    Dock::DockBuilderSplitNode(id, ImGuiDir_Left, 1.0f / 3.0f, &left, &right);
    Dock::DockBuilderSetNodeSize(left, ImVec2(160.0f, 500.0f));
    // A split's new node takes no flags of the dock space: the sidebar shows no tab either.
    if (Dock::DockNode* sidebar = Dock::DockBuilderGetNode(left)) {
        sidebar->LocalFlags |= Dock::DockNodeFlags_HiddenTabBar;
    }
    Dock::DockBuilderDockWindow(kSidebarWindow, left);
    Dock::DockBuilderFinish(id);
}

void ProjectSettingsPane::DrawSidebar()
{
    if (Dock::Begin(kSidebarWindow, nullptr, ImGuiWindowFlags_NoResize)) {
        // Draws the rows in kPages order and keeps the index of a clicked one. The selection is
        // held in the pane alone and asks for no save.
        for (int page = 0; page < kPageCount; ++page) {
            if (SimpleWidgets::Selectable(kPages[page].label, kInputTextPlain, page == mSelectedPage)) {
                mSelectedPage = page;
            }
            ImGui::Dummy(ImVec2(0.0f, kSidebarSpacing));
        }
    }
    Dock::End();
}

bool ProjectSettingsPane::DrawPage(EditorUIFrameParameters& parameters)
{
    switch (mSelectedPage) {
    case kGeneral:
        return DrawGeneralPage();
    case kClocks:
        return DrawClocksPage();
    case kController:
        // This page and the achievements page draw themselves through their own UpdatePane. They
        // report no change back, so DrawPage never asks for a save on their behalf.
        mController.UpdatePane(parameters);
        return false;
    case kAchievements:
        mAchievements.UpdatePane(parameters);
        return false;
    case kTargets:
        return DrawTargetsPage();
    case kMCPServer:
        return DrawMCPServerPage();
    default:
        return false;
    }
}

// Stores the whole of mInfo and reads it back, so the rest of the frame works with what the
// project now holds. Callers point a text field of mInfo at a local string just before this call,
// so the string has to outlive it.
void ProjectSettingsPane::ApplyInfo()
{
    SetProjectInfo(&mInfo);
    GetProjectInfo(&mInfo);
}

// ---------------------------------------------------------------------------
// General

bool ProjectSettingsPane::DrawGeneralPage()
{
    // Measured before the page indents anything: 15% of the full content width, so 90 for a width
    // of 600.
    const float indent = ImGui::GetContentRegionAvail().x * 0.15f;
    ImGui::TextUnformatted("Title and Copyright");
    ImGui::Indent();
    bool save = DrawTitleRows(indent);
    ImGui::Unindent();
    ImGui::NewLine();
    ImGui::TextUnformatted("Display Details");
    ImGui::Indent();
    // The drawing call stands to the left of the "or" on purpose. The other way round, a save
    // already wanted would skip the call and the section would vanish for that frame. The same
    // order is used throughout the pages.
    save = DrawDisplayDetails() || save;
    ImGui::Unindent();
    ImGui::NewLine();
    ImGui::TextUnformatted("Grid and Rulers");
    ImGui::Indent();
    save = DrawGridAndRulers() || save;
    ImGui::Unindent();
    ImGui::NewLine();
    return DrawFirstScene() || save;
}

bool ProjectSettingsPane::DrawTitleRows(float indent)
{
    // Ties a label and a widget ID to the text field of ProjectInfo they edit, by pointer to
    // member, so one loop serves the three rows.
    struct TitleRow {
        const char* label;
        const char* id;
        const char* ::ProjectInfo::*field;
    };
    static constexpr TitleRow kRows[] = {
        {"Title:", "##pset_title", &::ProjectInfo::title},
        {"Company:", "##pset_company", &::ProjectInfo::company},
        {"Copyright:", "##pset_copyright", &::ProjectInfo::copyright},
    };
    bool save = false;
    for (const TitleRow& row : kRows) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(row.label);
        ImGui::SameLine();
        // Indent sets the cursor to a fixed column, even in the middle of a line. The three fields
        // therefore start at the same place however wide their labels are.
        ImGui::Indent(indent);
        // The whole stored text is edited, however long.
        std::string text = mInfo.*row.field != nullptr ? mInfo.*row.field : "";
        if (EditField::TextInput(row.id, EditField::kContinuous, text)) {
            // Borrowed from a string that ends with this turn of the loop, so ApplyInfo has to
            // follow at once.
            mInfo.*row.field = text.c_str();
            ApplyInfo();
        }
        // Speaks of the field just drawn, so it is asked before another one is. Typing has already
        // stored the text; this adds the save when the edit ends.
        save = EditField::Finished() || save;
        ImGui::Unindent(indent);
    }
    return save;
}

bool ProjectSettingsPane::DrawDisplayDetails()
{
    // EndTable may be called only when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable("##_window_size_table", 5, ImGuiTableFlags_SizingFixedFit)) {
        return false;
    }
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    // Each row pairs a stage size on the left with a named setting on the right. The size is a
    // pointer to a local above, while the setting is a member of mInfo.
    struct SizeRow {
        const char* label;
        const char* field;
        int* size;
        const char* settingLabel;
        const char* combo;
        int32_t(::ProjectInfo::*setting);
        const char* const* names;
        int count;
    };
    const SizeRow rows[] = {
        {"Width:", "##pset_wPixels", &width, "Origin Location:", "##pset_oLocation", &::ProjectInfo::originLocation,
         ORIGIN_LOCATION_NAMES, kOriginLocationCount},
        {"Height:", "##pset_hPixels", &height, "Resize Behavior:", "##pset_resizeBehav",
         &::ProjectInfo::resizeBehavior, RESIZE_BEHAVIOR_NAMES, kResizeBehaviorCount},
    };
    bool save = false;
    bool sized = false;
    for (const SizeRow& row : rows) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        Label(row.label);
        ImGui::TableSetColumnIndex(1);
        int typed = *row.size;
        // A stage under one unit would divide by zero in the stage's mapping; the field shows the stored size again.
        if (NumberField(row.field, &typed, kNumberFieldWidth) && typed >= 1) {
            *row.size = typed;
            // Only noted here, since the stage takes both sizes in one call after the table.
            // Typing 800 for the width of a 1280 by 720 stage ends in SetViewportSize(800, 720).
            sized = true;
        }
        ImGui::SameLine();
        ImGui::TextUnformatted("Pixels");
        // Column 2 is left empty, as a gap between the two halves of the row.
        ImGui::TableSetColumnIndex(3);
        Label(row.settingLabel);
        ImGui::TableSetColumnIndex(4);
        int value = mInfo.*row.setting;
        if (NameCombo(row.combo, &value, row.names, row.count, kComboWidth)) {
            mInfo.*row.setting = value;
            ApplyInfo();
            save = true;
        }
    }
    ImGui::EndTable();
    if (sized) {
        SetViewportSize(width, height);
        save = true;
    }

    if (ImGui::BeginTable("##_display_options_table", 5, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        Label("Allow window to be resized");
        // The project keeps no resizable flag: the toggle falls back to off and a click only saves.
        bool resizable = false;
        save = LoweredToggle("##resize", &resizable, true) || save;
        ImGui::TableSetColumnIndex(3);
        Label("Use anti aliasing");
        bool antiAliasing = mInfo.antiAliasing;
        if (LoweredToggle("##antialiasing", &antiAliasing, true)) {
            mInfo.antiAliasing = antiAliasing;
            ApplyInfo();
            save = true;
        }
        ImGui::EndTable();
    }
    Label("Allow Brindlecot to collect anonymous usage statistics");
    bool analytics = mInfo.analyticsEnabled;
    if (LoweredToggle("##stats", &analytics, false)) {
        mInfo.analyticsEnabled = analytics;
        ApplyInfo();
        save = true;
    }
    // The toggle was drawn a quarter of the font lower and the cursor was not put back, so this
    // takes that quarter off again before the small print.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetFontSize() * 0.25f);
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    ImGui::TextWrapped("The data we collect is anonymous, and isn't shared with anyone else.  We'll use this "
                       "information to improve the Kestrine Editor in future versions.");
    ImGui::PopFont();
    return save;
}

bool ProjectSettingsPane::DrawGridAndRulers()
{
    if (!ImGui::BeginTable("##_grid_ruler_table", 5, ImGuiTableFlags_SizingFixedFit)) {
        return false;
    }
    bool save = false;
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    Label("Grid Units:");
    ImGui::TableSetColumnIndex(1);
    int grid = mInfo.gridUnits;
    if (NumberField("##pset_grUnits", &grid, kNumberFieldWidth)) {
        mInfo.gridUnits = grid;
        ApplyInfo();
        save = true;
    }
    ImGui::TableSetColumnIndex(3);
    Label("Ruler Units:");
    ImGui::TableSetColumnIndex(4);
    int ruler = mInfo.rulerUnits;
    if (NumberField("##pset_rulUnits", &ruler, kNumberFieldWidth)) {
        mInfo.rulerUnits = ruler;
        ApplyInfo();
        save = true;
    }
    ImGui::EndTable();
    return save;
}

bool ProjectSettingsPane::DrawFirstScene()
{
    VariableField::Context context;
    context.objectID = uint64_t(-1);
    context.fieldIndex = 0;
    std::string path;
    const FieldEditResult result = VariableField::AssetReferenceField("First Scene", mInfo.firstScene, context, path, true);
    if (result == FIELD_EDIT_NONE) {
        return false;
    }
    // Points into the local path, which lives until the function returns, so ApplyInfo can still
    // read it.
    mInfo.firstScene = path.c_str();
    ApplyInfo();
    // Typing saves when the field is left; a drop or the clear button saves at once.
    return result == FIELD_EDIT_COMMITTED || !ImGui::GetIO().WantTextInput;
}

// ---------------------------------------------------------------------------
// Clocks

bool ProjectSettingsPane::DrawClocksPage()
{
    ImGui::Indent();
    bool save = false;
    // The row whose remove button was pressed; -1 means none, as 0 is a real index.
    int removal = -1;
    // While the player runs, clocks can still be renamed and rescaled, but the add field and the
    // remove buttons are not drawn, so the list keeps its length.
    const bool running = IsPlayerRunning();
    constexpr ImGuiTableFlags kTableFlags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg |
                                            ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit;
    if (ImGui::BeginTable("##_clock_table", 2, kTableFlags)) {
        ImGui::TableSetupColumn("Clock Name", ImGuiTableColumnFlags_WidthStretch,
                                ImGui::GetContentRegionAvail().x - kScaleColumnWidth);
        ImGui::TableSetupColumn("Time Scale", ImGuiTableColumnFlags_WidthFixed, kScaleColumnWidth);
        ImGui::TableHeadersRow();
        const int count = GetClockCount();
        for (int i = 0; i < count; ++i) {
            ImGui::TableNextRow();
            // The default clock is the project's own: never renamed, rescaled or removed here.
            ImGui::BeginDisabled(i == 0);
            ImGui::TableSetColumnIndex(0);
            // ImGui reads a tiny negative width as "up to the right edge".
            ImGui::SetNextItemWidth(-FLT_MIN);
            std::string name = GetClockName(i);
            // The row index in the ID keeps the fields apart; with one shared ID, ImGui would
            // treat them as the same field.
            if (EditField::TextInput(FieldId("##_clockName_%d", i), EditField::kContinuous, name)) {
                SetClockName(i, name.c_str());
            }
            save = EditField::Finished() || save;
            ImGui::TableSetColumnIndex(1);
            // Keeps 20 units free for the remove button that follows on the same line.
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 20.0f);
            float scale = GetClockTimeScale(i);
            if (ImGui::InputFloat(FieldId("##_clockScale_%d", i), &scale, 0.0f, 0.0f, "%.3f")) {
                SetClockTimeScale(i, scale);
                save = true;
            }
            if (i >= 1 && !running) {
                ImGui::SameLine();
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.3f);
                if (SimpleWidgets::RemoveButton(FieldId("##_delete_%d", i), false)) {
                    // Only remembered here. Deleting inside the loop would shift the later clocks
                    // while count still held the old number: with 4 clocks, index 3 would no
                    // longer exist.
                    removal = i;
                }
            }
            // Needed for the enabled rows too: BeginDisabled(false) also opens a scope that has to
            // be closed.
            ImGui::EndDisabled();
        }
        ImGui::EndTable();
    }
    if (!running) {
        std::string added;
        ImGui::SetNextItemWidth(-FLT_MIN);
        // The string starts empty in each frame and is filled only on commit, so the field is
        // blank again, with its hint, after a clock is added. The new clock gets a time scale of
        // 1.
        if (EditField::TextInputWithHint("##_clock_blank", "Add new clock", EditField::kOnCommit, added,
                                         ImGuiInputTextFlags_AutoSelectAll)) {
            AddNewClock(added.c_str(), 1.0f);
            save = true;
        }
        if (removal >= 0) {
            DeleteClock(removal);
            save = true;
        }
    }
    ImGui::Unindent();
    return save;
}

// ---------------------------------------------------------------------------
// Targets

bool ProjectSettingsPane::DrawTargetsPage()
{
    ImGui::Indent();
    bool save = false;
    // The ID of a target to delete, set by DrawTarget; 0 means none.
    uint64_t removal = 0;
    const int count = GetExportTargetCount();
    for (int i = 0; i < count; ++i) {
        // Keeps the widgets of different targets apart. Some carry no index of their own, such as
        // the "Check" button and the two "Copy" buttons of the notarization help.
        ImGui::PushID(i);
        save = DrawTarget(i, GetExportTargetID(i), removal) || save;
        ImGui::PopID();
        if (i + 1 < count) {
            ImGui::NewLine();
            ImGui::Separator();
        }
    }
    ImGui::NewLine();
    if (ImGui::Button("Add Target")) {
        AddExportTarget();
        save = true;
    }
    // Done after the loop, so that count and the indexes hold while targets are drawn. Going by ID
    // rather than by index, it is not affected by a target added just above.
    if (removal != 0) {
        DeleteExportTarget(removal);
        save = true;
    }
    ImGui::Unindent();
    return save;
}

// Draws one target and returns whether the project should be saved. The index is only for the
// heading and widget IDs; commands take the ID. Sections that depend on the target's type are
// drawn only when the export commands report support for them.
bool ProjectSettingsPane::DrawTarget(int index, uint64_t id, uint64_t& removal)
{
    char header[32];
    // Counts from 1 for the reader, so index 0 is "Target #1".
    std::snprintf(header, sizeof(header), "Target #%d", index + 1);
    SimpleWidgets::DisplayHeader(header, false);
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 5.0f);
    if (SimpleWidgets::RemoveButton(FieldId("X##target_%d", index), false)) {
        // The rest of the target is still drawn in this frame; the caller deletes it once its loop
        // is done.
        removal = id;
    }
    ImGui::Indent();
    bool save = false;

    Label("Name:");
    const char* stored = GetExportTargetName(id);
    std::string name = stored != nullptr ? stored : "";
    if (EditField::TextInput(FieldId("##target_name_%d", index), EditField::kContinuous, name)) {
        SetExportTargetName(id, name.c_str());
    }
    save = EditField::Finished() || save;

    Label("Export for:");
    // Filled in order from type 0, so a name's position is the type's number and the combo's index
    // can be stored as it is.
    std::vector<const char*> types;
    for (int type = 0; type < GetExportTargetTypeCount(); ++type) {
        types.push_back(GetExportTargetTypeName(type));
    }
    int type = GetExportTargetType(id);
    if (NameCombo(FieldId("##target_type_%d", index), &type, types.data(), int(types.size()), kTargetFieldWidth)) {
        SetExportTargetType(id, type);
        save = true;
    }

    // Asked after the type has been stored, so a newly picked type decides which sections follow
    // in this same frame.
    if (ExportTargetHasAddress(id)) {
        save = DrawTargetAddress(index, id) || save;
    }
    if (ExportTargetSupportsSteamAppID(id)) {
        Label("Steam App ID:");
        int steam = int(GetExportTargetSteamAppID(id));
        // The setter takes an unsigned number, so a negative entry is dropped: -5 would otherwise
        // turn into a huge ID. The field then shows the stored ID again in the next frame.
        if (NumberField(FieldId("##target_steamid_%d", index), &steam, kTargetFieldWidth) && steam >= 0) {
            SetExportTargetSteamAppID(id, uint32_t(steam));
            save = true;
        }
    }
    if (ExportTargetSupportsSigning(id)) {
        save = DrawTargetSigning(index, id) || save;
    }

    ExportQualitySettings quality{};
    // The settings are read as a whole, changed in one member and written back as a whole, which
    // leaves the others as they were.
    GetExportTargetQualitySettings(id, &quality);
    Label("Clamp Images:");
    bool clamp = quality.clampImages != 0;
    if (LoweredToggle(FieldId("##target_clamp_%d", index), &clamp, false)) {
        quality.clampImages = clamp ? 1 : 0;
        SetExportTargetQualitySettings(id, &quality);
        save = true;
    }
    // Tests the value after the toggle, so the field appears in the frame of the click. Switching
    // the clamp off only hides the dimension; its stored value is kept for the next time.
    if (clamp) {
        Label("Max Image Dimension:");
        int dimension = quality.maxImageDimension;
        if (NumberField(FieldId("##target_maxdim_%d", index), &dimension, kNumberFieldWidth)) {
            quality.maxImageDimension = dimension;
            SetExportTargetQualitySettings(id, &quality);
            save = true;
        }
    }

    VariableField::Context context;
    context.objectID = uint64_t(-1);
    context.fieldIndex = index;
    std::string scene;
    const FieldEditResult edit =
        VariableField::AssetReferenceField("Override First Scene", GetExportTargetFirstScene(id), context, scene, true);
    if (edit != FIELD_EDIT_NONE) {
        SetExportTargetFirstScene(id, scene.c_str());
        // The rule of DrawFirstScene: while the user is typing, the path is stored but the save
        // waits for the commit. Changes made without an active text field are saved at once.
        save = edit == FIELD_EDIT_COMMITTED || !ImGui::GetIO().WantTextInput || save;
    }
    ImGui::Unindent();
    return save;
}

bool ProjectSettingsPane::DrawTargetAddress(int index, uint64_t id)
{
    bool save = false;
    Label("Project name:");
    const char* stored = GetExternalDeploymentAddress(id);
    std::string address = stored != nullptr ? stored : "";
    ImGui::SetNextItemWidth(kTargetFieldWidth);
    if (EditField::TextInput(FieldId("##external_deployment_address_%d", index), EditField::kContinuous, address)) {
        SetExternalDeploymentAddress(id, address.c_str());
    }
    // The name is checked when the edit ends, not at each key. The button below repeats the check
    // without an edit.
    if (EditField::Finished()) {
        CheckExternalDeploymentAddress(address.c_str());
        save = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Check", ImVec2(kCheckButtonWidth, 0.0f))) {
        CheckExternalDeploymentAddress(GetExternalDeploymentAddress(id));
    }
    ImGui::TextWrapped("The project name will be used in the game's permanent URL.  The Project Name cannot be "
                       "changed after the project is listed as 'Published' on KestrineHub.");
    // Asked for again because the pointer from the top was taken before the field may have stored
    // a new name.
    stored = GetExternalDeploymentAddress(id);
    if (IsValidExternalDeploymentAddress(stored)) {
        ImGui::TextDisabled("%s/p/%s/", GetKestrineHubAddress(), stored);
        const char* message = GetExternalDeploymentAddressMessage();
        if (message != nullptr && message[0] != '\0') {
            if (ExternalDeploymentAddressUnavailable()) {
                ImGui::PushStyleColor(ImGuiCol_Text, EditorColors::Get(EditorColors::ErrorText));
                // Passed as an argument, not as the format, so a percent sign in the message is
                // shown as plain text.
                ImGui::TextWrapped("%s", message);
                ImGui::PopStyleColor();
            } else {
                ImGui::TextDisabled("%s", message);
            }
        }
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, EditorColors::Get(EditorColors::ErrorText));
        ImGui::TextWrapped("Use lower case letters, numbers and hyphens only, starting with a letter or number.");
        ImGui::PopStyleColor();
    }
    ImGui::NewLine();
    return save;
}

bool ProjectSettingsPane::DrawTargetSigning(int index, uint64_t id)
{
    bool save = false;
    const int count = GetSigningIdentityCount();
    Label("Sign With Developer ID:");
    bool sign = GetExportTargetSignEnabled(id);
    // With no identity to sign with, the toggle shows the stored choice but can't be changed.
    // Returning here leaves the target's settings untouched, so they apply again once a
    // certificate is found.
    if (count == 0) {
        ImGui::BeginDisabled();
        LoweredToggle(FieldId("##target_sign_%d", index), &sign, false);
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::TextDisabled("No Developer ID certificates found in your keychain.");
        ImGui::NewLine();
        return false;
    }
    if (LoweredToggle(FieldId("##target_sign_%d", index), &sign, false)) {
        SetExportTargetSignEnabled(id, sign);
        save = true;
    }
    if (sign) {
        std::vector<const char*> identities;
        const char* stored = GetExportTargetSigningIdentity(id);
        // Stays 0 when the stored name is not in the list, which makes the first identity the
        // fallback. The list has at least one entry here, because a count of 0 has already
        // returned.
        int selected = 0;
        for (int k = 0; k < count; ++k) {
            identities.push_back(GetSigningIdentityName(k));
            if (stored != nullptr && std::string(stored) == identities.back()) {
                selected = k;
            }
        }
        // A signing target always names a listed identity: the first when its own is gone.
        if (stored == nullptr || std::string(stored) != identities[selected]) {
            // Runs from drawing alone, without a click. If "C" is stored and the list holds "A"
            // and "B", selected is still 0, so "A" is stored and the project is saved.
            SetExportTargetSigningIdentity(id, identities[selected]);
            save = true;
        }
        Label("Certificate:");
        ImGui::SetNextItemWidth(-FLT_MIN);
        if (ImGui::Combo(FieldId("##target_identity_%d", index), &selected, identities.data(), count)) {
            SetExportTargetSigningIdentity(id, identities[selected]);
            save = true;
        }
        Label("Notarize With Apple:");
        bool notarize = GetExportTargetNotarizeEnabled(id);
        if (LoweredToggle(FieldId("##target_notarize_%d", index), &notarize, false)) {
            SetExportTargetNotarizeEnabled(id, notarize);
            save = true;
        }
        // Shown only under an enabled signing toggle. Turning signing off hides this part but does
        // not clear the notarize setting or the profile name.
        if (notarize) {
            Label("Keychain Profile Name:");
            const char* profileText = GetExportTargetNotarizationProfile(id);
            std::string profile = profileText != nullptr ? profileText : "";
            ImGui::SetNextItemWidth(-FLT_MIN);
            if (EditField::TextInput(FieldId("##target_profile_%d", index), EditField::kContinuous, profile)) {
                SetExportTargetNotarizationProfile(id, profile.c_str());
            }
            save = EditField::Finished() || save;
            DrawNotarizationHelp();
        }
    }
    ImGui::NewLine();
    return save;
}

void ProjectSettingsPane::DrawNotarizationHelp()
{
    // Held as constants so that the command shown and the one put on the clipboard can't differ.
    static constexpr const char* kStoreCommand = "xcrun notarytool store-credentials";
    static constexpr const char* kHistoryCommand = "xcrun notarytool history --keychain-profile <name>";
    ImGui::TextDisabled("To create a new Keychain profile, enter in Terminal:");
    ImGui::TextDisabled("  %s", kStoreCommand);
    ImGui::SameLine();
    if (ImGui::SmallButton("Copy##xcrun-credentials")) {
        ImGui::SetClipboardText(kStoreCommand);
    }
    ImGui::TextDisabled("To check existing profiles, enter:");
    ImGui::TextDisabled("  %s", kHistoryCommand);
    ImGui::SameLine();
    if (ImGui::SmallButton("Copy##xcrun-history")) {
        ImGui::SetClipboardText(kHistoryCommand);
    }
    ImGui::TextDisabled("See ");
    if (SimpleWidgets::TextURL("Apple's documentation on notarization", kNotarizationHelp,
                               EditorColors::Get(EditorColors::LinkText), true, false)) {
        OpenURL(kNotarizationHelp);
    }
}

// ---------------------------------------------------------------------------
// MCP Server

bool ProjectSettingsPane::DrawMCPServerPage()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    ImGui::Indent();
    Label("Enable MCP Server");
    bool enabled = GetMCPEnabled();
    const bool toggled = LoweredToggle("##mcp_enabled", &enabled, true);
    if (toggled) {
        // Stored before the editor is notified, so that whatever reacts to the notice reads the
        // new setting.
        SetMCPEnabled(enabled);
        if (editor != nullptr) {
            editor->NotifyProjectLoaded();
        }
    }
    bool save = toggled;
    ImGui::NewLine();
    // Zero means there is no failed port to report, and is also used when there is no editor to
    // ask.
    const int unopened = editor != nullptr ? editor->GetMCPUnopenedPort() : 0;
    if (unopened != 0) {
        ImGui::PushStyleColor(ImGuiCol_Text, EditorColors::Get(EditorColors::ErrorText));
        ImGui::Text("Not running: port %d could not be opened.", unopened);
        ImGui::PopStyleColor();
    }
    ImGui::NewLine();

    Label("Port:");
    int port = GetMCPPort();
    ImGui::SetNextItemWidth(kNumberFieldWidth);
    // With EnterReturnsTrue a number counts only once Enter is pressed, so half-typed ports are
    // not stored. An entry such as 70000 fails the range test and the stored port stays.
    if (ImGui::InputInt("##mcp_port", &port, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue) && port >= kFirstPort &&
        port <= kLastPort) {
        SetMCPPort(port);
        save = true;
    }
    char address[64];
    char legacyAddress[64];
    char claudeCommand[128];
    char codexCommand[128];
    // Built from the local port, so a newly entered one shows at once. With a five digit port this
    // address takes 26 characters and the longest command 67, well within their buffers.
    std::snprintf(address, sizeof(address), "http://localhost:%d/mcp", port);
    std::snprintf(legacyAddress, sizeof(legacyAddress), "http://localhost:%d/sse", port);
    std::snprintf(claudeCommand, sizeof(claudeCommand), "claude mcp add --transport http kestrine %s", address);
    std::snprintf(codexCommand, sizeof(codexCommand), "codex mcp add kestrine --url %s", address);

    ImGui::NewLine();
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    // The third text is the button's label with its ID: the part after "##" is not shown, and it
    // keeps the four "Copy" buttons apart.
    DrawCopyBlock("Server address:", address, "Copy##mcp_address");
    DrawCopyBlock("Legacy SSE address:", legacyAddress, "Copy##sse_address");
    DrawCopyBlock("Add to Claude Code:", claudeCommand, "Copy##mcp_command");
    DrawCopyBlock("Add to ChatGPT:", codexCommand, "Copy##codex_command");
    ImGui::TextWrapped("The MCP (Model Context Protocol) server allows external AI tools to interact with Kestrine.  "
                       "Port changes take effect the next time the server is started.");
    ImGui::PopFont();
    ImGui::Unindent();
    return save;
}

// Draws the caption, then the text indented below it with a button that copies exactly that text.
// The text is needed only during the call, so the caller's stack buffers will do.
void ProjectSettingsPane::DrawCopyBlock(const char* caption, const char* text, const char* button)
{
    ImGui::TextUnformatted(caption);
    ImGui::Indent();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
    if (ImGui::SmallButton(button)) {
        ImGui::SetClipboardText(text);
    }
    ImGui::Unindent();
    ImGui::NewLine();
}

} // namespace KS

/*
 * Draws the two pages of virtual input mappings, buttons and axes, and sends edits straight to the
 * input commands. UpdatePane picks the page from the tab bar, the page's method hands DrawList
 * four functions, and DrawList runs the entry drawer for each id. A drawer reads its entry afresh
 * each frame and answers true when the project is to be saved, while a removal travels separately
 * in an id passed by reference. A newly added entry leaves its id in mLastAdded, which
 * DrawNameField uses up when that entry is next drawn.
 */
#include "panes/ControllerSetupPane.h"

#include <cstdint>
#include <iterator>

#include "api/VirtualInputCommands.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/Toggle.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kNameWidth = 250.0f;
constexpr float kEditorWidth = 200.0f;
constexpr float kTabBarWidth = 150.0f;
constexpr int kControllerCount = 4;
constexpr const char* kControllerNames[kControllerCount] = {"1", "2", "3", "4"};

// An index the combo cannot show reads as the first controller.
int ShownController(int controller)
{
    // The result indexes kControllerNames in ControllerCombo, so it must lie in 0 to 3; -1 and 4
    // both give 0. The stored value stays as it was until an edit that sends the controller writes
    // the shown one over it.
    return controller >= 0 && controller < kControllerCount ? controller : 0;
}

// Leaves the cursor in column 1, so the widget the caller draws next becomes the row's editor.
// Needs an open table.
void RowLabel(const char* text)
{
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::TableSetColumnIndex(1);
}

// controller must be in range on entry, as it picks the preview text before the combo is drawn;
// callers pass it through ShownController first.
bool ControllerCombo(const char* id, int& controller)
{
    ImGui::SetNextItemWidth(kEditorWidth);
    return SimpleWidgets::EditableModernCombo(id, kControllerNames[controller], &controller, kControllerNames,
                                              kControllerCount, 0, false);
}

// A check list over the bits of a mask a name table of the input commands
// names; bits no name offers are kept as they are.
bool MaskCombo(const char* id, const char* const* (*table)(int* count), uint64_t& mask)
{
    // The table function returns the names and writes their number to count. The name at index i
    // stands for bit i, and marks has a place for each of the mask's 64 bits, so a table may hold
    // at most 64 names.
    int count = 0;
    const char* const* names = table(&count);
    bool marks[64] = {};
    int set = 0;
    int last = 0;
    for (int bit = 0; bit < count; ++bit) {
        marks[bit] = (mask >> bit & 1) != 0;
        if (marks[bit]) {
            ++set;
            last = bit;
        }
    }
    // With names A, B and C, mask 0b100 gives set 1 and last 2, so the preview is C; mask 0b101
    // gives "Multiple". A mask whose set bits all lie past the names reads "None".
    const char* preview = set == 0 ? "None" : set == 1 ? names[last] : "Multiple";
    int clicked = 0;
    ImGui::SetNextItemWidth(kEditorWidth);
    if (!SimpleWidgets::EditableModernComboSelectMultiple(id, preview, &clicked, marks, names, count, 0, false) ||
        clicked < 0 || clicked >= count) {
        return false;
    }
    const uint64_t bit = uint64_t(1) << clicked;
    // marks[clicked] is taken as the row's new state, and no other bit moves. From 0b101, marking
    // row 1 gives 0b111 and clearing row 0 gives 0b100.
    mask = marks[clicked] ? mask | bit : mask & ~bit;
    return true;
}

bool Toggle(const char* id, bool* value)
{
    return ImGui::Toggle(id, value, MakeToggleStyle(!EditorColors::IsDarkMode()));
}

} // namespace

void ControllerSetupPane::BeginPane(const EditorUIFrameParameters&)
{
    // Takes effect only while ImGui has no remembered place for the window, so one the user has
    // moved stays put.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(420.0f, 640.0f), 0);
}

void ControllerSetupPane::UpdatePane(EditorUIFrameParameters&)
{
    DrawController();
    ImGui::NewLine();
    // May rewrite mButtonsPage, so it runs before the branch that reads it; the page drawn then
    // matches the tab shown in the same frame.
    DrawTabs(mButtonsPage);
    bool save = false;
    if (mButtonsPage) {
        save = DrawVirtualButtonControls();
        if (ImGui::Button("Add Virtual Button")) {
            // The list is already drawn by now, so the new entry's name field takes the focus on a
            // later frame, when DrawNameField meets this id.
            mLastAdded = AddVirtualButton();
            save = true;
        }
    } else {
        save = DrawVirtualAxesControls();
        if (ImGui::Button("Add Virtual Axis")) {
            mLastAdded = AddVirtualAxis();
            save = true;
        }
    }
    EditorUI* editor = WidgetServices::GetEditorUI();
    // At most one save a frame, after the edits have reached the input commands. Without an editor
    // the edits stand but no save is asked for.
    if (save && editor != nullptr) {
        editor->SaveProject();
    }
}

void ControllerSetupPane::DrawController()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr) {
        return;
    }
    const TextureRecord& picture = editor->GetResidentTexture(EditorUI::kControllerTexture);
    // The width is the divisor in the height below, so zero has to stop here. A 400 by 200 picture
    // in a region 300 wide is drawn 300 by 150.
    if (picture.handle == kNoTexture || picture.width <= 0) {
        return;
    }
    const float width = ImGui::GetContentRegionAvail().x;
    // The texture id is the handle with the alpha blend flag set in the same integer, not the bare
    // handle.
    ImGui::Image(reinterpret_cast<ImTextureID>(uintptr_t(picture.handle) | ImGui_BgFX::kAlphaBlendFlag),
                 ImVec2(width, width * float(picture.height) / float(picture.width)));
}

void ControllerSetupPane::DrawTabs(bool& buttonsPage)
{
    // These two colours hold only while BeginTabBar runs. They are popped before the tab items,
    // which keep the theme's colours, and the pop happens whether or not the bar opened.
    ImGui::PushStyleColor(ImGuiCol_TabActive, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_TabUnfocusedActive, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    // Centres the bar, taking kTabBarWidth as its width. In a window 420 wide with a spacing of 8
    // the bar starts at (420 - 150 + 8) / 2 = 139.
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - kTabBarWidth + ImGui::GetStyle().ItemSpacing.x) * 0.5f);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 5.0f);
    // This ImGui has no style variable for it.
    float& border = ImGui::GetStyle().TabBorderSize;
    // The style is shared by the whole interface, so the old value goes back at the end of the
    // method. An early return in between would leave later tab bars without a border.
    const float borderBefore = border;
    border = 0.0f;
    const bool open = ImGui::BeginTabBar("controller_tabBar");
    ImGui::PopStyleColor(2);
    if (open) {
        // BeginTabItem is true for the selected tab, so the flag follows ImGui's selection and
        // never drives it.
        if (ImGui::BeginTabItem("Buttons")) {
            buttonsPage = true;
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Axes")) {
            buttonsPage = false;
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    border = borderBefore;
}

bool ControllerSetupPane::DrawNameField(int index, uint64_t id, const char* fallback, EntryName& name)
{
    // SetKeyboardFocusHere(0) aims at the next widget, so it must come before the text input.
    // Clearing mLastAdded makes this happen once; otherwise the field would seize the focus every
    // frame.
    if (id == mLastAdded) {
        ImGui::SetKeyboardFocusHere(0);
        ImGui::SetScrollHereY(0.5f);
        mLastAdded = 0;
    }
    ImGui::SetNextItemWidth(kNameWidth);
    // An unnamed entry shows the fallback but stays unnamed until its text is edited. Other edits
    // therefore still send null through Current() and do not store the fallback as a name.
    std::string text = name.named ? name.text : fallback;
    if (!EditField::TextInput(FieldId("##pset_title_%d", index), EditField::kContinuous, text)) {
        return false;
    }
    name.text = text;
    name.named = true;
    return true;
}

bool ControllerSetupPane::DrawList(const MappingList& list)
{
    bool changed = false;
    uint64_t removal = 0;
    for (int i = 0; i < list.count(); ++i) {
        ImGui::Separator();
        const uint64_t id = list.id(i);
        // Skipping id 0 also keeps 0 free to mean "no removal" here and "no focus wanted" in
        // mLastAdded.
        if (id != 0) {
            // The call stands left of the ||, so a change in one entry does not stop the later
            // ones from being drawn.
            changed = (this->*list.draw)(i, id, removal) || changed;
        }
    }
    // After the list: one removal a frame, the last one clicked.
    if (removal != 0) {
        list.remove(removal);
        return true;
    }
    return changed;
}

bool ControllerSetupPane::DrawVirtualButtonControls()
{
    return DrawList({&GetVirtualButtonCount, &GetVirtualButtonID, &ControllerSetupPane::DrawVirtualButton,
                     &DeleteVirtualButton});
}

void ControllerSetupPane::DrawRemoveButton(int index, uint64_t id, uint64_t& removal)
{
    // The button goes to the right edge, then the cursor returns to this x on the same line, so
    // the caller's table starts beside it. With a region edge at 400 and a frame height of 20 the
    // button sits at 375.
    const float x = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - ImGui::GetFrameHeight() - 5.0f);
    if (SimpleWidgets::RemoveButton(FieldId("X##%d", index), false)) {
        removal = id;
    }
    ImGui::SameLine();
    ImGui::SetCursorPosX(x);
}

bool ControllerSetupPane::DrawVirtualButton(int index, uint64_t id, uint64_t& removal)
{
    const char* stored = nullptr;
    int controller = 0;
    bool requireAll = false;
    GetVirtualButtonInfo(id, &stored, &controller, &requireAll);
    controller = ShownController(controller);
    EntryName name(stored);
    ImGui::Indent();
    DrawRemoveButton(index, id, removal);
    bool changed = false;
    if (ImGui::BeginTable(FieldId("##_button_table_%d", index), 4, ImGuiTableFlags_SizingFixedFit)) {
        RowLabel("Name:");
        // The name is stored as it changes, but that alone does not count as a change to save;
        // nameFinished does. The setter takes name, controller and flag together, so each call
        // repeats the two values it does not alter.
        if (DrawNameField(index, id, "Virtual Button Name", name)) {
            SetVirtualButtonInfo(id, name.Current(), controller, requireAll);
        }
        // Finished names no field, so it is asked right after the name field and its answer kept
        // while the other widgets are drawn.
        const bool nameFinished = EditField::Finished();
        RowLabel("Use Controller:");
        if (ControllerCombo(FieldId("##pset_type_%d", index), controller)) {
            SetVirtualButtonInfo(id, name.Current(), controller, requireAll);
            changed = true;
        } else {
            changed = nameFinished;
        }
        uint64_t buttons = 0;
        uint64_t keys = 0;
        uint64_t mouse = 0;
        GetVirtualButtonButtons(id, &buttons, &keys, &mouse);
        RowLabel("Controller Buttons:");
        if (MaskCombo(FieldId("##_buttons_menu_%d", index), GetControllerButtonNames, buttons)) {
            // The three masks are written together. The locals carry each edit onward, so a key
            // change later in the frame sends the buttons as just edited.
            SetVirtualButtonButtons(id, buttons, keys, mouse);
            changed = true;
        }
        RowLabel("Keyboard Keys:");
        if (MaskCombo(FieldId("##_keys_menu_%d", index), GetKeycodeNames, keys)) {
            SetVirtualButtonButtons(id, buttons, keys, mouse);
            changed = true;
        }
        ImGui::EndTable();

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Mouse Buttons:");
        static constexpr const char* kMouseToggles[] = {"Left##_left_%d", "Right##_right_%d", "Middle##_middle_%d"};
        int mouseButtons = 0;
        GetMouseButtonNames(&mouseButtons);
        // Stops at the shorter of the commands' count and the labels here, so neither list is read
        // past its end.
        for (int bit = 0; bit < mouseButtons && bit < int(std::size(kMouseToggles)); ++bit) {
            ImGui::SameLine();
            if (bit > 0) {
                ImGui::Spacing();
                ImGui::SameLine();
            }
            bool on = (mouse >> bit & 1) != 0;
            if (Toggle(FieldId(kMouseToggles[bit], index), &on)) {
                // Bits follow the label order: with Left held in bit 0, mask 0b001, turning Middle
                // on gives 0b101.
                mouse = on ? mouse | uint64_t(1) << bit : mouse & ~(uint64_t(1) << bit);
                SetVirtualButtonButtons(id, buttons, keys, mouse);
                changed = true;
            }
        }
    }
    // Stands outside the table's block, so it is drawn even when BeginTable returns false.
    if (Toggle(FieldId("##_%d_exclusive", index), &requireAll)) {
        SetVirtualButtonInfo(id, name.Current(), controller, requireAll);
        changed = true;
    }
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Require all buttons to be pressed");
    ImGui::Unindent();
    return changed;
}

bool ControllerSetupPane::DrawVirtualAxesControls()
{
    return DrawList({&GetVirtualAxisCount, &GetVirtualAxisID, &ControllerSetupPane::DrawVirtualAxis, &DeleteVirtualAxis});
}

bool ControllerSetupPane::DrawVirtualAxis(int index, uint64_t id, uint64_t& removal)
{
    const char* stored = nullptr;
    int controller = 0;
    bool invert = false;
    uint64_t axes = 0;
    // One setter covers the whole axis record, mask included. invert has no widget here and is
    // carried from this read into each write, so other edits keep it.
    GetVirtualAxisInfo(id, &stored, &controller, &invert, &axes);
    controller = ShownController(controller);
    EntryName name(stored);
    ImGui::Indent();
    DrawRemoveButton(index, id, removal);
    bool changed = false;
    if (ImGui::BeginTable(FieldId("##_axis_table_%d", index), 4, ImGuiTableFlags_SizingFixedFit)) {
        RowLabel("Name:");
        if (DrawNameField(index, id, "Virtual Axis Name", name)) {
            SetVirtualAxisInfo(id, name.Current(), controller, invert, axes);
        }
        const bool nameFinished = EditField::Finished();
        RowLabel("Use Controller:");
        if (ControllerCombo(FieldId("##axis_type_%d", index), controller)) {
            SetVirtualAxisInfo(id, name.Current(), controller, invert, axes);
            changed = true;
        } else {
            changed = nameFinished;
        }
        RowLabel("Axes:");
        if (MaskCombo(FieldId("##_axis_menu_%d", index), GetControllerAxisNames, axes)) {
            SetVirtualAxisInfo(id, name.Current(), controller, invert, axes);
            changed = true;
        }
        ImGui::EndTable();
    }
    ImGui::Unindent();
    return changed;
}

} // namespace KS

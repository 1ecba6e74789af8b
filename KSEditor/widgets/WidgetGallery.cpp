// ImVec2 arithmetic from imgui_internal.h.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/WidgetGallery.h"

#include <imgui_internal.h>

#include "shell/EditorColors.h"
#include "widgets/ComboAutoSelect.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/Toggle.h"
#include "widgets/WrappedTextField.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

// mFrame indexes this list without a check, so a shorter list must still hold its starting value,
// 3, which is Walk 3 counting from 0.
const char* const kFrames[] = {"Idle", "Walk 1", "Walk 2", "Walk 3", "Walk 4", "Jump",
                               "Fall", "Land", "Crouch", "Climb", "Swim", "Wave"};
constexpr int kFrameCount = int(sizeof(kFrames) / sizeof(kFrames[0]));
constexpr int kVisibleRows = 6;

} // namespace

// Positions and sizes are set again on each call, so dragging or resizing a window does not last.
// The page is 420 wide and the other two windows start at x + 440, leaving a gap of 20 pixels.
void WidgetGallery::Draw(float x, float y, bool light)
{
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(420, 440), ImGuiCond_Always);
    ImGui::Begin("Widget kit", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    DrawRows();
    DrawTexts(light);
    DrawMarkupAndBand();
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(x + 440, y + 200), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(220, 110), ImGuiCond_Always);
    ImGui::Begin("Combos", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    DrawCombos();
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(x + 440, y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(200, 110), ImGuiCond_Always);
    // End stands outside the if because ImGui wants one for each Begin, even when the contents are
    // skipped.
    if (SimpleWidgets::BeginShadowedWindow("Floating", nullptr, ImGuiWindowFlags_NoSavedSettings))
        ImGui::TextWrapped("A floating window casts the editor's shadow.");
    ImGui::End();
    // Counted after the windows are drawn, so DrawCombos sees 0 in the first call and 1 in the
    // second, where it opens the popup.
    ++mFramesDrawn;
}

void WidgetGallery::DrawRows()
{
    SimpleWidgets::SectionHeader("Rows", false);
    SimpleWidgets::Selectable("Selected row", kInputTextPlain, mSelectedRow);
    SimpleWidgets::Selectable("Plain row", kInputTextPlain, false);
    ImGui::SetNextItemOpen(true, ImGuiCond_Always);
    if (SimpleWidgets::TreeNode("Enemies")) {
        // Enemies is forced open and Bosses shut on each frame, so clicks cannot change the page.
        // TreePop goes with a node that returned true.
        ImGui::SetNextItemOpen(false, ImGuiCond_Always);
        if (SimpleWidgets::TreeNode("Bosses"))
            ImGui::TreePop();
        // NoTreePushOnOpen means this leaf pushes nothing, so its result can be ignored; the
        // TreePop below belongs to Enemies.
        SimpleWidgets::TreeNode("Ogre", ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_Selected |
                                            ImGuiTreeNodeFlags_NoTreePushOnOpen);
        ImGui::TreePop();
    }
}

void WidgetGallery::DrawTexts(bool light)
{
    SimpleWidgets::SectionHeader("Buttons and texts", false);
    const char* tools[] = {"Move", "Scale", "Rotate"};
    // The 3 has to match the number of entries in tools.
    ImGui::ButtonArray("tools", &mTool, tools, 3, 0.0f, 4.0f, 0.0f, true, ImVec2(0, 0), 0);
    ImVec4 foreground, background;
    EditorColors::MakeFgBgColors(0.2f, 0.5f, 1.0f, foreground, background);
    ImGui::BubbleText("Old Captain", ImColor(background), ImColor(foreground));
    ImGui::SameLine();
    ImGui::UnderlinedText("missing.png", ImColor(EditorColors::Get(EditorColors::ErrorText)));
    const ToggleConfig toggle = MakeToggleStyle(light);
    ImGui::Toggle("##on", &mToggleOn, toggle);
    ImGui::SameLine();
    ImGui::Text("On");
    ImGui::SameLine();
    ImGui::Toggle("##off", &mToggleOff, toggle);
    ImGui::SameLine();
    ImGui::Text("Off");
}

void WidgetGallery::DrawMarkupAndBand()
{
    SimpleWidgets::SectionHeader("Markup and drops", false);
    std::string out;
    // The result and out are dropped and the same literal goes in on each frame, so an edit made
    // here is lost once the field closes.
    WrappedTextField::ClickToEdit("##line", "Ask <ref=\"Old Captain Morgan of the Harbour\"> about the <b>map</b>", 0, 200.0f, 2,
                                  4, out);
    // Read before Dummy moves the cursor on. The band covers y + 4 to y + 10 of the 16 pixels that
    // Dummy reserves.
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(200, 16));
    // A band as a drop over a row shows it.
    mDrop.hasTarget = true;
    mDrop.highlightRect = ImVec4(min.x, min.y + 4.0f, min.x + 200.0f, min.y + 10.0f);
    mDrop.highlightAlpha = 1.0f;
    mDrop.RenderHighlight();
}

void WidgetGallery::DrawCombos()
{
    ImGui::SetNextItemWidth(160.0f);
    // This hash has to equal the popup id the combo derives from its own label, so "Frame" must
    // stay the same here and in BeginModernCombo. It runs first so that the popup is already open
    // when the combo asks.
    if (mFramesDrawn == 1 && mOpen == kModernCombo)
        ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, ImGui::GetID("Frame")));
    if (ImGui::BeginModernCombo("Frame", kFrames[mFrame], kInputTextPlain, kVisibleRows, mFrame, false, 0)) {
        // The preview was taken from mFrame before this loop, so a new pick shows there from the
        // next frame on.
        for (int i = 0; i < kFrameCount; ++i)
            if (SimpleWidgets::SelectableMenuItem(kFrames[i], kInputTextPlain))
                mFrame = i;
        ImGui::EndModernCombo();
    }
    // Rebuilt on each call, so nothing written into it lasts until the next frame.
    ComboAutoSelectDataMod data;
    data.items = {"Apple", "Apricot", "Banana", "Pineapple"};
    // "ap" occurs in three of the four items, all but Banana.
    data.SetInput(mOpen == kAutoCompleteCombo ? "ap" : "Banana");
    ImGui::SetNextItemWidth(160.0f);
    ComboAutoSelect("Fruit", data, kInputTextPlain, 0);
}

} // namespace KS

/*
 * Shows one question at a time as a modal popup and hands the result to a callback. Setup wipes
 * the previous question, the adders then fill in the controls, and the pane's open flag decides
 * whether the popup appears. While it is open, BeginPane centres and opens the popup and
 * UpdatePane draws it. A pressed button goes through Answer, which clears the flag before calling
 * back, so a callback can set up and open the next question at once.
 */
#include "shell/ModalDialog.h"
#include "shell/ShellWidgets.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <cstdio>

#include "ui/ImGui_BgFX.h"

namespace KS {

namespace {

constexpr float kStripHeight = 5.0f;
constexpr float kTextTop = 20.0f;
constexpr const char* kWarningGlyph = "\xEF\x81\xB1";  // U+F071 of the icon font

} // namespace

// Must come before the adders, SetSubMessage, SetContent and SetSize, because it resets all that
// they set. A null message becomes empty text.
void ModalDialog::Setup(const char* message, Callback callback)
{
    mMessage = message != nullptr ? message : "";
    mCallback = std::move(callback);
    mSubMessage.clear();
    mButtons.clear();
    mCheckboxLabels.clear();
    mCheckboxStates.clear();
    mTextBoxHints.clear();
    mTextBoxContents.clear();
    mContent = nullptr;
    mContentData = nullptr;
    mWidth = kDefaultWidth;
    mHeight = kDefaultHeight;
}

// Labels and states are parallel lists and must grow together; an answer reports its states in
// this order.
void ModalDialog::AddCheckbox(const char* label)
{
    mCheckboxLabels.emplace_back(label);
    mCheckboxStates.push_back(false);
}

// Hints and contents are paired by index in the same way, each box starting empty.
void ModalDialog::AddTextBox(const char* hint)
{
    mTextBoxHints.emplace_back(hint);
    mTextBoxContents.emplace_back();
}

void ModalDialog::BeginPane(const EditorUIFrameParameters&)
{
    const ImVec2 size = ImGui::GetWindowSize();
    // In a window of 1280 by 720 the default box of 500 by 170 lands at 390, 275. It is set every
    // frame, so the box stays centred when the window is resized.
    ImGui::SetNextWindowPos(ImVec2((size.x - mWidth) * 0.5f, (size.y - mHeight) * 0.5f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(mWidth, mHeight), ImGuiCond_Always);
    mVisible = IsOpen();
    if (mVisible) {
        // The popup is found by its title, so this and BeginPopupModal must use the same one.
        ImGui::OpenPopup(GetTitle());
    }
}

void ModalDialog::UpdatePane(EditorUIFrameParameters&)
{
    // When this returns false the popup is not showing, and EndPopup must not be called.
    if (!ImGui::BeginPopupModal(GetTitle(), nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize)) {
        return;
    }
    const ShellWidgets& widgets = ShellWidgets::Installed();
    if (widgets.dropShadow != nullptr) {
        widgets.dropShadow();
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DrawList->AddRectFilled(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + kStripHeight),
                                    ImGui::GetColorU32(ImGuiCol_TabActive), style.WindowRounding,
                                    ImDrawFlags_RoundCornersTop);
    ImGui::SetCursorPosY(style.WindowPadding.y + kTextTop);
    const float available = ImGui::GetContentRegionAvail().x;
    // Plain questions use 90% of the width: 480 available gives a block of 432 and an indent of 24
    // on each side. Custom content gets the full width and no indent.
    const float block = mContent == nullptr ? available * 0.9f : available;
    const float indent = (available - block) * 0.5f;
    // ImGui reads an indent of 0 as its default spacing, so a zero must not be passed. The
    // Unindent below has the same test to stay paired.
    if (indent > 0.0f) {
        ImGui::Indent(indent);
    }
    const float left = ImGui::GetCursorPosX();
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Large);
    const float large = ImGui::GetFontSize();
    // Leaves a column two large font sizes wide for the warning glyph, which is drawn only without
    // custom content.
    const float textLeft = mContent == nullptr ? left + 2.0f * large + style.ItemSpacing.x : left;
    const float top = ImGui::GetCursorPosY();
    ImGui::PushTextWrapPos(left + block);
    ImGui::SetCursorPosX(textLeft);
    ImGui::TextUnformatted(mMessage.c_str());
    ImGui::PopFont();
    if (!mSubMessage.empty()) {
        ImGui::SetCursorPosX(textLeft);
        ImGui::TextUnformatted(mSubMessage.c_str());
    }
    ImGui::PopTextWrapPos();
    if (mContent == nullptr) {
        // The glyph is drawn beside text already laid out, then the cursor returns so that the
        // controls continue below the message.
        const ImVec2 back = ImGui::GetCursorPos();
        ImGui::SetCursorPos(ImVec2(left, top));
        g_ImGUIContext.PushFontScaled(ImGui_BgFX::Font::Icons, 2.0f);
        ImGui::TextUnformatted(kWarningGlyph);
        ImGui::PopFont();
        ImGui::SetCursorPos(back);
    }
    // Every question can be answered: without a button the row would be empty and the modal could
    // not be closed from here. This one answers with index 0.
    if (mButtons.empty()) {
        mButtons.emplace_back("OK");
    }
    char id[32];
    for (size_t index = 0; index < mCheckboxLabels.size(); ++index) {
        // The id comes from the index, so two controls with equal labels stay distinct.
        std::snprintf(id, sizeof id, "##check_%zu", index);
        // A vector of bool has no real bool elements to point at, so the widget edits a copy that
        // is written back on change.
        bool state = mCheckboxStates[index];
        bool changed = false;
        if (widgets.toggle != nullptr) {
            // The label, then the switch beside it, lowered by a quarter of the font size.
            ImGui::SetCursorPosX(textLeft);
            ImGui::TextUnformatted(mCheckboxLabels[index].c_str());
            ImGui::SameLine();
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.25f);
            changed = widgets.toggle(id, &state);
        } else {
            ImGui::SetCursorPosX(textLeft);
            changed = ImGui::Checkbox(id, &state);
            ImGui::SameLine();
            ImGui::TextUnformatted(mCheckboxLabels[index].c_str());
        }
        if (changed) {
            mCheckboxStates[index] = state;
        }
    }
    for (size_t index = 0; index < mTextBoxHints.size(); ++index) {
        ImGui::SetCursorPosX(textLeft);
        std::snprintf(id, sizeof id, "##text_%zu", index);
        if (widgets.textInput != nullptr) {
            widgets.textInput(id, mTextBoxHints[index].c_str(), mTextBoxContents[index]);
        } else {
            ImGui::InputTextWithHint(id, mTextBoxHints[index].c_str(), &mTextBoxContents[index]);
        }
    }
    if (mContent != nullptr) {
        mContent(mContentData);
    }
    if (indent > 0.0f) {
        ImGui::Unindent(indent);
    }
    DrawButtons();
    // A button pressed just above may have closed the dialog. If its callback opened another
    // question the flag is set again and the popup stays up.
    if (!IsOpen()) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void ModalDialog::DrawButtons()
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const float count = float(mButtons.size());
    // Two buttons with a spacing of 8 need (8 + 120) * 1 + 120 = 248, measured back from the right
    // padding.
    const float row = (style.ItemSpacing.x + kButtonWidth) * (count - 1.0f) + kButtonWidth;
    const ImVec2 window = ImGui::GetWindowSize();
    ImGui::SetCursorPos(ImVec2(window.x - style.WindowPadding.x - row,
                               window.y - style.WindowPadding.y - ImGui::GetFontSize() - 2.0f * style.FramePadding.y));
    // A copy: the callback may ask the next question, which empties the row.
    const std::vector<std::string> labels = mButtons;
    // The first added is the rightmost.
    for (size_t index = labels.size(); index-- > 0;) {
        // The last added is drawn first, at the left, and needs no SameLine. With "Yes" and "No"
        // added in that order, "Yes" stands rightmost and answers 0.
        if (index + 1 < labels.size()) {
            ImGui::SameLine();
        }
        if (ImGui::Button(labels[index].c_str(), ImVec2(kButtonWidth, 0.0f))) {
            Answer(int(index));
        }
    }
}

// The answer is copied out before anything else, since a callback that calls Setup clears these
// lists.
void ModalDialog::Answer(int button)
{
    ReturnValues answer;
    answer.button = button;
    answer.checkboxes = mCheckboxStates;
    answer.textBoxes = mTextBoxContents;
    answer.userData = mContentData;
    // Closing has to precede the callback; done afterwards it would shut a question the callback
    // had just opened.
    SetOpen(false);
    // A copy: the callback may ask the next question, which replaces this one's.
    const Callback callback = mCallback;
    // A question may have no callback, and calling an empty std::function throws.
    if (callback) {
        callback(answer);
    }
}

} // namespace KS

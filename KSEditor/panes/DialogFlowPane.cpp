/*
 * Draws a dialog component's blocks from top to bottom, with names and texts edited in place and
 * links that scroll to other blocks. An object id and a component index name the component, and
 * the blocks are read through the dialog commands on each draw. Open shows the pane a component
 * already has or makes one. UpdatePane first checks that the index still names a dialog flow, then
 * draws, and a clicked link becomes a scroll a frame later through mScrollToBlock. The define must
 * precede the first ImGui include, or the ImVec2 operators used below are not declared.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "panes/DialogFlowPane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "api/ComponentFieldCommands.h"
#include "api/DialogPathCommands.h"
#include "api/ObjectCommands.h"
#include "core/StructDescription.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorLayout.h"
#include "shell/EditorUI.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"
#include "widgets/WrappedTextField.h"

namespace KS {

namespace {

// NamesDialogFlow compares this with a description's typeIdentifier. The value of a
// multi-character literal is implementation-defined.
constexpr uint32_t kDialogFlowType = 'DGFL';
constexpr float kBoxInset = 10.0f;
constexpr float kBoxPadding = 20.0f; // twice the inset
constexpr float kRounding = 8.0f;
constexpr float kNameEditorMinWidth = 200.0f;
constexpr int kTextEditorLines = 20;
constexpr float kBoxMargin = 10.0f;
constexpr float kBoxTextPadding = 10.0f;
constexpr float kLinkIndent = 10.0f;
constexpr int kBoxTextColour = 18;
constexpr const char* kArrowGlyph = "\xef\x81\xa1"; // U+F061, a right arrow

// An object named Guard with id 42 and component 3 gives "Dialog Flow -  Guard###DialogFlow42_3".
// ImGui shows the part before "###" and takes the window's id from there on, so two objects of the
// same name get separate windows.
std::string TitleFor(uint64_t objectID, int componentIndex)
{
    ::ObjectInfo info{};
    DescribeObject(&info, objectID);
    const std::string name = info.name != nullptr ? info.name : "";
    // The id after the last "###" is the component's alone, whatever the name holds.
    char id[64];
    // Needs at most 13 + 20 + 1 + 11 = 45 characters, so the buffer holds any id and index.
    std::snprintf(id, sizeof(id), "###DialogFlow%llu_%d", static_cast<unsigned long long>(objectID), componentIndex);
    return "Dialog Flow -  " + name + id;
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// At most the box's bytes, never ending inside a UTF-8 sequence.
std::string CutToBox(std::string text)
{
    if (text.size() <= DialogFlowPane::kMaxBoxText)
        return text;
    // text[end] is the first byte to go. If it is the second byte of a two-byte character, end
    // steps back one and that character is dropped whole.
    size_t end = DialogFlowPane::kMaxBoxText;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// "first separator second", cut to the box.
std::string Joined(const char* first, const char* separator, const char* second)
{
    return CutToBox(std::string(OrEmpty(first)) + separator + OrEmpty(second));
}

} // namespace

// Measures the text first, because the box has to be painted before the text that lies on it: a
// draw list paints in call order. With 400 available and margin and padding of 10 each, the text
// wraps at 360.
void DrawInBox(const char* text, float margin, float padding, ImDrawList* drawList, const ImU32& borderColour)
{
    const float wrap = ImGui::GetContentRegionAvail().x - 2.0f * margin - 2.0f * padding;
    const ImVec2 size = ImGui::CalcTextSize(text, nullptr, false, wrap);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 min(cursor.x + margin, cursor.y);
    const ImVec2 max = min + size + ImVec2(2.0f * padding, 2.0f * padding);
    drawList->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_TableRowBg));
    drawList->AddRect(min, max, borderColour, 0.0f, 0, 1.0f);
    const ImVec2 p = ImGui::GetCursorPos();
    ImGui::SetCursorPos(p + ImVec2(margin + padding, padding));
    // The wrap position is an x in the window, not a width, so the cursor's x is added. Wrapping
    // must match the measurement above, or the text would not fit its box.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::SetCursorPos(p + ImVec2(0.0f, 2.0f * padding));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

// Pane's constructor is handed a pointer into OwnedTitle's string. Bases are built in the order
// the class declares them, so OwnedTitle has to be declared ahead of Pane.
DialogFlowPane::DialogFlowPane(Pane* parent, uint64_t objectID, int componentIndex)
    : OwnedTitle{TitleFor(objectID, componentIndex)},
      Pane(OwnedTitle::text.c_str(), kIdentifier, true),
      mComponentIndex(componentIndex),
      mObjectID(objectID),
      mParentPane(parent)
{
}

// The only save in this code: the setters called while drawing are not followed by one, so edits
// reach the asset when the pane is destroyed.
DialogFlowPane::~DialogFlowPane()
{
    SaveDialogToAsset(mObjectID, mComponentIndex);
}

DialogFlowPane* DialogFlowPane::FindDialogFlowPane(uint64_t objectID, int componentIndex)
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr)
        return nullptr;
    DialogFlowPane* found = nullptr;
    // The identifier is compared before the static_cast, which checks nothing itself. Open makes a
    // pane only when this search finds none, so it adds no second match for a component.
    for (Pane* pane : editor->GetPopupPanes())
        if (pane->GetIdentifier() == kIdentifier)
            if (auto* flow = static_cast<DialogFlowPane*>(pane);
                flow->mObjectID == objectID && flow->mComponentIndex == componentIndex)
                found = flow;
    return found;
}

void DialogFlowPane::Open(Pane* parent, uint64_t objectID, int componentIndex)
{
    if (DialogFlowPane* open = FindDialogFlowPane(objectID, componentIndex)) {
        detail::ShowOpenPane(*open);
        return;
    }
    // Without an editor nothing is created. The new pane is handed over as a raw pointer and is
    // not deleted by this code.
    if (EditorUI* editor = WidgetServices::GetEditorUI())
        editor->NewPopupPane(new DialogFlowPane(parent, objectID, componentIndex));
}

// Has the window placed and its tab selected again on the next draw, then passes the refresh on.
// The parent may be null; otherwise it must still exist when this runs.
void DialogFlowPane::Refresh()
{
    mPlacePending = true;
    Pane::Refresh();
    if (mParentPane != nullptr)
        mParentPane->Refresh();
}

void DialogFlowPane::BeginPane(const EditorUIFrameParameters&)
{
    // The dock, position and size calls apply to the next window begun, so they come before
    // BeginWindow. mPlacePending lasts for one pass, until EndPane clears it, so afterwards the
    // user can move the window freely.
    if (mPlacePending) {
        Dock::SetNextWindowDockID(EditorLayout::DockSpaceId());
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(kFirstWidth, kFirstHeight));
    }
    BeginWindow(!IsDocked(), ImGuiWindowFlags_NoSavedSettings);
    // The tab is selected once the window has begun. ImHashStr starts over at "###", so the hash
    // depends on the object id and component index and not on the object's name.
    if (mPlacePending)
        Dock::SelectWindowTab(ImHashStr(GetTitle()));
}

void DialogFlowPane::EndPane(const EditorUIFrameParameters& parameters)
{
    mPlacePending = false;
    Pane::EndPane(parameters);
}

bool DialogFlowPane::NamesDialogFlow() const
{
    // The description may be null, for instance when the index names no component, so it is tested
    // before its type is read.
    const StructDescription* description = GetComponentDescription(mObjectID, mComponentIndex);
    return IsObjectInScene(mObjectID) && description != nullptr && description->typeIdentifier == kDialogFlowType;
}

void DialogFlowPane::DrawActionName(int block, const ImVec4& shade, ImU32 textColour)
{
    const char* name = GetDialogBlockActionName(mObjectID, mComponentIndex, block);
    // A new block's empty name is no tag to show.
    if (name == nullptr || name[0] == 0)
        return;
    const ImVec2 size = ImGui::CalcTextSize(name);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    // A name 80 by 13 gives a box of 100 by 33. The editor keeps that height but is at least 200
    // wide, so a short name still leaves room to type.
    const ImVec2 box = size + ImVec2(kBoxPadding, kBoxPadding);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, min + box, ImGui::ColorConvertFloat4ToU32(shade), kRounding);
    drawList->AddRect(min, min + box, textColour, kRounding, 0, 1.0f);
    const FieldId id("##dfname_%d", block);
    if (WrappedTextField::IsEditing(id)) {
        std::string edited;
        if (WrappedTextField::DrawEditor(id, WrappedTextField::kOnClose, std::max(box.x, kNameEditorMinWidth), 1,
                                         box.y, edited))
            SetDialogBlockActionName(edited.c_str(), mObjectID, mComponentIndex, block);
        // Leaves before the text is painted: the editor stands in its place, and name may no
        // longer be valid once the setter has run.
        return;
    }
    // The editor appears on the next frame, because IsEditing was asked before this click; this
    // frame still paints the plain text.
    if (ImGui::InvisibleButton(id, box, ImGuiButtonFlags_PressedOnClick))
        WrappedTextField::Open(id, name);
    drawList->AddText(min + ImVec2(kBoxInset, kBoxInset), ImGui::ColorConvertFloat4ToU32(EditorColors::Get(kBoxTextColour)),
                      name);
}

void DialogFlowPane::DrawText(int block, const ImVec4& shade)
{
    const char* text = GetDialogBlockText(mObjectID, mComponentIndex, block);
    if (text == nullptr || text[0] == 0)
        return;
    const float available = ImGui::GetContentRegionAvail().x;
    // The box is inset by 10 on each side and the text by 10 more. With 400 available the box is
    // 380 wide and the text wraps at 360.
    const float wrap = available - 2.0f * kBoxPadding;
    const ImVec2 size = ImGui::CalcTextSize(text, nullptr, false, wrap);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 min(cursor.x + kBoxInset, cursor.y);
    const ImVec2 box(available - kBoxPadding, size.y + kBoxPadding);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, min + box, ImGui::ColorConvertFloat4ToU32(shade), kRounding);
    const FieldId id("##dftext_%d", block);
    // Moves the cursor to the left edge of the painted box, so the editor or button covers exactly
    // that area.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kBoxInset);
    if (WrappedTextField::IsEditing(id)) {
        std::string edited;
        if (WrappedTextField::DrawEditor(id, WrappedTextField::kOnClose, box.x, kTextEditorLines, box.y, edited))
            SetDialogBlockText(edited.c_str(), mObjectID, mComponentIndex, block);
        return;
    }
    if (ImGui::InvisibleButton(id, box, ImGuiButtonFlags_PressedOnClick))
        WrappedTextField::Open(id, text);
    // A null font and size 0 mean the current ones. The wrap here is a width, the same one the box
    // was measured with, so the text ends inside it.
    drawList->AddText(nullptr, 0.0f, ImGui::GetItemRectMin() + ImVec2(kBoxInset, kBoxInset),
                      ImGui::ColorConvertFloat4ToU32(EditorColors::Get(kBoxTextColour)), text, nullptr, wrap);
}

void DialogFlowPane::DrawAssignments(int block, ImU32 textColour)
{
    const int count = GetDialogBlockVariableAssignmentCount(mObjectID, mComponentIndex, block);
    for (int a = 0; a < count; ++a) {
        // A null variable or value becomes an empty part, so a variable "door" without a value
        // reads "door = ".
        const std::string text = Joined(GetDialogBlockVariable(mObjectID, mComponentIndex, block, a), " = ",
                                        GetDialogBlockVariableValue(mObjectID, mComponentIndex, block, a));
        DrawInBox(text.c_str(), kBoxMargin, kBoxTextPadding, ImGui::GetWindowDrawList(), textColour);
        ImGui::Spacing();
    }
}

// Draws one link and, on a click, looks up the block its label names. A lookup result of -1 leaves
// no jump pending. The line is left open, and DrawBranches and DrawAutoLinks close it with
// NewLine.
bool DialogFlowPane::DrawTarget(int block, const char* label)
{
    const bool clicked =
        SimpleWidgets::TextURL(OrEmpty(label), nullptr, EditorColors::Get(EditorColors::LinkText), false, false);
    // The rectangle is the last item's, so it is taken right after the link and before anything
    // else is drawn.
    mDrawnLinks.push_back({block, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())});
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    if (!clicked)
        return false;
    mScrollToBlock = GetDialogBlockForLabel(mObjectID, mComponentIndex, label);
    return true;
}

bool DialogFlowPane::DrawBranches(int block)
{
    const int count = GetDialogBlockBranchCount(mObjectID, mComponentIndex, block);
    if (count <= 0)
        return false;
    bool clicked = false;
    ImGui::NewLine();
    for (int b = 0; b < count; ++b) {
        // The index goes on the id stack, so two branches leading to the same label do not share
        // an id.
        ImGui::PushID(b);
        ImGui::Indent(kLinkIndent);
        ImGui::TextUnformatted(OrEmpty(GetDialogBlockBranchText(mObjectID, mComponentIndex, block, b)));
        ImGui::SameLine();
        ImGui::TextUnformatted(kArrowGlyph);
        ImGui::SameLine();
        // The call comes before the ||, so a click on one branch does not stop the later ones from
        // being drawn.
        clicked = DrawTarget(block, GetDialogBlockBranchTarget(mObjectID, mComponentIndex, block, b)) || clicked;
        ImGui::Unindent(kLinkIndent);
        ImGui::NewLine();
        ImGui::PopID();
    }
    return clicked;
}

bool DialogFlowPane::DrawAutoLinks(int block, ImU32 textColour)
{
    const int count = GetDialogBlockAutoLinkCount(mObjectID, mComponentIndex, block);
    if (count <= 0)
        return false;
    bool clicked = false;
    ImGui::NewLine();
    for (int l = 0; l < count; ++l) {
        ImGui::PushID(l);
        ImGui::Indent(kLinkIndent);
        const char* first = GetDialogBlockAutoLinkConditionFirst(mObjectID, mComponentIndex, block, l);
        const char* second = GetDialogBlockAutoLinkConditionSecond(mObjectID, mComponentIndex, block, l);
        // Only the two operands decide whether a condition is shown. "gold", ">" and "5" read
        // "gold > 5"; with a null test the two spaces remain, "gold  5".
        const bool condition = first != nullptr && second != nullptr;
        if (condition) {
            const char* test = GetDialogBlockAutoLinkConditionTest(mObjectID, mComponentIndex, block, l);
            const std::string text = CutToBox(std::string(first) + " " + OrEmpty(test) + " " + second);
            DrawInBox(text.c_str(), kBoxMargin, kBoxTextPadding, ImGui::GetWindowDrawList(), textColour);
            ImGui::SameLine();
        }
        ImGui::TextUnformatted(kArrowGlyph);
        ImGui::SameLine();
        clicked = DrawTarget(block, GetDialogBlockAutoLinkTarget(mObjectID, mComponentIndex, block, l)) || clicked;
        ImGui::Unindent(kLinkIndent);
        ImGui::NewLine();
        // The condition's box is taller than a line of text, so a link with one takes an extra
        // line before the next.
        if (condition)
            ImGui::NewLine();
        ImGui::PopID();
    }
    return clicked;
}

void DialogFlowPane::UpdatePane(EditorUIFrameParameters&)
{
    // A component deleted above this one, or the object itself, leaves the index naming another.
    if (!NamesDialogFlow()) {
        // Returns before any block is read, so no command below is asked about a component of
        // another type.
        SetOpen(false);
        return;
    }
    mDrawnLinks.clear();
    const int count = GetDialogBlockCount(mObjectID, mComponentIndex);
    const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
    float scrollTarget = 0.0f;
    bool targetDrawn = false;
    int labelAnchor = 0;
    bool linkClicked = false;
    for (int i = 0; i < count; ++i) {
        ImGui::PushID(i);
        const float top = ImGui::GetCursorPosY();
        const float lineHeight = ImGui::GetTextLineHeight();
        // Blocks further from the last labelled one are redder.
        const ImVec4 shade(10.0f * float(i - labelAnchor) / 255.0f, 20.0f / 255.0f, 80.0f / 255.0f, 1.0f);
        // Three blocks past the last label the red is 30/255. From 26 blocks on it passes 1, and
        // the colour conversion holds it at full.
        DrawActionName(i, shade, textColour);
        if (const char* label = GetDialogBlockLabel(mObjectID, mComponentIndex, i); label != nullptr && label[0] != 0) {
            ImGui::Separator();
            SimpleWidgets::DisplayHeader(label, false);
            // Moved only after the shade is taken, so a labelled block keeps the shade counted
            // from the label before it. With labels on blocks 0 and 4, block 4 has red 40/255 and
            // block 5 has 10/255.
            labelAnchor = i;
        }
        DrawText(i, shade);
        DrawAssignments(i, textColour);
        linkClicked = DrawBranches(i) || linkClicked;
        linkClicked = DrawAutoLinks(i, textColour) || linkClicked;
        if (mScrollToBlock == i) {
            // GetCursorPosY counts from the top of the content, scroll included, so it can be
            // given to SetScrollY. A block at 500 with a line height of 16 scrolls to 468, which
            // leaves two lines showing above it.
            scrollTarget = top - 2.0f * lineHeight;
            targetDrawn = true;
        }
        ImGui::PopID();
    }
    // The target's place is known only once drawn: the jump comes on the frame after the click.
    if (mScrollToBlock != -1 && !linkClicked) {
        if (targetDrawn)
            ImGui::SetScrollY(scrollTarget);
        // Cleared even when no drawn block had that number, so an old target cannot cause a jump
        // later. On the frame of a click this is skipped and the target is kept.
        mScrollToBlock = -1;
    }
}

} // namespace KS

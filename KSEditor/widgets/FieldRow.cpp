/*
 * Lays out label and value rows in a column whose width is learnt from the labels. Rows propose
 * their label widths during one frame, and AdvanceLabelWidthFrame turns the widest into the column
 * for the next, per window. Each begin call pushes one indent on a shared stack and EndFieldRow
 * pops it, so the calls must pair up even when no label is drawn.
 */
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/Pane.h"
#include "widgets/VariableField.h"

namespace KS {

namespace {

// The largest share of the row a learnt label column may take.
constexpr float kIndentCap = 0.4f;
constexpr float kLabelGap = 8.0f;
constexpr float kLeastValueWidth = 90.0f;

// Each begin pushes the indent it applied, each end pops it.
std::vector<float> sFieldRowIndents;

// Hashed once: every row asks for them several times.
const ImGuiID kColumnFrameKey = ImHashStr("ksColumnFrame", 0, 0);
const ImGuiID kColumnWidthKey = ImHashStr("ksColumnWidth", 0, 0);
const ImGuiID kNextLabelWidthKey = ImHashStr("ksNextLabelWidth", 0, 0);

// Once a frame per window: last frame's widest proposal becomes the column.
void AdvanceLabelWidthFrame()
{
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const int frame = ImGui::GetFrameCount();
    if (storage->GetInt(kColumnFrameKey, -1) == frame)
        return;
    storage->SetInt(kColumnFrameKey, frame);
    storage->SetFloat(kColumnWidthKey, storage->GetFloat(kNextLabelWidthKey, 0.0f));
    // Starting again from zero lets the column shrink once a wide label is gone.
    storage->SetFloat(kNextLabelWidthKey, 0.0f);
}

float IndentFor(float available)
{
    const float learnt = ImGui::GetStateStorage()->GetFloat(kColumnWidthKey, 0.0f);
    if (Pane::INDENT_PERCENT * available > learnt + kLabelGap)
        return Pane::INDENT_PERCENT * available;
    // For a learnt width of 120 in a row of 300 this is min(128, 120) = 120, so long labels cannot
    // squeeze out the values.
    return std::min(learnt + kLabelGap, kIndentCap * available);
}

float WidestWord(const char* text)
{
    float widest = 0.0f;
    const char* start = text;
    for (const char* c = text;; ++c) {
        // The terminator ends a word too, so the last one is measured before the loop stops.
        if (*c == ' ' || *c == 0) {
            widest = std::max(widest, ImGui::CalcTextSize(start, c).x);
            start = c + 1;
        }
        if (*c == 0)
            break;
    }
    return widest;
}

} // namespace

float VariableField::GetNextLabelWidth()
{
    AdvanceLabelWidthFrame();
    return ImGui::GetStateStorage()->GetFloat(kNextLabelWidthKey, 0.0f);
}

void VariableField::SetNextLabelWidth(float width)
{
    AdvanceLabelWidthFrame();
    ImGui::GetStateStorage()->SetFloat(kNextLabelWidthKey, width);
}

void VariableField::ProposeNextLabelWidth(float width)
{
    if (width > GetNextLabelWidth())
        SetNextLabelWidth(width);
}

float VariableField::FieldColumnIndent()
{
    AdvanceLabelWidthFrame();
    return IndentFor(ImGui::GetContentRegionAvail().x);
}

bool VariableField::BeginFieldRow(const char* label, bool showLabel, bool wrap)
{
    AdvanceLabelWidthFrame();
    if (label == nullptr || label[0] == 0 || !showLabel) {
        // A zero is pushed so that the matching EndFieldRow has an entry to pop.
        sFieldRowIndents.push_back(0.0f);
        return false;
    }
    // The label and one space, at most 255 bytes.
    char text[256];
    // Leaves two bytes for the space and the terminator.
    const size_t length = std::min(std::strlen(label), sizeof(text) - 2);
    std::memcpy(text, label, length);
    text[length] = ' ';
    text[length + 1] = 0;
    const float available = ImGui::GetContentRegionAvail().x;
    const float width = ImGui::CalcTextSize(text).x;
    // Labels too wide for the cap do not widen the column: at 300 available, one of 110 proposes
    // its width and one of 115 does not.
    if (wrap && kIndentCap * available >= width + kLabelGap)
        ProposeNextLabelWidth(width);
    float indent = IndentFor(available);
    // An indent of 56 in a row of 140 leaves 84 for the value, under the 90 minimum, so the column
    // is given up.
    if (available - indent < kLeastValueWidth)
        indent = 0.0f;
    const bool fits = indent >= width + kLabelGap;
    // Wrapping breaks at spaces; if one word is wider than the column, the value goes below the
    // label instead.
    if (wrap && !fits && indent > 0.0f && indent - kLabelGap < WidestWord(text))
        indent = 0.0f;
    ImGui::AlignTextToFramePadding();
    if (wrap && indent > 0.0f && !fits) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + indent - kLabelGap);
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
    } else {
        ImGui::TextUnformatted(text);
    }
    if (indent > 0.0f && (fits || wrap)) {
        // SameLine comes first because Indent then moves the cursor to the column; reversed,
        // SameLine would put it back right after the label.
        ImGui::SameLine();
        ImGui::Indent(indent);
        sFieldRowIndents.push_back(indent);
        return true;
    }
    sFieldRowIndents.push_back(0.0f);
    // Without a column, a non-wrapping row continues after its label, while a wrapping row drops
    // the value to the next line.
    if (!wrap)
        ImGui::SameLine();
    return true;
}

void VariableField::BeginFieldRowNoLabel(float width)
{
    float indent = FieldColumnIndent();
    // With 300 available and an indent of 120, a width of 150 keeps the indent and 200 drops it to
    // 0.
    if (width > ImGui::GetContentRegionAvail().x - indent)
        indent = 0.0f;
    if (indent > 0.0f)
        ImGui::Indent(indent);
    sFieldRowIndents.push_back(indent);
}

void VariableField::EndFieldRow()
{
    if (sFieldRowIndents.empty())
        return;
    const float indent = sFieldRowIndents.back();
    sFieldRowIndents.pop_back();
    // Zero is skipped because ImGui takes it to mean its default indent spacing.
    if (indent > 0.0f)
        ImGui::Unindent(indent);
}

size_t VariableField::OpenRowCount() { return sFieldRowIndents.size(); }

FieldEditResult VariableField::ResultFor(bool changed, bool committed)
{
    return committed ? FIELD_EDIT_COMMITTED : changed ? FIELD_EDIT_CHANGED : FIELD_EDIT_NONE;
}

const char* GetFormatForValue(float value)
{
    // 3.00005 prints as "3" and 2.5 as "2.5"; floor rounds down, so the fraction is non-negative
    // for negative values too.
    return value - std::floor(value) < 0.0001f ? "%.0f" : "%.5g";
}

void PrintValueToStr(char* out, size_t size, float value)
{
    std::snprintf(out, size, GetFormatForValue(value), double(value));
}

} // namespace KS

// ImVec2 arithmetic from imgui_internal.h.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/WrappedTextField.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "shell/EditorColors.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/StringInput.h"
#include "widgets/WidgetServices.h"

namespace KS {

// Shared by all fields. The open editor is known by its ImGui id, while texts, cached markup,
// pending commits and drag targets are keyed by label, so fields drawn together need different
// labels.
WrappedTextField::EditState WrappedTextField::sState;

namespace {

constexpr float kPillLead = 6.0f;
// Sideways shift for each pixel of height: a point 10 pixels above the bottom moves 2.2 to the
// right.
constexpr float kItalicSlant = 0.22f;
constexpr float kEdgeZone = 20.0f;
constexpr float kEdgeScrollSpeed = 400.0f; // pixels a second at full speed
constexpr const char* kPauseIcon = "\xef\x87\x9d"; // U+F1DD
constexpr const char* kClearIcon = "\xef\x84\xad"; // U+F12D
constexpr const char* kWaitIcon = "\xef\x80\x97";  // U+F017

float LineHeight()
{
    return ImGui::GetTextLineHeight();
}

// Bytes of the UTF-8 character at text (1 for a stray byte), never past end.
int CharLength(const char* text, const char* end)
{
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, text, end);
    // At least 1, so that loops stepping by this length keep moving.
    return std::max(1, std::min(length, int(end - text)));
}

// Height of the text wrapped at width, one more line for a trailing newline.
float WrappedHeight(const std::string& text, float width)
{
    float height = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size(), false, width).y;
    // CalcTextSize does not count the empty line after a final newline: "a\n" measures one line,
    // but the caret can stand on a second.
    if (!text.empty() && text.back() == '\n')
        height += LineHeight();
    return std::max(LineHeight(), height);
}

} // namespace

// ---------------------------------------------------------------------------
// Small rules

float WrappedTextField::SnapScale(float sizeFactor)
{
    // Sizes snap to three steps: 1.05 gives 1.3, 0.9 gives 0.6, and exactly 1 as well as zero or
    // less gives 1.
    if (sizeFactor > 1.0f)
        return 1.3f;
    if (sizeFactor > 0.0f && sizeFactor < 1.0f)
        return 0.6f;
    return 1.0f;
}

// Null tells DrawMarkup to draw the span's own text; for the three marker kinds the icon is drawn
// in its place.
const char* WrappedTextField::MarkerIcon(int kind)
{
    switch (kind) {
    case 3:
        return kPauseIcon;
    case 4:
        return kClearIcon;
    case 5:
        return kWaitIcon;
    default:
        return nullptr;
    }
}

float WrappedTextField::WrapWidthForField(float width)
{
    // The scrollbar's width comes off whether or not a bar shows, so the wrap does not depend on
    // it. LayoutOf follows the same rule.
    return std::max(1.0f, width - ImGui::GetStyle().ScrollbarSize);
}

float WrappedTextField::CalcHeightForWidth(const std::string& text, float width, int minLines)
{
    const float lines = std::max(float(minLines) * LineHeight(), WrappedHeight(text, width));
    return 2.0f * ImGui::GetStyle().FramePadding.y + lines;
}

void WrappedTextField::NextLine(MarkupCursor& cursor, int maxLines)
{
    cursor.previousLineEnd = cursor.x;
    cursor.previousLine = cursor.line;
    cursor.x = 0.0f;
    cursor.line += 1;
    if (cursor.line >= maxLines)
        cursor.limitReached = true;
}

// Leans the vertices from firstVertex to the end of the buffer, leaving those at bottom where they
// are. The caller must note firstVertex before adding its text, or earlier drawing would lean too.
void WrappedTextField::SlantVertices(ImDrawList* drawList, int firstVertex, float bottom)
{
    for (int i = firstVertex; i < drawList->VtxBuffer.Size; ++i) {
        ImDrawVert& vertex = drawList->VtxBuffer[i];
        vertex.pos.x += kItalicSlant * (bottom - vertex.pos.y);
    }
}

// ---------------------------------------------------------------------------
// Markup

const WrappedTextField::CachedMarkup& WrappedTextField::MarkupFor(const char* label, const char* text)
{
    if (text == nullptr)
        text = "";
    CachedMarkup& entry = sState.markupCache[label];
    const size_t length = strlen(text);
    const uint32_t hash = ImHashStr(text, length);
    // A lastFrame of -1 marks an entry just created. Hash and length stand in for a copy of the
    // text, so an unchanged field is not scanned again.
    if (entry.lastFrame == -1 || entry.textHash != hash || entry.textLength != length) {
        const MarkupSpanArray scanned = ScanTextMarkup(text);
        entry.spans.assign(scanned.spans, scanned.spans + scanned.count);
        // The spans have been copied by now; the scanned array must not be read after this.
        ReleaseTextMarkup(scanned);
        entry.textHash = hash;
        entry.textLength = length;
        // One scale serves all lines of the field. It starts at 1, so small spans do not lower it:
        // sizes snapped to 0.6 and 1.3 give 1.3.
        float scale = 1.0f;
        for (const MarkupSpanRecord& span : entry.spans)
            scale = std::max(scale, SnapScale(span.size));
        entry.lineScale = scale;
    }
    entry.lastFrame = ImGui::GetFrameCount();
    return entry;
}

WrappedTextField::RunStyle WrappedTextField::StyleForSpan(const MarkupSpanRecord& span, float baseSize)
{
    RunStyle style;
    // Falls back to the current font when no bold one is loaded, so style.font is set either way.
    ImFont* bold = span.bold ? g_ImGUIContext.GetFont(ImGui_BgFX::Font::SmallBold) : nullptr;
    style.font = bold != nullptr ? bold : ImGui::GetFont();
    style.fontSize = SnapScale(span.size) * baseSize;
    style.italic = span.italic != 0;
    style.reference = span.kind == 1;
    style.textColour = span.hasColour ? ImGui::GetColorU32(ImVec4(span.colour[0], span.colour[1], span.colour[2],
                                                                 span.colour[3]))
                                     : ImGui::GetColorU32(ImGuiCol_Text);
    // The kind has the last word: for kinds 1 to 5 it replaces the span's own colour, and markers
    // also lose their own size for 0.75 of the base, 12 pixels for a base of 16.
    switch (span.kind) {
    case 3:
    case 4:
    case 5:
        style.textColour = ImGui::GetColorU32(EditorColors::Get(42));
        style.fontSize = 0.75f * baseSize;
        break;
    case 2:
        style.textColour = ImGui::GetColorU32(EditorColors::Get(19));
        break;
    case 1:
        style.textColour = ImGui::GetColorU32(EditorColors::Get(60));
        style.backgroundColour = ImGui::GetColorU32(EditorColors::Get(61));
        break;
    default:
        break;
    }
    return style;
}

// Draws one piece of a span on one line and returns the width of its text. The extra room at the
// ends of a reference is not included; DrawMarkup adds it to the cursor itself.
float WrappedTextField::DrawFragment(ImDrawList* drawList, const RunStyle& style, const ImVec2& position,
                                     float lineHeight, const char* begin, const char* end, bool first, bool last)
{
    const float width = style.font->CalcTextSizeA(style.fontSize, FLT_MAX, 0.0f, begin, end).x;
    if (style.reference) {
        ImDrawFlags corners = 0;
        if (first)
            corners |= ImDrawFlags_RoundCornersLeft;
        if (last)
            corners |= ImDrawFlags_RoundCornersRight;
        // ImGui reads 0 as all corners rounded, so a middle piece has to ask for none. A reference
        // broken over three lines is thus round on the left of the first piece and on the right of
        // the last.
        if (corners == 0)
            corners = ImDrawFlags_RoundCornersNone;
        const ImVec2 min(position.x - (first ? kPillLead : 0.0f), position.y);
        const ImVec2 max(position.x + width + (last ? kPillLead : 0.0f), position.y + lineHeight);
        drawList->AddRectFilled(min, max, style.backgroundColour, 0.5f * lineHeight, corners);
    }
    const float top = position.y + lineHeight - style.fontSize;
    const int firstVertex = drawList->VtxBuffer.Size;
    drawList->AddText(style.font, style.fontSize, ImVec2(position.x, top), style.textColour, begin, end);
    if (style.italic)
        SlantVertices(drawList, firstVertex, top + style.fontSize);
    return width;
}

// Lays the spans one after another with a single cursor, breaking at newlines and at wrapWidth,
// and stops once maxLines lines are used up. The origin is the top left of the first line.
void WrappedTextField::DrawMarkup(ImDrawList* drawList, const char* text, const std::vector<MarkupSpanRecord>& spans,
                                  const ImVec2& origin, float wrapWidth, float lineHeight, int maxLines)
{
    if (spans.empty() || text == nullptr)
        return;
    const int length = int(strlen(text));
    const float baseSize = GImGui->FontBaseSize;
    MarkupCursor cursor;
    for (const MarkupSpanRecord& span : spans) {
        if (cursor.limitReached)
            break;
        const RunStyle style = StyleForSpan(span, baseSize);
        const char* begin;
        const char* end;
        if (const char* icon = MarkerIcon(span.kind)) {
            begin = icon;
            end = icon + strlen(icon);
        } else {
            // Spans stay inside the text they were scanned from, whatever the cache holds.
            const int start = std::clamp(span.start, 0, length);
            // For a text of 10 bytes, a span from 12 to 20 becomes 10 to 10 and draws nothing.
            begin = text + start;
            end = text + std::clamp(span.end, start, length);
        }
        // DrawFragment starts the first background this much to the left of the text; the step
        // keeps it off the span before.
        if (style.reference)
            cursor.x += kPillLead;
        bool first = true;
        while (begin < end && !cursor.limitReached) {
            const char* lineEnd = static_cast<const char*>(memchr(begin, '\n', size_t(end - begin)));
            if (lineEnd == nullptr)
                lineEnd = end;
            const float avail = std::max(1.0f, wrapWidth - cursor.x);
            const char* stop = begin;
            if (begin < lineEnd)
                stop = style.font->CalcWordWrapPositionA(style.fontSize / style.font->FontSize, begin, lineEnd, avail);
            // No character fits in what is left. Further along a line, the piece is tried again on
            // the next one; at the start of a line, one character is taken regardless, or the loop
            // would never end. An empty line, where begin is already at the newline, skips this.
            if (stop == begin && begin < lineEnd) {
                if (cursor.x > 0.0f) {
                    NextLine(cursor, maxLines);
                    continue;
                }
                stop = begin + CharLength(begin, lineEnd);
            }
            const char* next = stop;
            // Blanks at a wrap belong to no line.
            while (next < lineEnd && stop < lineEnd && *next == ' ')
                ++next;
            // Tested on next rather than stop, so a reference with nothing but blanks left still
            // gets its round right end here.
            const bool last = next >= end;
            if (stop > begin) {
                const ImVec2 position(origin.x + cursor.x, origin.y + float(cursor.line) * lineHeight);
                cursor.x += DrawFragment(drawList, style, position, lineHeight, begin, stop, first, last);
                first = false;
            }
            begin = next;
            // Text remains, so this line is done. A newline is eaten here, together with the break
            // it causes, so text that fills the line right up to a newline moves down one line,
            // not two.
            if (begin < end) {
                if (*begin == '\n')
                    ++begin;
                NextLine(cursor, maxLines);
            }
        }
        // Once the limit is reached, NextLine has reset the cursor and this room has no use.
        if (style.reference && !cursor.limitReached)
            cursor.x += kPillLead;
    }
    if (cursor.limitReached) {
        ImFont* font = ImGui::GetFont();
        const float fontSize = GImGui->FontSize;
        const float dots = font->CalcTextSizeA(fontSize, FLT_MAX, 0.0f, "...").x;
        // The dots follow the last line's text but stay within the wrap width: with a width of
        // 200, dots 12 wide and a line ending at 195, they start at 188, over the text.
        const float x = origin.x + std::min(cursor.previousLineEnd, wrapWidth - dots);
        const float y = origin.y + float(cursor.previousLine) * lineHeight + lineHeight - fontSize;
        drawList->AddText(font, fontSize, ImVec2(x, y), ImGui::GetColorU32(ImGuiCol_Text), "...");
    }
}

// ---------------------------------------------------------------------------
// Fields

void WrappedTextField::CheckForDragEnd()
{
    const int frame = ImGui::GetFrameCount();
    // The first field drawn in a frame does the work for all, and calls from the others return
    // here.
    if (sState.lastDragCheckFrame == frame)
        return;
    sState.lastDragCheckFrame = frame;
    // With the drag over, fields opened just to receive it fold back on this frame.
    if (ImGui::GetDragDropPayload() == nullptr)
        sState.dragTargets.clear();
    // Entries used in the last frame stay, since their fields may not have been drawn yet in this
    // one. At frame 10 an entry from 9 is kept and one from 8 is dropped.
    for (auto it = sState.markupCache.begin(); it != sState.markupCache.end();)
        it = it->second.lastFrame < frame - 1 ? sState.markupCache.erase(it) : std::next(it);
}

bool WrappedTextField::IsEditing(const char* label)
{
    // Zero means no field is open. GetID depends on the ImGui id stack, so the call must come from
    // the same scope as the field.
    if (sState.activeId != 0 && sState.activeId == ImGui::GetID(label))
        return true;
    return sState.dragTargets.count(label) != 0;
}

void WrappedTextField::Open(const char* label, const char* text)
{
    // The field open until now loses its editor as soon as activeId changes and cannot report its
    // own closing. Its label is queued before the state is overwritten, and ClickToEdit hands the
    // text over when that field is next drawn.
    if (sState.activeId != 0 && sState.commitMode == kOnClose && sState.edited)
        sState.pendingCommit.insert(sState.activeLabel);
    sState.activeId = ImGui::GetID(label);
    sState.activeLabel = label;
    sState.justOpened = true;
    sState.wasActive = sState.edited = false;
    // Zero makes DrawEditor measure the first growth from the collapsed height.
    sState.lastHeight = 0.0f;
    sState.commitMode = 0;
    sState.texts[label] = text != nullptr ? text : "";
}

// Shows the markup until clicked, then a text editor in its place. A true result means out holds a
// text to store; on false, out is the value passed in or, while the editor shows, the text being
// edited.
bool WrappedTextField::ClickToEdit(const char* label, const char* value, int mode, float width, int lines,
                                   int editorLines, std::string& out)
{
    CheckForDragEnd();
    out = value != nullptr ? value : "";
    bool result = false;
    // erase gives a count above zero for a queued label and removes it, so the text is reported
    // once.
    if (sState.pendingCommit.erase(label) != 0) {
        out = sState.texts[label];
        result = true;
    }
    const CachedMarkup& markup = MarkupFor(label, value);
    // The tallest span sets the height of each line: a base of 16 with a span at 1.3 gives 20.8.
    const float lineHeight = LineHeight() * markup.lineScale;
    const float collapsedHeight = float(lines) * lineHeight + 2.0f * ImGui::GetStyle().FramePadding.y;
    if (width <= 0.0f)
        width = ImGui::GetContentRegionAvail().x;
    width = std::max(width, 1.0f);
    if (IsEditing(label))
        return DrawEditor(label, mode, width, editorLines, collapsedHeight, out);

    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // The suffix gives the button an id of its own, leaving the id of the bare label to the
    // editor.
    const std::string button = std::string(label) + "##collapsed";
    if (ImGui::InvisibleButton(button.c_str(), ImVec2(width, collapsedHeight),
                               ImGuiButtonFlags(ImGuiButtonFlags_MouseButtonLeft) | ImGuiButtonFlags_PressedOnClick)) {
        // The editor appears on the next frame, as the test for it has already run. Open clears
        // commitMode, so the mode has to be set after it.
        Open(label, value);
        sState.commitMode = mode;
    }
    // A field scrolled out of view draws nothing: long lists of fields stay cheap.
    if (!ImGui::IsItemVisible())
        return result;
    DrawMarkup(ImGui::GetWindowDrawList(), value, markup.spans,
               ImVec2(cursor.x, cursor.y + ImGui::GetStyle().FramePadding.y), width, lineHeight, lines);
    return result;
}

// Edits the stored text in place, over several lines or in one line that Enter closes. It also
// serves fields opened by a drag, for which isOpen is false and the state of the open field is
// left alone. A closedHeight of 0 turns the scroll adjustments off.
bool WrappedTextField::DrawEditor(const char* label, int mode, float width, int lines, float closedHeight,
                                  std::string& out)
{
    CheckForDragEnd();
    std::string& text = sState.texts[label];
    out = text;
    // The focus request applies to the next item, so it must come before the input, and just once,
    // or the field would take the focus back on each frame.
    if (sState.justOpened) {
        ImGui::SetKeyboardFocusHere();
        sState.justOpened = false;
    }
    if (width <= 0.0f)
        width = ImGui::GetContentRegionAvail().x;
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImGuiID id = ImGui::GetID(label);
    const bool isOpen = sState.activeId == id;
    bool changed = false;
    bool enter = false;
    float height = 0.0f;
    if (lines > 1) {
        const float lineHeight = LineHeight();
        height = 2.0f * style.FramePadding.y +
                 std::min(float(lines) * lineHeight, WrappedHeight(text, WrapWidthForField(width)));
        changed = InputString(label, nullptr, text, 0, ImVec2(width, height), true);
    } else {
        ImGui::SetNextItemWidth(width);
        // With this flag true means Enter, not any edit, so a one-line field left in another way
        // does not count as edited.
        enter = changed = InputString(label, nullptr, text, ImGuiInputTextFlags_EnterReturnsTrue);
        height = ImGui::GetItemRectSize().y;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect item(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());

    if (closedHeight > 0.0f && isOpen) {
        // When the editor grows past the bottom of the window, the view follows by the smaller of
        // the growth and the overhang. Growing from 38 to 70 with 20 pixels hidden scrolls by 20;
        // with 50 hidden it scrolls by 32.
        const float growth = height - (sState.lastHeight > 0.0f ? sState.lastHeight : closedHeight);
        sState.lastHeight = height;
        const float below = item.Max.y - window->InnerRect.Max.y;
        if (growth > 0.0f && below > 0.0f)
            ImGui::SetScrollY(window, window->Scroll.y + std::min(growth, below));
    }
    // The focus may take a frame to arrive. Closing waits for this flag, so a field that has not
    // been active yet is not taken for one just left.
    if (ImGui::IsItemActive())
        sState.wasActive = true;
    if (isOpen && changed) {
        sState.edited = true;
        sState.commitMode = mode;
    }
    bool result = mode == kEveryChange ? EditField::Finish(EditField::kContinuous, changed) : false;
    const bool close = enter || (sState.wasActive && ImGui::IsItemDeactivated());
    if (close) {
        // Enter reports even an unchanged text; leaving the field reports in kOnClose mode if
        // something was edited.
        result |= (mode == kOnClose && sState.edited) || enter;
        if (isOpen) {
            sState.wasActive = sState.edited = false;
            sState.activeId = 0;
            sState.activeLabel.clear();
            sState.lastHeight = 0.0f;
            if (closedHeight > 0.0f) {
                // Folding shortens what lies above the view, so the scroll goes back by the part
                // that vanishes. With a height of 70, a closed height of 38 and 60 pixels above
                // the view, that is 60 - 38 = 22; with 30 above it is nothing.
                const float h = std::min(height, window->InnerRect.Min.y - item.Min.y);
                if (h > 0.0f && h - std::min(h, closedHeight) > 0.0f)
                    ImGui::SetScrollY(window, window->Scroll.y - (h - std::min(h, closedHeight)));
            }
        }
    }
    if (result)
        out = text;
    return result;
}

// A field that is open for editing at all times and as tall as its text, with minLines as the
// least.
bool WrappedTextField::Draw(const char* label, const char* value, int mode, float width, int minLines,
                            std::string& out)
{
    CheckForDragEnd();
    out = value != nullptr ? value : "";
    std::string& text = sState.texts[label];
    // The stored text follows the value while the field is not active. During typing it is left
    // alone, or each frame would undo edits not yet reported.
    if (ImGui::GetID(label) != ImGui::GetActiveID())
        text = out;
    width = std::max(1.0f, width > 0.0f ? width : ImGui::GetContentRegionAvail().x);
    // Measured before the input runs, so a line added by typing makes the field taller on the next
    // frame.
    const float height = CalcHeightForWidth(text, WrapWidthForField(width), minLines);
    const bool changed = InputString(label, nullptr, text, 0, ImVec2(width, height), true);
    const bool result = mode == kEveryChange ? EditField::Finish(EditField::kContinuous, changed)
                                             : ImGui::IsItemDeactivatedAfterEdit();
    if (result)
        out = text;
    return result;
}

// ---------------------------------------------------------------------------
// Drops

const char* WrappedTextField::AsReference(const char* text, int style)
{
    if (style != kReferenceDrop)
        return text;
    // The result lives in the temporary store and should be used or copied at once. For Old
    // Captain it is <ref="Old Captain">.
    return WidgetServices::Temporary(std::string("<ref=\"") + (text != nullptr ? text : "") + "\">");
}

void WrappedTextField::InsertAt(const char* label, int offset, const char* text, std::string& out)
{
    std::string& edit = sState.texts[label];
    // A negative offset, such as the -1 from DragCaret, or one past the end appends.
    const size_t at = offset < 0 || size_t(offset) > edit.size() ? edit.size() : size_t(offset);
    edit.insert(at, text != nullptr ? text : "");
    out = edit;
}

ImGuiWindow* WrappedTextField::FindFieldWindow(ImGuiID id)
{
    // ImGui gives a multi-line input a child window carrying the input's id. A collapsed field has
    // none, and one not drawn lately is not Active, so both give null.
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->ChildId == id && window->Active)
            return window;
    return nullptr;
}

WrappedTextField::FieldLayout WrappedTextField::LayoutOf(ImGuiWindow* window)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    FieldLayout layout;
    // The screen position of the text's first character, scroll included: scrolled down by 40, it
    // lies 40 pixels higher.
    layout.origin = window->Pos - window->Scroll + style.FramePadding;
    // InnerRect already leaves out a bar that shows; when none does, its width comes off here, so
    // the wrap is the same in both cases.
    const float scrollbar = window->ScrollbarY ? 0.0f : style.ScrollbarSize;
    layout.wrapWidth = std::max(1.0f, window->InnerRect.Max.x - layout.origin.x - scrollbar);
    layout.lineHeight = LineHeight();
    return layout;
}

// Finds the byte offset nearest to a screen point by wrapping the text again line by line, and
// sets caret to the top of that place on screen.
int WrappedTextField::OffsetFromPoint(const std::string& text, const FieldLayout& layout, const ImVec2& point,
                                      ImVec2& caret)
{
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    const float scale = fontSize / font->FontSize;
    const int wanted = std::max(0, int((point.y - layout.origin.y) / layout.lineHeight));
    const char* const textBegin = text.c_str();
    const char* const textEnd = textBegin + text.size();
    const char* lineStart = textBegin;
    const char* lineStop = textEnd;
    int line = 0;
    while (true) {
        const char* newline = static_cast<const char*>(memchr(lineStart, '\n', size_t(textEnd - lineStart)));
        const char* hardEnd = newline != nullptr ? newline : textEnd;
        const char* wrap = lineStart < hardEnd
                               ? font->CalcWordWrapPositionA(scale, lineStart, hardEnd, layout.wrapWidth)
                               : hardEnd;
        // Takes one character when none fits, so that the walk goes on.
        if (wrap == lineStart && lineStart < hardEnd)
            wrap = lineStart + CharLength(lineStart, hardEnd);
        lineStop = wrap;
        const char* next = wrap;
        // Steps over the newline, which would otherwise be read again as an empty line.
        if (next == hardEnd && newline != nullptr)
            ++next;
        if (line == wanted || next >= textEnd || (wrap == textEnd))
            break;
        lineStart = next;
        ++line;
    }
    const float target = point.x - layout.origin.x;
    const char* best = lineStart;
    float bestX = 0.0f;
    float x = 0.0f;
    for (const char* c = lineStart; c < lineStop;) {
        const int length = CharLength(c, lineStop);
        const float w = font->CalcTextSizeA(fontSize, FLT_MAX, 0.0f, c, c + length).x;
        // Moves on while the next edge is nearer; a tie keeps the earlier one. With characters 8
        // wide, a target of 13 picks the edge at 16, offset 2, and a target of 12 stays at 8,
        // offset 1.
        if (std::fabs(x + w - target) < std::fabs(bestX - target)) {
            best = c + length;
            bestX = x + w;
        }
        x += w;
        c += length;
    }
    caret = ImVec2(layout.origin.x + bestX, layout.origin.y + float(line) * layout.lineHeight);
    return int(best - textBegin);
}

void WrappedTextField::EdgeScroll(ImGuiWindow* window)
{
    const float mouse = ImGui::GetIO().MousePos.y;
    const ImRect inner = window->InnerRect;
    float speed = 0.0f;
    // Speed rises evenly toward the edge and is capped beyond it. At 5 pixels inside the top it is
    // 15 / 20, or 300 pixels a second upward; DeltaTime keeps that the same at any frame rate.
    if (mouse < inner.Min.y + kEdgeZone)
        speed = -std::min(1.0f, (inner.Min.y + kEdgeZone - mouse) / kEdgeZone);
    else if (mouse > inner.Max.y - kEdgeZone)
        speed = std::min(1.0f, (mouse - (inner.Max.y - kEdgeZone)) / kEdgeZone);
    if (speed != 0.0f)
        ImGui::SetScrollY(window, window->Scroll.y + speed * kEdgeScrollSpeed * ImGui::GetIO().DeltaTime);
}

int WrappedTextField::DragCaret(const char* label, const std::string& text)
{
    ImGuiWindow* window = FindFieldWindow(ImGui::GetID(label));
    // A field with no editor yet is marked as a drag target and given its text, so that
    // ClickToEdit draws the editor from its next call on. Until then -1 makes a drop append.
    if (window == nullptr) {
        sState.dragTargets.insert(label);
        sState.texts[label] = text;
        return -1;
    }
    const FieldLayout layout = LayoutOf(window);
    ImVec2 caret;
    // Measured on the stored text, since that is what InsertAt changes.
    const int offset = OffsetFromPoint(sState.texts[label], layout, ImGui::GetIO().MousePos, caret);
    window->DrawList->PushClipRect(window->InnerRect.Min, window->InnerRect.Max, true);
    window->DrawList->AddLine(caret, caret + ImVec2(0.0f, layout.lineHeight), ImGui::GetColorU32(ImGuiCol_Text), 1.0f);
    window->DrawList->PopClipRect();
    EdgeScroll(window);
    return offset;
}

// Call right after the field, as ImGui takes the last item as the target. While a fitting payload
// hovers it shows the caret; the text goes in when the drag is released, and the result is then
// true with the new text in out.
bool WrappedTextField::AcceptDrop(const char* label, int style, std::string& out)
{
    if (!ImGui::BeginDragDropTarget())
        return false;
    // Hides ImGui's own frame around the target, as the caret marks the place instead.
    ImGui::PushStyleColor(ImGuiCol_DragDropTarget, ImVec4(0, 0, 0, 0));
    const bool reference = style == kReferenceDrop;
    const ImGuiPayload* dragged = ImGui::GetDragDropPayload();
    int caret = -1;
    // Payloads this field would not take show no caret and open no editor; variable rows count for
    // reference fields alone.
    if (dragged != nullptr &&
        (dragged->IsDataType(DragPayloads::kText) || dragged->IsDataType(DragPayloads::kTextDatabaseRow) ||
         (reference && dragged->IsDataType(DragPayloads::kVariableRow))))
        caret = DragCaret(label, out);

    bool result = false;
    const auto insert = [&](const std::string& text) {
        InsertAt(label, caret, text.c_str(), out);
        result = true;
    };
    std::string text;
    if (DragPayloads::DecodeText(ImGui::AcceptDragDropPayload(DragPayloads::kText), text) && !text.empty())
        insert(AsReference(text.c_str(), style));
    DragDrop::DragDropData row;
    // A row with the text Hello gives text:Hello, wrapped as a reference where the style asks for
    // it.
    if (DragDrop::DragDropData::FromPayload(ImGui::AcceptDragDropPayload(DragPayloads::kTextDatabaseRow), row) &&
        !row.text.empty())
        insert(AsReference(("text:" + row.text).c_str(), style));
    // A variable row needs an id other than 0 and a name, and goes in as its own tag rather than
    // through AsReference.
    if (reference &&
        DragDrop::DragDropData::FromPayload(ImGui::AcceptDragDropPayload(DragPayloads::kVariableRow), row) &&
        row.id != 0 && !row.text.empty())
        insert("<var=\"" + row.text + "\">");
    ImGui::PopStyleColor();
    ImGui::EndDragDropTarget();
    return result;
}

} // namespace KS

#pragma once

#include <imgui.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/TextDatabaseCommands.h"

struct ImGuiWindow;

namespace KS {

// The field that edits texts games show players. Collapsed, it draws the
// text wrapped with its markup rendered (references in pills, variables
// coloured, pause, clear and wait tags as icons, sizes, bold and italic),
// cut to a number of lines with "..."; a click opens it as a text input that
// grows with its text and reports by a commit mode. Drops of texts, text
// database keys and variables land at the caret under the pointer. One
// field is open at a time; fields are known by their label. Main thread only.
class WrappedTextField {
public:
    enum CommitMode : int {
        kEveryChange = 0, // grouped into one undo step per field
        kOnClose = 1,     // when the editor closes after an edit
        kOnEnter = 2,     // Enter in a single-line editor only
    };
    enum DropStyle : int { kPlainDrop = 0, kReferenceDrop = 1 };

    struct CachedMarkup {
        uint32_t textHash = 0;
        size_t textLength = 0; // beside the hash: a colliding text of another length rescans
        int lastFrame = -1;    // -1: never used
        float lineScale = 1.0f;
        std::vector<MarkupSpanRecord> spans;
    };
    struct FieldLayout {
        ImVec2 origin;
        float wrapWidth = 1.0f;
        float lineHeight = 1.0f;
    };
    struct RunStyle {
        ImFont* font = nullptr;
        float fontSize = 0.0f;
        ImU32 textColour = 0;
        ImU32 backgroundColour = 0; // 0: none
        bool italic = false;
        bool reference = false;
    };
    struct MarkupCursor {
        float x = 0.0f;
        float previousLineEnd = 0.0f;
        int previousLine = 0;
        int line = 0;
        bool limitReached = false;
    };
    struct EditState {
        std::map<std::string, std::string> texts;
        ImGuiID activeId = 0;
        std::string activeLabel;
        bool justOpened = false;
        std::set<std::string> pendingCommit;
        std::set<std::string> dragTargets;
        std::map<std::string, CachedMarkup> markupCache;
        int lastDragCheckFrame = -1;
        bool wasActive = false;
        bool edited = false;
        float lastHeight = 0.0f;
        int commitMode = 0;
    };

    static bool Draw(const char* label, const char* value, int mode, float width, int minLines, std::string& out);
    static bool ClickToEdit(const char* label, const char* value, int mode, float width, int lines, int editorLines,
                            std::string& out);
    static bool DrawEditor(const char* label, int mode, float width, int lines, float closedHeight,
                           std::string& out);
    static bool IsEditing(const char* label);
    static void Open(const char* label, const char* text);
    static bool AcceptDrop(const char* label, int style, std::string& out);
    static const char* AsReference(const char* text, int style);
    static void InsertAt(const char* label, int offset, const char* text, std::string& out);
    static int DragCaret(const char* label, const std::string& text);

    static void DrawMarkup(ImDrawList* drawList, const char* text, const std::vector<MarkupSpanRecord>& spans,
                           const ImVec2& origin, float wrapWidth, float lineHeight, int maxLines);
    static float DrawFragment(ImDrawList* drawList, const RunStyle& style, const ImVec2& position, float lineHeight,
                              const char* begin, const char* end, bool first, bool last);
    static RunStyle StyleForSpan(const MarkupSpanRecord& span, float baseSize);
    static const CachedMarkup& MarkupFor(const char* label, const char* text);
    static int OffsetFromPoint(const std::string& text, const FieldLayout& layout, const ImVec2& point,
                               ImVec2& caret);
    static FieldLayout LayoutOf(ImGuiWindow* window);
    static ImGuiWindow* FindFieldWindow(ImGuiID id);
    static void EdgeScroll(ImGuiWindow* window);
    static float CalcHeightForWidth(const std::string& text, float width, int minLines);
    static float WrapWidthForField(float width);
    static float SnapScale(float sizeFactor);
    static const char* MarkerIcon(int kind);
    static void SlantVertices(ImDrawList* drawList, int firstVertex, float bottom);
    static void NextLine(MarkupCursor& cursor, int maxLines);
    static void CheckForDragEnd();

    static EditState& State() { return sState; }
    // Forgets every field, as at start-up; for a new ImGui context.
    static void Reset() { sState = EditState(); }

private:
    static EditState sState;
};

} // namespace KS

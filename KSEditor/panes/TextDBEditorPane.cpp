/*
 * Shows the text databases as one table: the folders and keys of "Default", with the other
 * databases' translations under each expanded key. UpdatePane keeps a folder tree and a flat row
 * list, rebuilds both when something they depend on changes, and draws just the rows in view.
 * Texts and comments are written back as soon as a field reports them, while key renames, key
 * removals and folder changes wait in members until the table is done, because rows refer to
 * entries by index. A drop, folder rename or sort is made in the tree first and then handed to the
 * database as a reordering of its entries.
 */
#include "panes/TextDBEditorPane.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "api/TextDatabaseCommands.h"
#include "panes/FolderRowWalk.h"
#include "shell/EditorColors.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/FileBrowserText.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WrappedTextField.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

// The database that supplies keys, folders and row order. FlattenTree also counts on it being
// first in the database list, since translations start at index 1.
constexpr const char* kDefault = "Default";
constexpr float kFirstUseWidth = 768.0f;
constexpr float kFirstUseHeight = 512.0f;
constexpr float kLowerStripHeight = 36.0f;
// U+F07B: the icon font has no glyph at U+E185.
constexpr const char* kClosedFolderGlyph = "\xEF\x81\xBB";
constexpr const char* kOpenFolderGlyph = "\xEF\x81\xBC";
constexpr const char* kCommentGlyph = "\xEF\x81\xB5";
constexpr const char* kMissingGlyph = "\xEF\x81\xB1";
constexpr float kTranslationIndent = 48.0f;
// A folder name is edited whole, with room to type after it.
constexpr size_t kRenameRoom = 256;

// Returns -1, 0 or 1. The cast matters because tolower is undefined for negative char values,
// which bytes above 127 can be. If one name is the start of the other, the shorter comes first:
// "Key" before "Key 1".
int CompareIgnoringCase(const std::string& a, const std::string& b)
{
    const size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The root folder is the empty path, so names directly in it get no leading slash.
std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// The loaded databases' names, copied: loading one during the frame replaces the list.
std::vector<std::string> DatabaseNames()
{
    std::vector<std::string> names;
    const char** list = GetTextDatabaseList();
    const int count = GetTextDatabaseCount();
    for (int i = 0; list != nullptr && i < count; ++i) {
        // A null name still takes a place, so positions keep matching Row::database.
        names.emplace_back(list[i] != nullptr ? list[i] : "");
    }
    return names;
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers

std::vector<int> TextDBEditorPane::SortOrder(const std::vector<std::string>& names)
{
    // Descending; a name goes after those equal to it, as repeated insertion puts it.
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // The result lists old indexes by new position: "b", "A", "c" give 2, 0, 1.
    std::stable_sort(order.begin(), order.end(), [&names](int a, int b) {
        return CompareIgnoringCase(names[size_t(a)], names[size_t(b)]) > 0;
    });
    return order;
}

// Tests the start of the whole "folder/key" path, ignoring case: "menu/st" passes "Menu/Start",
// but "start" doesn't. Entries without a key have an empty path, so comments and folder
// declarations disappear while a filter is set.
bool TextDBEditorPane::PassesFilter(const char* folder, const char* key, const std::string& filter)
{
    if (filter.empty()) {
        return true;
    }
    std::string path;
    if (key != nullptr) {
        path = folder != nullptr && folder[0] != '\0' ? std::string(folder) + "/" + key : std::string(key);
    }
    if (path.size() < filter.size()) {
        return false;
    }
    return CompareIgnoringCase(path.substr(0, filter.size()), filter) == 0;
}

// The group turns field and placeholder into one item, whose rectangle DrawLowerStrip reads
// afterwards. The placeholder is painted over the empty field and never becomes part of text.
bool TextDBEditorPane::InputTextWithPlaceholder(const char* label, std::string& text, const char* placeholder)
{
    ImGui::BeginGroup();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::SetNextItemWidth(200.0f);
    const bool changed = EditField::TextInput(label, EditField::kImmediate, text);
    if (text.empty()) {
        ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 7.0f, at.y + 3.0f),
                                            ImGui::GetColorU32(EditorColors::Get(58)), placeholder);
    }
    ImGui::EndGroup();
    return changed;
}

// Null stands for both an index out of range and an entry without a key. The string belongs to the
// database, so callers copy it before they change anything.
const char* TextDBEditorPane::DefaultKey(int entry) const
{
    return mKeys != nullptr && entry >= 0 && entry < mEntryCount ? mKeys[entry] : nullptr;
}

// Finds rows drawn in the latest UpdatePane only; one that is scrolled out of view gives null. The
// pointer lasts until the list is next cleared or grows.
const TextDBEditorPane::RowRects* TextDBEditorPane::FindKeyRow(int entry, Row::Kind kind, int database) const
{
    for (const RowRects& row : mDrawnRows) {
        if (row.kind == kind && row.entry == entry && row.database == database) {
            return &row;
        }
    }
    return nullptr;
}

const TextDBEditorPane::RowRects* TextDBEditorPane::FindFolderRow(const char* path) const
{
    for (const RowRects& row : mDrawnRows) {
        if (row.kind == Row::kFolder && row.fullPath == path) {
            return &row;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Frame

void TextDBEditorPane::BeginPane(const EditorUIFrameParameters&)
{
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

// The order matters: tree and rows are brought up to date, rows are drawn and note their requests,
// and the requests are carried out after the table has ended. Changing the tree or the entries
// earlier would leave the remaining rows with wrong indexes.
void TextDBEditorPane::UpdatePane(EditorUIFrameParameters&)
{
    mDrawnRows.clear();
    mDragDrop.hasTarget = false;
    mDragDrop.delivered = false;
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // Never 0 or less, because BeginChild reads such a height as the space left over instead of a
    // fixed size.
    const float upper = available.y > kLowerStripHeight ? available.y - kLowerStripHeight : 1.0f;
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
    ImGui::BeginChild("UpperPart", ImVec2(available.x, upper), false, ImGuiWindowFlags_None);
    if (ImGui::BeginTable("TextDbEditorTable", 4, ImGuiTableFlags_None, ImVec2(0.0f, 0.0f))) {
        ImGui::PushStyleColor(ImGuiCol_TableHeaderBg, EditorColors::Get(1));
        const float width = ImGui::GetContentRegionAvail().x;
        ImGui::TableSetupColumn(" Key", ImGuiTableColumnFlags_WidthFixed, 0.3f * width);
        ImGui::TableSetupColumn(" Text", ImGuiTableColumnFlags_WidthFixed, 0.4f * width);
        // The comment column gives up the 40 units of the remove column: a width of 500 splits
        // into 150, 200, 110 and 40. The floor of 1 serves a very narrow pane.
        ImGui::TableSetupColumn(" Comment", ImGuiTableColumnFlags_WidthFixed, ImMax(0.3f * width - 40.0f, 1.0f));
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 40.0f);
        ImGui::TableHeadersRow();
        // Holds what the row list is built from. Folding is covered by mOpenVersion, which goes up
        // with each toggle, so the maps of open folders and keys needn't be compared.
        ListKey key{GetTextDatabaseListRevision(), GetTextDatabaseCount(), mFilter, mOpenVersion};
        if (mRowsStale || !(key == mListKey)) {
            // Swapping with an empty hierarchy clears the old tree before BuildTree adds to it.
            FolderPathHierarchy empty;
            mDragDrop.hierarchy.Swap(empty);
            BuildTree();
            FlattenTree();
            mListKey = std::move(key);
            mRowsStale = false;
        } else {
            // Kept rows hold indexes, not strings, so the arrays they index are fetched again each
            // frame.
            ReadDefault();
        }
        ImGuiListClipper clipper;
        // Each row advances by its height and the cell padding above and below it.
        clipper.Begin(int(mRows.size()), RowHeight() + 2.0f * ImGui::GetStyle().CellPadding.y);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                DrawRow(mRows[size_t(i)]);
            }
        }
        ImGui::TableNextRow();
        ImGui::PopStyleColor();
        ImGui::EndTable();
        // Two frames: the first scroll is clamped to the height before the new row.
        if (mScrollToEnd > 0) {
            ImGui::SetScrollHereY(1.0f);
            --mScrollToEnd;
        }
        // Runs once no row needs the tree any more, since it may reorder it.
        ApplyStructuralChange();
    }
    mDragDrop.RenderHighlight();
    ImGui::EndChild();
    ImGui::Separator();
    DrawLowerStrip();
    ImGui::PopStyleVar();
    // Key changes wait for the table: no row drawn this frame reads an entry they moved.
    if (mRenameKey) {
        RenameTextDatabaseKey(kDefault, mRenameFrom.c_str(), mRenameTo.c_str());
        mRenameKey = false;
        mRenameFrom.clear();
        mRenameTo.clear();
    }
    // An empty string means that no removal was asked for.
    if (!mRemoveKey.empty()) {
        RemoveKeyFromAllTextDatabases(mRemoveKey.c_str());
        mRemoveKey.clear();
    }
}

// Buttons that add entries to "Default", and the filter. The child's slightly negative height
// makes it reach down to almost the window's bottom edge.
void TextDBEditorPane::DrawLowerStrip()
{
    ImGui::BeginChild("LowerPart", ImVec2(ImMax(ImGui::GetContentRegionAvail().x, 1.0f), -0.1f), false,
                      ImGuiWindowFlags_NoScrollbar);
    if (ImGui::Button("  +  ##addNewKeyButton")) {
        // Counts up to the first free name: with "New key 1" and "New key 2" present, the new key
        // is "New key 3".
        int n = 1;
        std::string key = "New key 1";
        while (TextDatabaseHasKey(kDefault, key.c_str())) {
            key = "New key " + std::to_string(++n);
        }
        SetTextDatabaseValue(kDefault, key.c_str(), "");
        mScrollToEnd = 2;
    }
    mButtonRects[kNewKeyButton] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::SameLine();
    const std::string folderButton = std::string("  +") + kClosedFolderGlyph + "  ##addNewFolderButton";
    if (ImGui::Button(folderButton.c_str())) {
        const char** folders = GetTextDatabaseFolderList(kDefault);
        const int count = GetTextDatabaseEntryCount(kDefault);
        for (int n = 1;; ++n) {
            const std::string name = "New folder " + std::to_string(n);
            bool used = false;
            for (int i = 0; folders != nullptr && i < count && !used; ++i) {
                const char* folder = folders[i];
                // A name is also taken if some folder lies inside it: "New folder 1/a" blocks "New
                // folder 1", but "New folder 10" doesn't, as its next character isn't a slash.
                // Reading that character is within bounds because the preceding ones have just
                // matched.
                used = folder != nullptr && (name == folder || (std::strncmp(folder, name.c_str(), name.size()) == 0 &&
                                                                folder[name.size()] == '/'));
            }
            if (!used) {
                TextDatabaseNewFolder(kDefault, name.c_str());
                break;
            }
        }
        mScrollToEnd = 2;
    }
    mButtonRects[kNewFolderButton] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::SameLine();
    // The return value isn't needed: the next frame's ListKey differs by the new filter text and
    // so rebuilds the rows.
    InputTextWithPlaceholder("##filterKeys", mFilter, "Quick Filter");
    mButtonRects[kFilterField] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::EndChild();
}

// ---------------------------------------------------------------------------
// The tree

void TextDBEditorPane::ReadDefault()
{
    // Borrowed arrays that run in parallel, one slot per entry; mEntryCount bounds both.
    mKeys = GetTextDatabaseEntryList(kDefault);
    mFolders = GetTextDatabaseFolderList(kDefault);
    mEntryCount = GetTextDatabaseEntryCount(kDefault);
}

// Each leaf of the tree carries its entry's index in "Default". With a filter the tree is
// incomplete, which is why dragging, folder renames and sorting are off until it is cleared.
void TextDBEditorPane::BuildTree()
{
    ReadDefault();
    FolderPathHierarchy& tree = mDragDrop.hierarchy;
    for (int i = 0; i < mEntryCount; ++i) {
        const char* key = mKeys != nullptr ? mKeys[i] : nullptr;
        const char* folder = mFolders != nullptr && mFolders[i] != nullptr ? mFolders[i] : "";
        if (!PassesFilter(folder, key, mFilter)) {
            continue;
        }
        tree.Add(folder, i);
    }
    // Adding entries isn't an edit; the changed mark is kept for what ApplyStructuralChange does.
    tree.ClearChanged();
}

// Turns the tree into the list of rows that the clipper can index. A folder's children follow it
// only if it is open, and an expanded key is followed by its translations and the row that adds
// one.
void TextDBEditorPane::FlattenTree()
{
    const FolderPathHierarchy& tree = mDragDrop.hierarchy;
    const int databases = GetTextDatabaseCount();
    mRows.clear();
    int counter = 0;
    const auto visit = [&](const std::string& path, int child, int depth, std::string& descend) {
        Row row;
        row.folder = path;
        row.child = child;
        row.depth = depth;
        if (tree.IsChildAFolder(path.c_str(), child)) {
            row.kind = Row::kFolder;
            row.fullPath = Join(path, tree.GetChildFolderName(path.c_str(), child));
            // The counter picks the stripe colour and also makes the folder row's widget ids
            // distinct, so each folder must get a new value.
            row.counter = ++counter;
            const auto open = mOpenFolders.find(row.fullPath);
            if (open != mOpenFolders.end() && open->second) {
                // Naming a path here sends the walk into that folder; left alone, the folder stays
                // closed.
                descend = row.fullPath;
            }
            mRows.push_back(std::move(row));
            return;
        }
        row.entry = tree.GetChildData(path.c_str(), child);
        const char* key = DefaultKey(row.entry);
        if (key == nullptr) {
            row.kind = IsTextEntryAFolder(kDefault, row.entry) ? Row::kDeclaration : Row::kComment;
            // A folder declaration reuses the current count, so it doesn't shift the stripes of
            // the rows after it.
            row.counter = row.kind == Row::kComment ? ++counter : counter;
            mRows.push_back(std::move(row));
            return;
        }
        row.kind = Row::kKey;
        row.counter = ++counter;
        const auto expanded = mExpandedKeys.find(key);
        // Copied, not moved, because the row is still the pattern for the translation rows below.
        mRows.push_back(row);
        if (expanded == mExpandedKeys.end() || !expanded->second) {
            return;
        }
        // Index 0 is "Default", whose text the key row itself already shows.
        for (int j = 1; j < databases; ++j) {
            Row translation = row;
            translation.kind = Row::kTranslation;
            translation.database = j;
            translation.counter = ++counter;
            mRows.push_back(std::move(translation));
        }
        Row add = row;
        add.kind = Row::kAddTranslation;
        add.counter = ++counter;
        mRows.push_back(std::move(add));
    };
    FolderRowWalk::Walk(tree, visit, [this](const FolderEnd& end) {
        // The end of a folder is kept on the last row listed so far, whose lower edge then offers
        // a drop at that folder's end. Several folders may end on one row.
        if (!mRows.empty()) {
            mRows.back().ends.push_back(end);
        }
    });
}

// ---------------------------------------------------------------------------
// Rows

float TextDBEditorPane::RowHeight()
{
    // Two text lines and the frame padding: with a line height of 13 and padding of 3 that is 32.
    return 2.0f * ImGui::GetTextLineHeight() + 2.0f * ImGui::GetStyle().FramePadding.y;
}

// Leaves the cursor in the first column, where the callers begin to draw.
void TextDBEditorPane::StartRow(const Row&, ImU32 background)
{
    // One height for every row, so the clipper places the rows it skips exactly.
    ImGui::TableNextRow(ImGuiTableRowFlags_None, RowHeight());
    ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, background);
    ImGui::TableSetColumnIndex(0);
}

// Draws one row by its kind, then records its rectangles and sets up its drop areas. Folder, key
// and comment rows accept drops; the other kinds don't.
void TextDBEditorPane::DrawRow(const Row& row)
{
    const ImU32 alternate = ImGui::GetColorU32(EditorColors::Get(row.counter % 2 == 1 ? 1 : 0));
    RowRects rects;
    rects.kind = row.kind;
    rects.entry = row.entry;
    rects.database = row.database;
    rects.fullPath = row.fullPath;
    const std::string indent(size_t(4 * row.depth), ' ');
    switch (row.kind) {
    case Row::kDeclaration:
        StartRow(row, alternate);
        break;
    case Row::kComment:
        StartRow(row, alternate);
        ImGui::Text("%s   %s   %s", indent.c_str(), kCommentGlyph,
                    GetTextDatabaseCommentFromEntryIndex(kDefault, row.entry));
        rects.key = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        // A filtered tree has other child positions than the full one, so nothing can be dragged
        // from it.
        if (mFilter.empty()) {
            mDragDrop.DropSource(row.folder.c_str(), row.child, DragPayloads::kTextDatabaseRow, 0, 0, "",
                                 (indent + kCommentGlyph).c_str());
        }
        break;
    case Row::kFolder:
        StartRow(row, alternate);
        DrawFolderRow(row, rects);
        break;
    case Row::kKey:
        StartRow(row, alternate);
        DrawKeyRow(row, rects);
        break;
    case Row::kTranslation: {
        DrawTranslationRow(row, rects);
        break;
    }
    case Row::kAddTranslation:
        StartRow(row, alternate);
        DrawAddTranslationRow(row);
        break;
    }
    ImGuiTable* table = ImGui::GetCurrentTable();
    // Ended by hand because the row's final height, and so its cell rectangles, are known only
    // then.
    ImGui::TableEndRow(table);
    ImRect cell = ImGui::TableGetCellBgRect(table, 0);
    rects.row = ImRect(cell.Min, ImGui::TableGetCellBgRect(table, 3).Max);
    // Raised for the drop areas only; the recorded row rectangle was taken before and keeps the
    // true bounds.
    cell.Min.y -= 4.0f;
    if (row.kind == Row::kFolder || row.kind == Row::kKey || row.kind == Row::kComment) {
        DragAndDrop(row, cell);
    }
    mDrawnRows.push_back(std::move(rects));
}

// A folder line with three controls: the arrow and icon open or close it, the name can be renamed
// in place, and the context menu asks for a sort. Renames and sorts are only noted here and
// carried out in ApplyStructuralChange.
void TextDBEditorPane::DrawFolderRow(const Row& row, RowRects& rects)
{
    const std::string indent(size_t(4 * row.depth), ' ');
    const auto found = mOpenFolders.find(row.fullPath);
    const bool open = found != mOpenFolders.end() && found->second;
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0.0f, 3.2f));
    ImGui::TextUnformatted(indent.c_str());
    ImGui::SameLine(0.0f, 0.0f);
    const ImVec2 q = ImGui::GetCursorScreenPos();
    const std::string label = std::string("      ") + (open ? kOpenFolderGlyph : kClosedFolderGlyph);
    ImGui::TextUnformatted(label.c_str());
    ImGui::RenderModernArrow(ImGui::GetWindowDrawList(), ImVec2(q.x, q.y + 1.0f),
                             ImGui::GetColorU32(EditorColors::Get(2)), open ? ImGuiDir_Down : ImGuiDir_Right, 0.64f);
    // Back to where the label began, so the invisible button lies over arrow and icon and both
    // react to a click.
    ImGui::SetCursorScreenPos(q);
    if (ImGui::InvisibleButton(FieldId("##folderBtn%d", row.counter),
                               ImVec2(ImGui::CalcTextSize(label.c_str()).x + 1.0f, 20.0f))) {
        // Takes effect on the next frame, when the raised version makes UpdatePane rebuild the
        // rows.
        mOpenFolders[row.fullPath] = !open;
        ++mOpenVersion;
    }
    ImGui::EndGroup();
    ImGui::SameLine();
    const std::string name = DragDrop::GetNodeName(row.fullPath);
    mFolderBuffer.assign(name);
    // The added bytes are zeros, so the buffer is terminated and leaves room for a longer name.
    mFolderBuffer.resize(name.size() + kRenameRoom, '\0');
    bool selected = false;
    // Renaming rewrites "Default" from the tree, which holds only the shown entries while filtered.
    const SimpleWidgets::RenameMode mode = mFilter.empty() ? SimpleWidgets::kRenameOnClick : SimpleWidgets::kNeverRename;
    if (SimpleWidgets::SelectableInput(FieldId("##childFolderA0_%d", row.counter), &selected, 0, mode,
                                       mFolderBuffer.data(), mFolderBuffer.size())) {
        // Read through c_str() so that the copy ends at the first zero and leaves out the spare
        // room.
        const std::string renamed = mFolderBuffer.c_str();
        if (mode != SimpleWidgets::kNeverRename && !renamed.empty() && renamed != name &&
            FileBrowserText::isPathValid(renamed.c_str())) {
            mRenameFolder = true;
            mFolderFrom = row.fullPath;
            // Only the last part of the path is edited, so the parent folder is put in front
            // again.
            mFolderTo = Join(row.folder, renamed);
        }
    }
    rects.key = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::BeginPopupContextItem(FieldId("##_TDEMenu_%d", row.counter))) {
        if (ImGui::MenuItem("Sort alphabetically", nullptr, false, mFilter.empty())) {
            mSortRequested = true;
            mSortFolder = row.fullPath;
        }
        ImGui::EndPopup();
    }
    if (mFilter.empty()) {
        mDragDrop.DropSource(row.folder.c_str(), row.child, DragPayloads::kTextDatabaseRow, 0, 0, "", indent.c_str());
    }
}

// A key's row: fold arrow, key name, "Default" text, comment and remove button. Text and comment
// go to the database at once; a new key name or a removal waits for the end of UpdatePane.
void TextDBEditorPane::DrawKeyRow(const Row& row, RowRects& rects)
{
    // Copied because the calls below write to the database that owns the original. FlattenTree
    // makes key rows only for entries that have a key, as a null pointer must not get here.
    const std::string key = DefaultKey(row.entry);
    const std::string indent(size_t(4 * row.depth), ' ');
    const auto found = mExpandedKeys.find(key);
    const bool expanded = found != mExpandedKeys.end() && found->second;
    ImGui::TextUnformatted(indent.c_str());
    ImGui::SameLine(0.0f, 0.0f);
    const ImVec2 arrow = ImGui::GetCursorScreenPos();
    ImGui::RenderModernArrow(ImGui::GetWindowDrawList(), ImVec2(arrow.x, arrow.y + 6.4f),
                             ImGui::GetColorU32(EditorColors::Get(2)), expanded ? ImGuiDir_Down : ImGuiDir_Right,
                             0.64f);
    if (ImGui::InvisibleButton(FieldId("##arrowButton%d", row.entry), ImVec2(16.0f, 24.0f))) {
        // Stored by key name, not by index, so the state survives a reorder but not a rename of
        // the key.
        mExpandedKeys[key] = !expanded;
        ++mOpenVersion;
    }
    // The arrow is the handle: a press on the key opens it for editing at once.
    if (mFilter.empty()) {
        mDragDrop.DropSource(row.folder.c_str(), row.child, DragPayloads::kTextDatabaseRow, 0, 0, key.c_str(),
                             (indent + key).c_str());
    }
    ImGui::SameLine();
    std::string edited;
    // ClickToEdit draws the field, so it has to stay first in the condition. An empty, unchanged
    // or invalid name is dropped without a request.
    if (WrappedTextField::ClickToEdit(FieldId("##childA0_%d", row.entry), key.c_str(), WrappedTextField::kOnClose,
                                      0.0f, 1, 1, edited) &&
        !edited.empty() && edited != key && FileBrowserText::isPathValid(edited.c_str())) {
        mRenameKey = true;
        mRenameFrom = key;
        mRenameTo = edited;
    }
    rects.key = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());

    char label[96];
    ImGui::TableSetColumnIndex(1);
    std::snprintf(label, sizeof label, "##childA1_%.40s/%d", row.folder.c_str(), row.child);
    std::string text = GetTextDatabaseValue(kDefault, key.c_str());
    bool changed = WrappedTextField::ClickToEdit(label, text.c_str(), WrappedTextField::kOnClose, 0.0f, 2, 20, edited);
    rects.text = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // A drop is looked at only if the field reported no edit, and it starts from the present text,
    // so one frame writes at most one value.
    if (!changed) {
        edited = text;
        changed = WrappedTextField::AcceptDrop(label, WrappedTextField::kReferenceDrop, edited);
    }
    if (changed) {
        SetTextDatabaseValue(kDefault, key.c_str(), edited.c_str());
    }

    ImGui::TableSetColumnIndex(2);
    std::snprintf(label, sizeof label, "##childA2_%.40s/%d", row.folder.c_str(), row.child);
    const std::string comment = GetTextDatabaseComment(kDefault, key.c_str());
    if (WrappedTextField::ClickToEdit(label, comment.c_str(), WrappedTextField::kOnClose, 0.0f, 1, 1, edited)) {
        SetTextDatabaseComment(kDefault, key.c_str(), edited.c_str());
    }
    rects.comment = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const std::vector<std::string> databases = DatabaseNames();
    // One loaded database without this key is enough to show the mark, which tells of missing
    // translations while the key is folded.
    const bool missing = std::any_of(databases.begin(), databases.end(), [&key](const std::string& name) {
        return !TextDatabaseHasKey(name.c_str(), key.c_str());
    });
    if (missing) {
        ImGui::SameLine();
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        // Set against the cell's right edge by its own width, whatever the length of the comment.
        ImGui::SetCursorPosX(right - ImGui::CalcTextSize(kMissingGlyph).x);
        ImGui::TextColored(EditorColors::Get(4), "%s", kMissingGlyph);
    }

    ImGui::TableSetColumnIndex(3);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2.4f);
    if (SimpleWidgets::RemoveButton(FieldId("##%dParentBtn", row.entry), false)) {
        mRemoveKey = key;
    }
    rects.remove = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// One other database's text and comment for the key. The fields are shown even if that database
// lacks the key, so a missing translation can be typed in place; such a row has its own background
// and no remove button.
void TextDBEditorPane::DrawTranslationRow(const Row& row, RowRects& rects)
{
    const std::string key = DefaultKey(row.entry);
    const std::vector<std::string> databases = DatabaseNames();
    // The list of databases is read anew here and may be shorter than when the rows were built.
    // The row is still started, because the clipper counts on its height and DrawRow ends it.
    if (size_t(row.database) >= databases.size()) {
        StartRow(row, 0);
        return;
    }
    const char* database = databases[size_t(row.database)].c_str();
    const bool has = TextDatabaseHasKey(database, key.c_str());
    StartRow(row, ImGui::GetColorU32(EditorColors::Get(has ? (row.counter % 2 == 1 ? 1 : 0) : 3)));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kTranslationIndent);
    ImGui::TextUnformatted(database);
    rects.key = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());

    ImGui::TableSetColumnIndex(1);
    std::string edited;
    const std::string text = GetTextDatabaseValue(database, key.c_str());
    // One id for both calls, so that a drop reaches the same field that is edited.
    const FieldId textLabel("##childB1_%d_%d", row.entry, row.database);
    bool changed = WrappedTextField::ClickToEdit(textLabel, text.c_str(), WrappedTextField::kOnClose, 0.0f, 2, 20,
                                                 edited);
    rects.text = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (!changed) {
        edited = text;
        changed = WrappedTextField::AcceptDrop(textLabel, WrappedTextField::kReferenceDrop, edited);
    }
    if (changed) {
        SetTextDatabaseValue(database, key.c_str(), edited.c_str());
    }
    ImGui::TableSetColumnIndex(2);
    const std::string comment = GetTextDatabaseComment(database, key.c_str());
    if (WrappedTextField::ClickToEdit(FieldId("##childB2_%d_%d", row.entry, row.database), comment.c_str(),
                                      WrappedTextField::kOnClose, 0.0f, 1, 1, edited)) {
        SetTextDatabaseComment(database, key.c_str(), edited.c_str());
    }
    rects.comment = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::TableSetColumnIndex(3);
    if (has) {
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 7.2f);
        if (SimpleWidgets::RemoveButton(FieldId("##%dParentBtn_%d", row.entry, row.database), false)) {
            // Done at once, unlike removing a key: it takes the value from this database and
            // leaves the entry indexes of "Default" alone.
            RemoveTextDatabaseValue(database, key.c_str());
        }
        rects.remove = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
}

// Shows a button, or a name field for the one entry held in mAddTranslationRow, where -1 means
// none. Opening it under another key therefore closes the first.
void TextDBEditorPane::DrawAddTranslationRow(const Row& row)
{
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kTranslationIndent);
    // The button has the same label under each expanded key, so the entry index keeps the ids
    // apart.
    ImGui::PushID(row.entry);
    if (mAddTranslationRow == row.entry) {
        ImGui::TextUnformatted("New Text DB name:");
        ImGui::SameLine();
        if (EditField::TextInput("##inputNewTextDB", EditField::kOnCommit, mNewTranslationName)) {
            // Committing an empty name just closes the field. A loaded database shows up on the
            // next frame, when the changed list rebuilds the rows.
            if (!mNewTranslationName.empty()) {
                LoadTextDatabaseFromDBName(mNewTranslationName.c_str());
            }
            mNewTranslationName.clear();
            mAddTranslationRow = -1;
        }
    } else if (ImGui::Button("Add new translation...")) {
        mAddTranslationRow = row.entry;
    }
    ImGui::PopID();
}

// ---------------------------------------------------------------------------
// Dragging and the structural changes

void TextDBEditorPane::DragAndDrop(const Row& row, const ImRect& cell)
{
    if (!mFilter.empty()) {
        return;
    }
    const char* type = DragPayloads::kTextDatabaseRow;
    // Drop areas start further right the deeper the row lies, 29 units in for depth 2, so the
    // pointer's horizontal position helps to choose the level.
    const float x0 = 12.5f * float(row.depth) + 4.0f;
    if (row.kind == Row::kFolder) {
        // Onto the folder: after its own lines, so that its declaration stays first in the file.
        const FolderPathHierarchy& tree = mDragDrop.hierarchy;
        const char* path = row.fullPath.c_str();
        const int children = tree.GetChildCount(path);
        int first = 0;
        // Stops at the first child that isn't a declaration of this folder: one declaration
        // followed by keys gives position 1.
        while (first < children && !tree.IsChildAFolder(path, first) &&
               IsTextEntryAFolder(kDefault, tree.GetChildData(path, first))) {
            ++first;
        }
        mDragDrop.DropTarget(ImVec2(cell.Min.x + x0, cell.Min.y), ImVec2(cell.Max.x, cell.Max.y + 20.0f), 0.5f, 0.5f,
                             path, first, type);
    }
    // A strip 10 units to each side of the row's upper edge: dropping there inserts before this
    // row's child.
    mDragDrop.DropTarget(ImVec2(cell.Min.x + x0, cell.Min.y - 10.0f), ImVec2(cell.Max.x, cell.Min.y + 10.0f), 1.0f,
                         1.0f, row.folder.c_str(), row.child, type);
    // Strips along the lower edge insert after a folder's last child. Where several folders end
    // together, their depths set the strips' left edges apart.
    for (const FolderEnd& end : row.ends) {
        const float endX0 = 12.5f * float(end.depth) + 4.0f;
        mDragDrop.DropTarget(ImVec2(cell.Min.x + endX0, cell.Max.y - 10.0f), ImVec2(cell.Max.x, cell.Max.y + 10.0f),
                             1.0f, 1.0f, end.folder.c_str(), end.childCount, type);
    }
}

// Reorders the folder's direct children in the tree by their names, with an empty name for entries
// that have no key. What lies inside subfolders isn't sorted.
void TextDBEditorPane::SortFolder(const std::string& folder)
{
    FolderPathHierarchy& tree = mDragDrop.hierarchy;
    const int count = tree.GetChildCount(folder.c_str());
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        if (tree.IsChildAFolder(folder.c_str(), i)) {
            names.emplace_back(tree.GetChildFolderName(folder.c_str(), i));
        } else {
            const char* key = DefaultKey(tree.GetChildData(folder.c_str(), i));
            names.emplace_back(key != nullptr ? key : "");
        }
    }
    const std::vector<int> order = SortOrder(names);
    // Position k takes the child that started at order[k]: one swap per misplaced child.
    std::vector<int> at(static_cast<size_t>(count));
    std::vector<int> where(static_cast<size_t>(count));
    std::iota(at.begin(), at.end(), 0);
    std::iota(where.begin(), where.end(), 0);
    // at gives the original child now in each position, where the present position of each
    // original child; both follow each swap. For the order 2, 0, 1, swapping positions 0 and 2 and
    // then 1 and 2 is enough, and the last child is already in place. Positions below k are final.
    for (int k = 0; k < count; ++k) {
        const int from = where[size_t(order[size_t(k)])];
        if (from == k) {
            continue;
        }
        tree.SwapChildren(folder.c_str(), k, from);
        std::swap(at[size_t(k)], at[size_t(from)]);
        where[size_t(at[size_t(k)])] = k;
        where[size_t(at[size_t(from)])] = from;
    }
}

// Carries out at most one request per frame, a drop before a rename before a sort. The tree is
// changed first, compared with its state before, and sent to the database only if it still holds
// each entry exactly once; any doubt leaves the database as it was.
void TextDBEditorPane::ApplyStructuralChange()
{
    const bool drop = mDragDrop.delivered;
    const bool rename = mRenameFolder;
    const bool sort = mSortRequested;
    // Cleared before the early returns below, so a refused request isn't tried again on the next
    // frame.
    mDragDrop.delivered = false;
    mRenameFolder = false;
    mSortRequested = false;
    // Any of them may leave the tree moved: the next frame rebuilds it from "Default".
    mRowsStale = mRowsStale || drop || rename || sort;
    // While filtered the tree holds only the shown entries: a reorder would drop the rest.
    if ((!drop && !rename && !sort) || !mFilter.empty()) {
        return;
    }
    FolderPathHierarchy& tree = mDragDrop.hierarchy;
    std::vector<int> before;
    std::vector<std::string> beforeFolders;
    // The entries and their folders in the old tree order, needed later to tell the database where
    // each one came from.
    tree.CollectAllData(before, beforeFolders, "");
    // From here on IsChanged speaks of this one edit.
    tree.ClearChanged();
    if (drop) {
        // The payload as delivered, checked against the tree as it is now.
        DragDrop::DragDropData dragged;
        if (!DragDrop::DragDropData::FromPayload(ImGui::GetDragDropPayload(), dragged)) {
            return;
        }
        const std::string& from = dragged.name;
        const std::string& to = mDragDrop.target.name;
        const int position = mDragDrop.target.index;
        // The dragged index must be an existing child, while the target position may equal the
        // child count, which means the end of the folder.
        if (dragged.index < 0 || dragged.index >= tree.GetChildCount(from.c_str()) || position < 0 ||
            position > tree.GetChildCount(to.c_str())) {
            return;
        }
        if (tree.IsChildAFolder(from.c_str(), dragged.index)) {
            std::string path;
            tree.ComputeChildFullPath(from.c_str(), dragged.index, path);
            // Taking the folder out moves its later siblings up by one. Dropped at position 3 of
            // its own parent from index 1, it therefore goes to 2.
            tree.MoveFolder(path.c_str(), to.c_str(), position - (from == to && position > dragged.index ? 1 : 0));
        } else {
            const int entry = tree.GetChildData(from.c_str(), dragged.index);
            const char* key = DefaultKey(entry);
            // The payload carries the key from the start of the drag. If another key now sits at
            // that index, the rows have changed meanwhile and the drop is given up. Comments carry
            // an empty text, which matches their missing key.
            if ((key != nullptr ? std::string(key) : std::string()) != dragged.text) {
                return;
            }
            tree.Move(entry, from.c_str(), to.c_str(), position);
        }
    } else if (rename) {
        tree.Rename(mFolderFrom.c_str(), mFolderTo.c_str());
    } else {
        SortFolder(mSortFolder);
    }
    // A drop back onto the same place, for instance, needs no write if the tree reports no change.
    if (!tree.IsChanged()) {
        return;
    }
    std::vector<int> order;
    std::vector<std::string> folders;
    tree.CollectAllData(order, folders, "");
    // The new order must cover each entry of "Default"; a shorter list would lose lines.
    if (order.empty() || order.size() != before.size() || int(order.size()) != mEntryCount) {
        return;
    }
    const size_t count = order.size();
    std::vector<int> inverse(count, -1);
    std::vector<const char*> oldFolders(count, "");
    std::vector<const char*> newFolders(count, "");
    for (size_t k = 0; k < count; ++k) {
        // An index out of range or met twice stops the change. As the counts are equal, passing
        // this test for each k means that order is a true permutation.
        if (order[k] < 0 || size_t(order[k]) >= count || inverse[size_t(order[k])] >= 0) {
            return;
        }
        // order gives the old index for a new position, inverse the new position for an old index:
        // 2, 0, 1 turns into 1, 2, 0.
        inverse[size_t(order[k])] = int(k);
        newFolders[k] = folders[k].c_str();
    }
    // Each old line's folder, by its index in the file.
    for (size_t k = 0; k < count; ++k) {
        // beforeFolders follows the old tree order, so each folder is moved to its entry's index.
        // Entries that aren't found keep an empty folder.
        if (before[k] >= 0 && size_t(before[k]) < count) {
            oldFolders[size_t(before[k])] = beforeFolders[k].c_str();
        }
    }
    // The old folders go by old index, the new ones by new position. Their pointers borrow from
    // the two string vectors, which stay alive and unchanged until the call returns.
    UpdateTextDatabase(inverse.data(), oldFolders.data(), order.data(), newFolders.data(), int(count));
}

} // namespace KS

/*
 * Saves the dock trees and window places in ImGui's settings text and restores them. While
 * reading, the handler's callbacks only collect node and window records; once all the text is in,
 * ApplyAll has Apply replace the trees, so records may come in any order. Values are checked as
 * they are read, and the links between records when they are applied. Writing goes straight from
 * the live trees to text.
 */
#include "shell/DockSettings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "shell/DockContext.h"

namespace KS::Dock {

namespace {

// Together with the handler's type name this makes the header "[Docking][Data]"; ReadOpen turns
// down entries of another name.
constexpr const char* kEntryName = "Data";
// A tree deeper than this is not one a person built; the rest is dropped.
constexpr int kMaxDepth = 64;

// The value after " key=" (or "key=" at the line's start); null when absent.
const char* FindValue(const char* line, const char* key)
{
    const size_t length = std::strlen(key);
    // A hit inside a longer word or without '=' is passed over: in "Node ID=0x1" the key "Node" is
    // not a field, while in "Window Node=0x1" it is. The first real match wins.
    for (const char* at = std::strstr(line, key); at != nullptr; at = std::strstr(at + 1, key)) {
        if ((at == line || at[-1] == ' ') && at[length] == '=') {
            return at + length + 1;
        }
    }
    return nullptr;
}

bool ParseId(const char* line, const char* key, ImGuiID* out)
{
    const char* value = FindValue(line, key);
    if (value == nullptr) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(value, &end, 16);
    // strtoull takes a minus sign and wraps around, so "-0xFFFFFFFFFFFFFFFF" would come back as 1;
    // hence the test on the first character.
    if (end == value || errno != 0 || parsed > 0xFFFFFFFFull || *value == '-') {
        return false;
    }
    *out = ImGuiID(parsed);
    return true;
}

// The range is checked before narrowing to int. On failure the output is left as it was, so
// callers can rely on a default set beforehand.
bool ParseInt(const char* line, const char* key, long low, long high, int* out)
{
    const char* value = FindValue(line, key);
    if (value == nullptr) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(value, &end, 10);
    if (end == value || errno != 0 || parsed < low || parsed > high) {
        return false;
    }
    *out = int(parsed);
    return true;
}

// Negative, infinite and NaN values are refused, but one that is merely too large is cut to the
// limit. The end pointer lets ParseSize go on from there.
bool ParseExtent(const char* text, float* out, char** end)
{
    errno = 0;
    const float value = std::strtof(text, end);
    if (*end == text || errno != 0 || !std::isfinite(value) || value < 0.0f) {
        return false;
    }
    *out = std::min(value, DockSettings::kMaxNodeExtent);
    return true;
}

// The output is written only when both numbers parse, so a broken pair leaves the whole size at
// its default.
bool ParseSize(const char* line, ImVec2* out)
{
    const char* value = FindValue(line, "Size");
    if (value == nullptr) {
        return false;
    }
    char* end = nullptr;
    ImVec2 size;
    if (!ParseExtent(value, &size.x, &end) || *end != ',') {
        return false;
    }
    if (!ParseExtent(end + 1, &size.y, &end)) {
        return false;
    }
    *out = size;
    return true;
}

// Returning null makes ImGui skip the lines of that entry.
void* ReadOpen(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name)
{
    DockContext* dock = static_cast<DockContext*>(handler->UserData);
    if (dock == nullptr || std::strcmp(name, kEntryName) != 0) {
        return nullptr;
    }
    // Marked at the header, so an entry with no lines still counts as read and clears the trees
    // when applied.
    dock->Settings.MarkRead();
    return &dock->Settings;
}

void ReadLine(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line)
{
    static_cast<DockSettings*>(entry)->ReadLine(line);
}

// Serves both clearing and the start of a read. It drops only collected records, not the live
// trees.
void ReadInit(ImGuiContext*, ImGuiSettingsHandler* handler)
{
    if (DockContext* dock = static_cast<DockContext*>(handler->UserData)) {
        dock->Settings.Clear();
    }
}

void ApplyAll(ImGuiContext*, ImGuiSettingsHandler* handler)
{
    DockContext* dock = static_cast<DockContext*>(handler->UserData);
    // Settings without a docking entry leave the trees as they are.
    if (dock != nullptr && dock->Settings.WasRead()) {
        dock->Settings.Apply(*dock);
        // Dropped once used, so a later apply without a new docking entry does not build the same
        // trees again.
        dock->Settings.Clear();
    }
}

void WriteAll(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out)
{
    if (DockContext* dock = static_cast<DockContext*>(handler->UserData)) {
        DockSettings::Write(*dock, *out);
    }
}

} // namespace

// ImGui keeps a copy of the handler. The dock pointer in it does not own the object; the shutdown
// hook deletes it and sets this pointer to null, which is why the callbacks test for null.
void DockSettings::Register(ImGuiContext& context, DockContext* dock)
{
    ImGuiSettingsHandler handler;
    handler.TypeName = DockContext::kSettingsName;
    handler.TypeHash = ImHashStr(DockContext::kSettingsName);
    handler.ClearAllFn = ReadInit;
    handler.ReadInitFn = ReadInit;
    handler.ReadOpenFn = ReadOpen;
    // Qualified because inside this class the plain name means the member function.
    handler.ReadLineFn = ::KS::Dock::ReadLine;
    handler.ApplyAllFn = ApplyAll;
    handler.WriteAllFn = WriteAll;
    handler.UserData = dock;
    context.SettingsHandlers.push_back(handler);
}

void DockSettings::Clear()
{
    mNodes.clear();
    mWindows.clear();
    mRead = false;
}

// The space in each prefix makes it match a whole word. Other lines are ignored.
bool DockSettings::ReadLine(const char* line)
{
    if (std::strncmp(line, "Node ", 5) == 0) {
        return ReadNode(line);
    }
    if (std::strncmp(line, "Window ", 7) == 0) {
        return ReadWindow(line);
    }
    return false;
}

bool DockSettings::ReadNode(const char* line)
{
    // Bounds what a damaged file can make us store.
    if (mNodes.size() >= kMaxNodes) {
        return false;
    }
    NodeRecord record;
    // Only the id and the parent are required, with a parent of 0 meaning a root. The fields below
    // keep their defaults when missing or out of range.
    if (!ParseId(line, "ID", &record.Id) || record.Id == 0 || !ParseId(line, "Parent", &record.Parent)) {
        return false;
    }
    ParseInt(line, "Index", 0, 1, &record.Index);
    ParseInt(line, "Flags", 0, 0xFFFF, &record.Flags);
    ParseId(line, "Selected", &record.Selected);
    ParseSize(line, &record.Size);
    if (const char* split = FindValue(line, "Split")) {
        // A letter other than X or Y means a leaf; WriteNode puts '-' there.
        record.Split = *split == 'X' ? ImGuiAxis_X : *split == 'Y' ? ImGuiAxis_Y : ImGuiAxis_None;
    }
    if (const char* ratio = FindValue(line, "Ratio")) {
        char* end = nullptr;
        const float value = std::strtof(ratio, &end);
        // NaN fails both tests.
        record.Ratio = end != ratio && value > 0.0f && value < 1.0f ? value : 0.5f;
    }
    mNodes.push_back(record);
    return true;
}

bool DockSettings::ReadWindow(const char* line)
{
    if (mWindows.size() >= kMaxWindows) {
        return false;
    }
    WindowRecord record;
    // The value runs to the end of the line, so titles may hold spaces.
    const char* title = FindValue(line, "Title");
    if (title == nullptr || *title == '\0' || !ParseId(line, "Node", &record.Node)) {
        return false;
    }
    if (!ParseInt(line, "Order", -1, kMaxDockOrder, &record.Order)) {
        record.Order = -1;
    }
    record.Title = title;
    mWindows.push_back(std::move(record));
    return true;
}

void DockSettings::Apply(DockContext& dock)
{
    // Each node's children by slot; the first record of an id wins, and a
    // record naming a missing parent or a taken slot is left out. Cycles
    // never reach a root, so walking down from the roots drops them.
    std::unordered_map<ImGuiID, size_t> byId;
    for (size_t index = 0; index < mNodes.size(); ++index) {
        // emplace leaves an existing entry alone, which is what makes the first record of an id
        // win.
        byId.emplace(mNodes[index].Id, index);
    }
    // The slots point into mNodes, so that list must not change until the trees are built.
    std::unordered_map<ImGuiID, std::array<const NodeRecord*, 2>> children;
    for (const NodeRecord& record : mNodes) {
        if (record.Parent == 0 || record.Parent == record.Id || byId.count(record.Parent) == 0 ||
            &mNodes[byId[record.Id]] != &record) {
            continue;
        }
        auto& slots = children[record.Parent];
        if (slots[size_t(record.Index)] == nullptr) {
            slots[size_t(record.Index)] = &record;
        }
    }

    // Floats the windows docked so far; those with a record are placed again at the end.
    dock.RemoveAllNodes();
    struct Builder {
        DockContext& dock;
        std::unordered_map<ImGuiID, std::array<const NodeRecord*, 2>>& children;

        // Builds the node and its subtree, or returns null past the depth limit or for an id in
        // use, where AddNode would free the node already built. The parent's child links stay null
        // until both halves exist.
        DockNode* Build(const NodeRecord& record, DockNode* parent, int depth)
        {
            if (depth > kMaxDepth || dock.FindNode(record.Id) != nullptr) {
                return nullptr;
            }
            DockNode* node = dock.AddNode(record.Id, DockNodeFlags_None);
            // Set here and not passed to AddNode, which would make a dock space central; in a
            // restored tree the record decides that.
            node->LocalFlags = record.Flags & DockNodeFlags_SavedMask_;
            if (parent != nullptr) {
                node->LocalFlags &= ~(DockNodeFlags_DockSpace | DockNodeFlags_PassthruCentralNode);
            }
            node->ParentNode = parent;
            node->Size = record.Size;
            node->SelectedTabId = record.Selected;
            auto found = children.find(record.Id);
            // A split needs an axis and both children. With one of them missing the node stays a
            // leaf and keeps the tab bar AddNode gave it.
            if (record.Split == ImGuiAxis_None || found == children.end() || found->second[0] == nullptr ||
                found->second[1] == nullptr) {
                return node;
            }
            DockNode* first = Build(*found->second[0], node, depth + 1);
            DockNode* second = first == nullptr ? nullptr : Build(*found->second[1], node, depth + 1);
            if (second == nullptr) {
                // Half a split is no split: keep the node as a leaf.
                if (first != nullptr) {
                    // Detached first because the parent's child links are still null: RemoveNode
                    // would take a null slot for the sibling and try to merge it.
                    first->ParentNode = nullptr;
                    dock.RemoveNode(first->ID);
                }
                return node;
            }
            node->ChildNodes[0] = first;
            node->ChildNodes[1] = second;
            node->SplitAxis = record.Split;
            node->SplitRatio = record.Ratio;
            // Central role, hidden tab bar, tabs and selection belong to leaves, so a node that
            // became a split gives them up.
            node->LocalFlags &= ~(DockNodeFlags_CentralNode | DockNodeFlags_HiddenTabBar);
            node->TabBar.reset();
            node->SelectedTabId = 0;
            return node;
        }
    };
    Builder builder{dock, children};
    for (const NodeRecord& record : mNodes) {
        // Only dock spaces start a tree; a root record without that flag is dropped along with its
        // children.
        if (record.Parent == 0 && (record.Flags & DockNodeFlags_DockSpace) != 0 && &mNodes[byId[record.Id]] == &record) {
            if (DockNode* root = builder.Build(record, nullptr, 0)) {
                KeepOneCentralNode(root, false);
            }
        }
    }

    // Placed after the trees are complete, because whether a node is a leaf is known only then.
    for (const WindowRecord& record : mWindows) {
        DockWindowState& state = dock.GetOrAddWindow(ImHashStr(record.Title.c_str()), record.Title.c_str());
        DockNode* node = dock.FindNode(record.Node);
        state.HasDockSettings = true;
        // A window whose node is missing or became a split floats, and its tab order is dropped
        // with it.
        state.DockId = node != nullptr && node->IsLeafNode() ? node->ID : 0;
        state.DockOrder = state.DockId != 0 ? record.Order : -1;
    }
}

// The first central node in depth-first order stays and later ones lose the flag. The result says
// whether one has been seen so far, and is carried from one child to the next.
bool DockSettings::KeepOneCentralNode(DockNode* node, bool found)
{
    if (node->IsCentralNode()) {
        if (found) {
            node->LocalFlags &= ~DockNodeFlags_CentralNode;
        }
        // No need to look below: Build takes the flag off split nodes, so this is a leaf.
        return true;
    }
    for (DockNode* child : node->ChildNodes) {
        if (child != nullptr) {
            found = KeepOneCentralNode(child, found) || found;
        }
    }
    return found;
}

namespace {

// Writes a parent before its children, with the side as Index so that Apply can put each back in
// its slot. Sizes are cut to whole pixels.
void WriteNode(const DockNode* node, int index, ImGuiTextBuffer& out)
{
    const char split = node->SplitAxis == ImGuiAxis_X ? 'X' : node->SplitAxis == ImGuiAxis_Y ? 'Y' : '-';
    out.appendf("Node ID=0x%08X Parent=0x%08X Index=%d Split=%c Ratio=%.6f Flags=%d Selected=0x%08X Size=%d,%d\n",
                node->ID, node->ParentNode != nullptr ? node->ParentNode->ID : 0u, index, split, double(node->SplitRatio),
                node->LocalFlags & DockNodeFlags_SavedMask_, node->SelectedTabId, int(node->Size.x), int(node->Size.y));
    for (int side = 0; side < 2; ++side) {
        if (node->ChildNodes[side] != nullptr) {
            WriteNode(node->ChildNodes[side], side, out);
        }
    }
}

} // namespace

void DockSettings::Write(DockContext& dock, ImGuiTextBuffer& out)
{
    // Written even when there are no nodes, so that an empty layout is restored as empty.
    out.appendf("[%s][%s]\n", DockContext::kSettingsName, kEntryName);
    for (const DockNode* root : dock.RootNodes()) {
        WriteNode(root, 0, out);
    }
    std::vector<const DockWindowState*> windows;
    for (const auto& [windowId, state] : dock.Windows()) {
        // A title that would break the line cannot be read back.
        if (state.DockId != 0 && dock.FindNode(state.DockId) != nullptr && !state.Title.empty() &&
            state.Title.find_first_of("\r\n") == std::string::npos) {
            windows.push_back(&state);
        }
    }
    // The map's order is not fixed; sorting by title keeps the saved text the same for the same
    // layout.
    std::sort(windows.begin(), windows.end(),
              [](const DockWindowState* a, const DockWindowState* b) { return a->Title < b->Title; });
    for (const DockWindowState* state : windows) {
        // Title comes last because its value has no end mark. A title holding " Order=5" does no
        // harm either, as the real field stands before it and is found first.
        out.appendf("Window Node=0x%08X Order=%d Title=%s\n", state->DockId, state->DockOrder, state->Title.c_str());
    }
    out.append("\n");
}

} // namespace KS::Dock

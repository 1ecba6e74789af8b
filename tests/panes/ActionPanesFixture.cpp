/*
 * Prepares the scene the action pane tests share and carries out their common steps. SetUp must
 * run first, because it sets the object and sequence the tests and OpenEditor work on. Sequence
 * contents go through the command interface, while widgets are reached through ImGui: ListWindow
 * finds the list, RowItem rebuilds an id and FindRowItem turns it into a rectangle to click.
 * Helpers that send input then run frames, so the pane has reacted before the caller reads
 * anything.
 */
#include "ActionPanesFixture.h"

#include <cstdio>
#include <cstring>

#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ObjectClipboardCommands.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "core/FieldInstance.h"

namespace KS {

namespace {

constexpr int32_t kEventReceiver = 'EVNT';

} // namespace

void ActionPanesFixture::SetUp()
{
    Open("Interaction.sne");
    // Selecting everything yields an object id without knowing one beforehand; the selection is
    // then narrowed to that object.
    SelectAllObjects();
    mDriver.Frames(1);
    ASSERT_GT(GetSelectedCount(), 0);
    mObject = GetSelectedID(0);
    SetSelected(mObject);
    mSequence = NewEventSequence();
    ASSERT_TRUE(IsActionSequence(mSequence));
}

uint64_t ActionPanesFixture::NewEventSequence()
{
    // EXPECT instead of ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(AddComponentByType(mObject, kEventReceiver));
    ::ObjectInfo info{};
    DescribeObject(&info, mObject);
    // The new component is taken to be the last, so with three components it is index 2. Its field
    // 1 holds the sequence id, and 0 is returned if there are no fields.
    const FieldInstance* cells = GetComponentFields(mObject, info.componentCount - 1);
    return cells != nullptr ? cells[1].value.id : 0;
}

// Appends to what the sequence already holds and stops at the first action that cannot be added.
void ActionPanesFixture::Fill(uint64_t sequence, std::initializer_list<int32_t> types)
{
    for (int32_t type : types)
        ASSERT_NE(AddAction(type, sequence), nullptr);
}

std::vector<int32_t> ActionPanesFixture::Types(uint64_t sequence)
{
    std::vector<int32_t> types;
    const ActionList* list = GetActionList(sequence);
    // An unknown sequence gives an empty result, the same as one without actions.
    for (int32_t i = 0; list != nullptr && i < list->count; ++i)
        types.push_back(int32_t(list->infos[i]->description->typeIdentifier));
    return types;
}

// Returns 0 for an unknown sequence, an index past the end or an action without a sequence field.
uint64_t ActionPanesFixture::NestedOf(uint64_t sequence, int index)
{
    const ActionList* list = GetActionList(sequence);
    if (list == nullptr || index >= list->count)
        return 0;
    const StructDescription* description = list->infos[index]->description;
    for (int f = 0; f < description->fieldCount; ++f)
        if (description->fields[f].type == FieldType::kActionObject)
            return list->fields[index][f].value.id;
    return 0;
}

int32_t ActionPanesFixture::FirstActionType()
{
    return GetActionNames().types[0];
}

ActionEditorPane* ActionPanesFixture::OpenEditor(uint64_t sequence)
{
    ActionEditorPane::Open(sequence, mObject, "Actions");
    mDriver.Frames(3);
    // Null if no pane shows the sequence, so callers check the result.
    return ActionEditorPane::FindActionEditorPane(sequence);
}

// Reads the rows of the last draw, so a frame must pass after a change. On failure rect keeps its
// old value.
bool ActionPanesFixture::RowRect(const ActionPaneBase& pane, uint64_t sequence, int index, ImRect* rect)
{
    for (const ActionPaneBase::DrawnRow& row : pane.GetDrawnRows())
        if (row.sequenceID == sequence && row.index == index) {
            *rect = row.rect;
            return true;
        }
    return false;
}

ImGuiWindow* ActionPanesFixture::ListWindow(const Pane& pane, const char* child)
{
    ImGuiWindow* window = mDriver.FindWindow(pane.GetTitle());
    if (window == nullptr)
        return nullptr;
    // ImGui builds a child's full name from its parent's name and an id, hence the search for a
    // part of it.
    for (ImGuiWindow* nested : window->DC.ChildWindows)
        if (std::strstr(nested->Name, child) != nullptr)
            return nested;
    return nullptr;
}

ImGuiID ActionPanesFixture::RowItem(ImGuiWindow* list, const FieldInstance* cells,
                                    std::initializer_list<const char*> path)
{
    // Hashes the pointer's own bytes, not the cells behind it, as PushID does with a pointer. Each
    // string then seeds the next, and the id goes stale once the cells move.
    ImGuiID id = ImHashData(&cells, sizeof(cells), list->ID);
    for (const char* part : path)
        id = ImHashStr(part, 0, id);
    return id;
}

bool ActionPanesFixture::FindRowItem(const ActionEditorPane& pane, uint64_t sequence, int index,
                                     std::initializer_list<const char*> path, ImRect* rect)
{
    ImGuiWindow* list = ListWindow(pane);
    const ActionList* actions = GetActionList(sequence);
    if (list == nullptr || actions == nullptr || index >= actions->count)
        return false;
    return FindItem(list->Name, RowItem(list, actions->fields[index], path), rect);
}

void ActionPanesFixture::ClickRemove(const ActionEditorPane& pane, uint64_t sequence, int index)
{
    char remove[16];
    std::snprintf(remove, sizeof(remove), "X##%d", index);
    ImRect rect;
    ASSERT_TRUE(FindRowItem(pane, sequence, index, {remove, "##icon"}, &rect));
    mDriver.Click(rect.GetCenter());
    mDriver.Frames(2);
}

void ActionPanesFixture::ChooseFromMenu(const ActionEditorPane& pane, uint64_t sequence, int index, const char* item)
{
    ImRect row;
    ASSERT_TRUE(RowRect(pane, sequence, index, &row));
    // The foot of the row is clicked because a widget there would take the right-click instead.
    mDriver.Click(Foot(row), 1);
    mDriver.Frames(1);
    ImGuiWindow* popup = nullptr;
    // ImGui keeps closed popups in this list, so only active ones count; the last match is the one
    // in front.
    for (ImGuiWindow* window : mDriver.Context()->Windows)
        if ((window->Flags & ImGuiWindowFlags_Popup) != 0 && window->Active)
            popup = window;
    ASSERT_NE(popup, nullptr) << "the row's menu opened";
    ImRect rect;
    ASSERT_TRUE(FindItem(popup->Name, ImHashStr(item, 0, popup->ID), &rect)) << item;
    mDriver.Click(rect.GetCenter());
    mDriver.Frames(2);
}

void ActionPanesFixture::DragRow(const ImVec2& from, const ImVec2& to)
{
    mDriver.DragAndHold(from, to);
    mDriver.MouseUp();
    mDriver.Frames(2);
}

void ActionPanesFixture::OpenSubSequence(const ActionEditorPane& pane, uint64_t sequence, int index, int field)
{
    ImGuiWindow* list = ListWindow(pane);
    ASSERT_NE(list, nullptr);
    char arrow[96];
    std::snprintf(arrow, sizeof(arrow), " ##subaction%llu_%d_%d", static_cast<unsigned long long>(sequence), index,
                  field);
    ImRect rect;
    // This arrow's id hangs directly on the list window, not on the row's cells, so RowItem would
    // not find it.
    ASSERT_TRUE(FindItem(list->Name, ImHashStr(arrow, 0, list->ID), &rect));
    mDriver.Click(rect.GetCenter());
    mDriver.Frames(2);
}

} // namespace KS

/*
 * Drives the action editing calls through their ids and lists, then compares the scene state, the
 * undo stack and the logged usage events with what each edit should leave behind. The fixture
 * builds two objects with known sequences, so the indices and expected type lists in the tests
 * follow from that start. Field edits take a fixed path: fetch a list, mark and fill cells, then
 * write the list back under the id of its sequence. Later tests start a game to see which effects
 * stay out of the editor's scene and its undo stack.
 */
#include "api/ActionCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DataCommandFixture.h"
#include "actions/ActionLibraryComponent.h"
#include "actions/ActionList.h"
#include "actions/ActionSequence.h"
#include "actions/CheckVariableAction.h"
#include "actions/EventComponent.h"
#include "actions/LayerReference.h"
#include "actions/NotesAction.h"
#include "actions/SetLayerAction.h"
#include "actions/SetParentAction.h"
#include "actions/SetVariableAction.h"
#include "actions/WaitAction.h"
#include "api/ActionSequenceCommands.h"
#include "api/UndoCommands.h"
#include "components/TagComponent.h"
#include "data/GameObjectReference.h"
#include "editor/UndoCreateDeleteObject.h"

namespace {

using KS::ActionSequence;
using KS::Handle;

constexpr int32_t kWait = KS::WaitAction::kTypeIdentifier;
constexpr int32_t kNotes = KS::NotesAction::kTypeIdentifier;
constexpr int32_t kSetParent = KS::SetParentAction::kTypeIdentifier;
constexpr int32_t kCheckVariable = KS::CheckVariableAction::kTypeIdentifier;
// Used among the bad ids: every bit set, a value that must not resolve to a sequence.
constexpr uint64_t kAllOnes = ~uint64_t(0);

// Hero's start sequence: Wait, Set Parent (Hero under Sword), Notes; Sword's:
// Wait; Hero's library command "Jump": Notes. The scene file holds them all.
class ActionCommandsTest : public DataCommandFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since mHero, mSword and mEvents are used right after it.
        DataCommandFixture::SetUp();
        mOnHero = mHero->AddComponent<KS::EventComponent>()->GetSequence();
        mOnSword = mSword->AddComponent<KS::EventComponent>()->GetSequence();
        Handle<KS::ActionLibraryComponent> library = mHero->AddComponent<KS::ActionLibraryComponent>();
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs with a
        // missing library or an invalid handle.
        ASSERT_TRUE(library->AddAction("Jump"));
        mJump = library->GetActionByIndex(0);
        ASSERT_TRUE(mOnHero.Valid() && mOnSword.Valid() && mJump.Valid());
        mOnHero->AddAction(kWait);
        auto setParent = KS::HandleCast<KS::SetParentAction>(mOnHero->AddAction(kSetParent));
        // The target is the object that owns the sequence and the new parent is another one. The
        // paste and move tests need this difference to tell a re-aimed reference from one left
        // alone.
        setParent->GetTarget()->SetValue(mHero->GetIdentifier());
        setParent->GetNewParent()->SetValue(mSword->GetIdentifier());
        mOnHero->AddAction(kNotes);
        mOnSword->AddAction(kWait);
        mJump->AddAction(kNotes);
        // Empties the event log, so that a test's first Take() returns only what its own calls
        // logged.
        mEvents->Take();
    }

    // The calls under test take these unique ids. References stored inside actions hold
    // GetIdentifier() values instead, and the two must not be mixed up in an expectation.
    uint64_t Hero() const { return mHero->GetUniqueID(); }
    uint64_t Sword() const { return mSword->GetUniqueID(); }
    uint64_t OnHero() const { return mOnHero->GetUniqueID(); }
    uint64_t OnSword() const { return mOnSword->GetUniqueID(); }
    uint64_t Jump() const { return mJump->GetUniqueID(); }

    // The four-character types of the sequence's actions, in order.
    static std::vector<int32_t> Types(uint64_t sequenceID)
    {
        // An id without a list gives an empty vector, so an equality check fails cleanly, while
        // back() or front() on the result needs a sequence known to hold actions.
        std::vector<int32_t> types;
        const ActionList* list = GetActionList(sequenceID);
        for (int32_t i = 0; list != nullptr && i < list->count; ++i) {
            types.push_back(int32_t(list->infos[i]->description->typeIdentifier));
        }
        return types;
    }
    // The persistent id the Set Parent action at index aims its target at.
    static uint64_t TargetOf(const Handle<ActionSequence>& sequence, int32_t index)
    {
        // The cast is not checked here, so the index has to name a Set Parent action.
        return KS::HandleCast<KS::SetParentAction>(sequence->GetAction(index))->GetTarget()->GetValue();
    }
    // Marks one cell of action index edited, as the action editor does.
    static KS::FieldInstance& Edit(ActionList* list, int32_t index, int32_t field)
    {
        // Returns a reference into the list, so the caller fills in the value after the mark is
        // set. The sequence itself stays as it was until WriteActionList is called with this list.
        KS::FieldInstance& cell = list->fields[index][field];
        cell.modified = 1;
        return cell;
    }

    // Writes a folder name into the target cell of Sword's Set Layer action at
    // index 1 from a buffer scribbled over at once, as a text field's is.
    void WriteFolder(const char* folder) const
    {
        // A local copy that can be overwritten and that dies with this call. The cell only borrows
        // its pointer, so the folder name survives only if WriteActionList copies the characters.
        std::string typed = folder;
        ActionList* list = GetActionList(OnSword());
        // Index 1 holds the Set Layer action only after a test has appended one behind Sword's
        // Wait, so that has to happen before this helper is called.
        KS::FieldInstance& cell = Edit(list, 1, 0);
        cell.nameFlag = KS::LayerReference::kFolderPath;
        cell.value.text = typed.data();
        WriteActionList(list, OnSword());
        std::memset(typed.data(), 'x', typed.size());
    }

    Handle<ActionSequence> mOnHero;
    Handle<ActionSequence> mOnSword;
    Handle<ActionSequence> mJump;
};

TEST_F(ActionCommandsTest, EachEditIsOneNamedStepThatUndoesAndRedoesByteForByte)
{
    // A row gives a label, the edit, the step name it must leave and the events it must log. A
    // null step name stands for one worked out in the loop. Indices assume the untouched fixture,
    // so a row must not depend on the one before it.
    const StepCase cases[] = {
        {"an added action", [&] { AddAction(kCheckVariable, OnHero()); }, "Add Check Variable Action", {"Action_add"}},
        {"an action added first", [&] { AddActionAtIndex(kWait, OnSword(), 0); }, "Add Wait Action", {"Action_add"}},
        {"a move to the end", [&] { MoveAction(0, 3, OnHero()); }, "Move Wait Action", {"Action_move"}},
        {"a move up", [&] { MoveAction(2, 0, OnHero()); }, "Move Notes Action", {"Action_move"}},
        {"a removal", [&] { DeleteAction(1, OnHero()); }, "Remove Set Parent Action", {"Action_delete"}},
        {"a move to another object's sequence", [&] { MoveActionToAnotherSequence(OnHero(), 1, Hero(), OnSword(), 1, Sword()); },
         "Move Set Parent Action", {"Action_move_to_another_sequence"}},
        {"a move to a sequence of the same object", [&] { MoveActionToAnotherSequence(OnHero(), 0, Hero(), Jump(), 0, Hero()); },
         "Move Wait Action", {"Action_move_to_another_sequence"}},
        {"a move within one sequence by the drag", [&] { MoveActionToAnotherSequence(OnHero(), 0, Hero(), OnHero(), 2, Hero()); },
         "Move Wait Action", {"Action_move_to_another_sequence"}},
        {"a drag from the palette", [&] { MoveActionToAnotherSequence(GetAllActionsSequenceID(), 0, 0, OnSword(), 0, Sword()); },
         nullptr, {"Action_move_to_another_sequence"}},
        {"a paste onto another object", [&] { CopyAction(1, OnHero(), Hero()), PasteAction(0, OnSword(), Sword()); },
         "Paste Set Parent Action", {"Action_copy", "Action_paste"}},
        {"a paste at the end", [&] { CopyAction(0, OnSword(), Sword()), PasteAction(3, OnHero(), Hero()); },
         "Paste Wait Action", {"Action_copy", "Action_paste"}},
        {"a duplicate", [&] { DuplicateAction(1, OnHero()); }, "Duplicate Set Parent Action", {"Action_duplicate"}},
        {"one field", [&] {
             // Field writes log no usage event, hence the empty event list. With one marked cell
             // the step takes its name from that field.
             ActionList* list = GetActionList(OnHero());
             Edit(list, 0, 0).value.floatValue = 2.5f;
             WriteActionList(list, OnHero());
         }, "Change Seconds to wait", {}},
        {"two fields", [&] {
             // Two marked cells of the same action still make one step. It can't be named after a
             // single field, so its name is the general "Change Object".
             ActionList* list = GetActionList(OnHero());
             Edit(list, 1, 0).value.objectID = int64_t(Sword());
             Edit(list, 1, 1).value.objectID = int64_t(Hero());
             WriteActionList(list, OnHero());
         }, "Change Object", {}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string step = c.step != nullptr ? c.step : "";
        if (c.step == nullptr) {
            // The palette's first type, whichever it is.
            step = std::string("Move ") + GetAllActions()->infos[0]->description->name + " Action";
        }
        // Passing the local string is fine because it lives until the end of this pass of the
        // loop.
        ExpectOneStepRoundTrip(c.change, step.c_str(), c.events);
        // Back to the fixture for the next row.
        Undo();
    }
}

TEST_F(ActionCommandsTest, InsertionsAppendUnlessTheIndexIsInsideTheSequence)
{
    // Hero's sequence has three actions, so 0 to 2 are inside it and 3 is already the end. The
    // Undo in the loop brings the count back to three, without which 3 and 4 would become inside
    // positions in later passes.
    for (int index : {-1, 3, 4, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        const ActionList* list = AddActionAtIndex(kCheckVariable, OnHero(), index);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Types(OnHero()).back(), kCheckVariable);
        Undo();
    }
    AddActionAtIndex(kCheckVariable, OnHero(), 0);
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kCheckVariable, kWait, kSetParent, kNotes}));
    // Nothing was undone since the insertion at 0, so index 2 now names Set Parent. The new action
    // goes in front of it, between Wait and Set Parent.
    AddActionAtIndex(kCheckVariable, OnHero(), 2);
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kCheckVariable, kWait, kCheckVariable, kSetParent, kNotes}));
}

TEST_F(ActionCommandsTest, MovesEndWhereTheyAreAimedAndAMoveInPlaceIsRefusedAfterItsEvent)
{
    // The target 3 equals the count and means the end. Wait, Set Parent, Notes becomes Set Parent,
    // Notes, Wait, and the next move from 2 to 0 restores the first order.
    ASSERT_NE(MoveAction(0, 3, OnHero()), nullptr);
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kSetParent, kNotes, kWait}));
    ASSERT_NE(MoveAction(2, 0, OnHero()), nullptr);
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kWait, kSetParent, kNotes}));
    // Drops the events of the two moves above, so the next Take() shows the refused move alone.
    mEvents->Take();
    // Left where it is: nothing changes, nothing is recorded, the event still goes.
    ExpectNoChange([&] { EXPECT_EQ(MoveAction(1, 1, OnHero()), nullptr); });
    EXPECT_EQ(mEvents->Take(), (std::vector<std::string>{"Action_move"}));
    // The count is the end, for the last action too.
    EXPECT_NE(MoveAction(2, 3, OnHero()), nullptr);
    // The last action aimed at the end keeps its place, yet the call returns a list, unlike the
    // move from 1 to 1 that returned null.
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kWait, kSetParent, kNotes}));
}

TEST_F(ActionCommandsTest, UndoingARemovalPutsBackTheSameActionWithItsEnabledFlag)
{
    ActionList* list = GetActionList(OnHero());
    // No cell is marked as modified, so this write records no step. The Undo further down
    // therefore reverts the removal and leaves the flag alone.
    list->states[1].enabled = 0;
    WriteActionList(list, OnHero());
    const uint64_t removed = GetActionUniqueID(1, OnHero());
    DeleteAction(1, OnHero());
    // Notes has moved up to index 1, so the place now answers with another action's id.
    EXPECT_NE(GetActionUniqueID(1, OnHero()), removed);
    Undo();
    // An equal unique id shows that the removed action itself came back, where a rebuilt copy
    // would have an id of its own.
    EXPECT_EQ(GetActionUniqueID(1, OnHero()), removed);
    EXPECT_EQ(GetActionList(OnHero())->states[1].enabled, 0);
}

TEST_F(ActionCommandsTest, APasteOntoAnotherObjectAimsAtItAndOntoItsOwnObjectKeepsTheReference)
{
    CopyAction(1, OnHero(), Hero());
    ASSERT_TRUE(CanPasteAction());
    PasteAction(0, OnSword(), Sword());
    // The copied action aimed at Hero, its owner at the time of the copy, and that reference now
    // follows to Sword. The new parent already named Sword and keeps that value.
    EXPECT_EQ(TargetOf(mOnSword, 0), mSword->GetIdentifier());
    EXPECT_EQ(KS::HandleCast<KS::SetParentAction>(mOnSword->GetAction(0))->GetNewParent()->GetValue(),
              mSword->GetIdentifier());
    // The clipboard still holds the action after the first paste, so the same copy can be pasted a
    // second time.
    PasteAction(0, OnHero(), Hero());
    EXPECT_EQ(TargetOf(mOnHero, 0), mHero->GetIdentifier());
    // Copied from no object: nothing to re-aim.
    CopyAction(2, OnHero(), 0);
    // The copy above took index 2 because the paste at 0 had pushed Hero's first Set Parent down
    // from 1. An owner of 0 leaves no object whose references could be replaced by Sword.
    PasteAction(0, OnSword(), Sword());
    // The paste at 0 moved the earlier one to index 1, and its target must still be Sword.
    EXPECT_EQ(TargetOf(mOnSword, 1), mSword->GetIdentifier());
    EXPECT_EQ(mOnSword->GetAction(0)->GetTypeIdentifier(), kSetParent);
}

TEST_F(ActionCommandsTest, AMoveToAnotherObjectAimsTheCopyAndUndoPutsBackTheOriginal)
{
    // Remembered before the move, because Sword receives an action with a changed target while
    // undo has to return this very action with its old target.
    const uint64_t original = GetActionUniqueID(1, OnHero());
    ASSERT_NE(MoveActionToAnotherSequence(OnHero(), 1, Hero(), OnSword(), 0, Sword()), nullptr);
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kWait, kNotes}));
    EXPECT_EQ(TargetOf(mOnSword, 0), mSword->GetIdentifier());
    Undo();
    EXPECT_EQ(GetActionUniqueID(1, OnHero()), original);
    EXPECT_EQ(TargetOf(mOnHero, 1), mHero->GetIdentifier());
    EXPECT_EQ(Types(OnSword()), (std::vector<int32_t>{kWait}));
}

// The sequence the action's first sequence field holds.
uint64_t NestedOf(uint64_t sequenceID, int32_t index)
{
    // Expects a valid sequence id and an index inside it, as neither is checked. The field
    // descriptions are searched in order and the first field of the action object type supplies
    // the id.
    const ActionList* list = GetActionList(sequenceID);
    const KS::StructDescription* description = list->infos[index]->description;
    for (int32_t f = 0; f < description->fieldCount; ++f) {
        if (description->fields[f].type == KS::FieldType::kActionObject) {
            return list->fields[index][f].value.id;
        }
    }
    // No such field gives 0, which the callers catch by passing the result to IsActionSequence
    // before they use it.
    return 0;
}

TEST_F(ActionCommandsTest, AnActionIsNeverMovedIntoASequenceNestedUnderItButMayMoveOutOfOne)
{
    constexpr int32_t kRepeat = 'ATRP';
    ASSERT_NE(AddAction(kRepeat, OnHero()), nullptr);
    // AddAction appends, so the new action has the last index, which is 3 after the fixture's
    // three.
    const int32_t outer = GetActionList(OnHero())->count - 1;
    const uint64_t inner = NestedOf(OnHero(), outer);
    ASSERT_TRUE(IsActionSequence(inner));
    // A second level is needed: a check that looked only at the sequence directly under the moved
    // action would catch inner but miss deepest.
    ASSERT_NE(AddAction(kRepeat, inner), nullptr);
    const uint64_t deepest = NestedOf(inner, 0);
    ASSERT_TRUE(IsActionSequence(deepest));
    const std::string before = mRoot.SerializedScene();
    // Either target lies beneath the action being moved, so accepting it would make the action
    // contain itself and cut the loop off from Hero's sequence. Besides the null result, the
    // serialized scene must be unchanged.
    for (const uint64_t target : {inner, deepest}) {
        EXPECT_EQ(MoveActionToAnotherSequence(OnHero(), outer, Hero(), target, 0, Hero()), nullptr);
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    }
    // Outwards is no cycle: the inner Repeat leaves for the top sequence.
    EXPECT_NE(MoveActionToAnotherSequence(inner, 0, Hero(), OnHero(), 0, Hero()), nullptr);
    // The action arrives at index 0 of Hero's own sequence, ahead of Wait.
    EXPECT_EQ(Types(OnHero()).front(), kRepeat);
}

TEST_F(ActionCommandsTest, ADragFromThePaletteCopiesAndLeavesThePaletteAsItWas)
{
    const uint64_t palette = GetAllActionsSequenceID();
    ASSERT_TRUE(IsActionSequence(palette));
    // A second request returns the same id, so the palette is kept between calls and an id taken
    // from it remains usable.
    EXPECT_EQ(GetAllActionsSequenceID(), palette);
    const TypeRegistryList types = GetActionNames();
    // The palette holds as many actions as there are registered types. A drag that took the action
    // out instead of copying it would show up in this count.
    ASSERT_EQ(GetAllActions()->count, types.count);
    const uint64_t first = GetActionUniqueID(0, palette);
    ASSERT_NE(MoveActionToAnotherSequence(palette, 0, 0, OnSword(), 1, Sword()), nullptr);
    // The same id at index 0 means the action stayed and Sword received a copy. The undo below
    // must likewise touch Sword only.
    EXPECT_EQ(GetActionUniqueID(0, palette), first);
    EXPECT_EQ(GetAllActions()->count, types.count);
    EXPECT_EQ(Types(OnSword()), (std::vector<int32_t>{kWait, types.types[0]}));
    Undo();
    EXPECT_EQ(GetActionUniqueID(0, palette), first);
    EXPECT_EQ(GetAllActions()->count, types.count);
    EXPECT_EQ(Types(OnSword()), (std::vector<int32_t>{kWait}));
}

TEST_F(ActionCommandsTest, WrittenCellsNameTheirStepAndTheEnabledFlagAloneRecordsNothing)
{
    ActionList* list = GetActionList(OnHero());
    // Kept for the last check, which expects the value from before the first edit once the steps
    // are undone.
    const float seconds = list->fields[0][0].value.floatValue;
    list->states[0].enabled = 0;
    const int32_t steps = Steps();
    WriteActionList(list, OnHero());
    // Switching an action on or off takes effect at once but can't be undone by itself, so a write
    // with no marked cell must leave the step count alone.
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(mOnHero->GetRecord(0)->enabled);
    // The write leaves the cell unmarked, so a later write of this list doesn't count it as an
    // edit.
    EXPECT_EQ(list->fields[0][0].modified, 0);

    // A stream of edits of one action is one step.
    for (float typed : {1.5f, 2.0f, 2.5f}) {
        // The list is fetched anew for each value, as an editor would while someone types. Three
        // writes to the same action merge into one step that runs from the first value to 2.5.
        list = GetActionList(OnHero());
        Edit(list, 0, 0).value.floatValue = typed;
        WriteActionList(list, OnHero());
    }
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Seconds to wait");
    // Two actions edited at once: a step each.
    CloseUndoCheckpoint();
    // With the checkpoint closed above, the next change to the same Wait field starts a step of
    // its own instead of joining the earlier stream.
    list = GetActionList(OnHero());
    Edit(list, 0, 0).value.floatValue = 4.0f;
    Edit(list, 1, 0).value.objectID = int64_t(Sword());
    WriteActionList(list, OnHero());
    // One step from the stream plus one for each of the two actions makes three. They are recorded
    // in the order of the actions, so Set Parent's step is on top.
    EXPECT_EQ(Steps(), steps + 3);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Target object");
    Undo();
    EXPECT_STREQ(GetLastUndoOperation(), "Change Seconds to wait");
    // Three undos in all take back the target, then 4.0, then the whole stream. The value lands on
    // the one saved at the start, not on 1.5 or 2.0.
    Undo();
    Undo();
    EXPECT_EQ(GetActionList(OnHero())->fields[0][0].value.floatValue, seconds);
}

TEST_F(ActionCommandsTest, AnUntouchedActionKeepsAReferenceToAnObjectOutsideTheScene)
{
    // Deleted as the editor deletes: the undo step keeps it for its return.
    Handle<KS::GameObject> ghost = mRoot.AddObject("Ghost", 0, 0);
    // The reference is set while the object is still in the scene, and the deletion that follows
    // leaves it pointing outside.
    KS::HandleCast<KS::SetParentAction>(mOnHero->GetAction(1))->GetNewParent()->SetValue(ghost->GetIdentifier());
    auto deletion = KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Delete Object", mRoot.Pool());
    // The operation and the object have to be set before Redo(), which carries out the deletion
    // they describe. The finished checkpoint is then handed to the undo stack.
    deletion->SetOperation(KS::UndoCreateDeleteObject::kDeleted);
    deletion->AddObject(ghost);
    deletion->Redo();
    mRoot.Undo().SetUndoCheckpoint(deletion);
    ActionList* list = GetActionList(OnHero());
    Edit(list, 0, 0).value.floatValue = 2.0f;
    // Action 0 has a marked cell and action 2 a changed flag, so the write has work on both sides
    // of action 1. Action 1 must be passed over, or its stored identifier could be replaced by
    // whatever its cell shows.
    list->states[2].enabled = 0;
    WriteActionList(list, OnHero());
    EXPECT_EQ(KS::HandleCast<KS::SetParentAction>(mOnHero->GetAction(1))->GetNewParent()->GetValue(),
              ghost->GetIdentifier());
}

TEST_F(ActionCommandsTest, AFolderNameWrittenFromATransientBufferIsCopiedIntoTheActionAndItsStep)
{
    AddAction(KS::SetLayerAction::kTypeIdentifier, OnSword());
    // Taken after the Set Layer action was added, so one Undo has to lead back to this state with
    // the action present but its folder not yet written.
    const std::string before = State();
    WriteFolder("Backdrop/Far");
    const std::string after = State();
    ActionList* list = GetActionList(OnSword());
    // The buffer was filled with x before this read, so the right text proves that the action has
    // its own characters. After Redo the same check covers the text kept by the step.
    EXPECT_STREQ(list->fields[1][0].value.text, "Backdrop/Far");
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, State()), "");
    Redo();
    EXPECT_EQ(EditorTestRoot::Difference(after, State()), "");
    EXPECT_STREQ(GetActionList(OnSword())->fields[1][0].value.text, "Backdrop/Far");
}

TEST_F(ActionCommandsTest, AStepOwnsThePresentFolderNameThatItsWriteReplaces)
{
    AddAction(KS::SetLayerAction::kTypeIdentifier, OnSword());
    WriteFolder("Backdrop/Far");
    CloseUndoCheckpoint();
    // The checkpoint was closed just before, so the second write gets its own step and Undo stops
    // at this state instead of going back past both folder names.
    const std::string far = State();
    // The step's before copy is filled from the action's present text, which
    // this write frees: the step must hold a copy of its own.
    WriteFolder("Foreground/Near");
    const std::string near = State();
    // The second round uses the step's stored texts again after they were already swapped in once,
    // so a text given away or freed by the first pass would show.
    for (int round = 0; round < 2; ++round) {
        Undo();
        EXPECT_EQ(EditorTestRoot::Difference(far, State()), "");
        EXPECT_STREQ(GetActionList(OnSword())->fields[1][0].value.text, "Backdrop/Far");
        Redo();
        EXPECT_EQ(EditorTestRoot::Difference(near, State()), "");
        EXPECT_STREQ(GetActionList(OnSword())->fields[1][0].value.text, "Foreground/Near");
    }
}

TEST_F(ActionCommandsTest, HostileCallsChangeNothingAndRecordNothing)
{
    // A sequence that went with its component, and ids that never were or name other things.
    const uint64_t gone = mSword->AddComponent<KS::EventComponent>()->GetSequence()->GetUniqueID();
    // The component just added is the last one, so this removes it and leaves Sword's first event
    // component, the one mOnSword comes from, in place.
    mSword->DestroyComponent(mSword->GetComponentCount() - 1);
    const uint64_t tag = mHero->AddComponent<KS::TagComponent>()->GetUniqueID();
    // The shift binds tighter than the or, so the last id has INT_MAX in its upper half and 7 in
    // its lower half. Hero() and tag name things that exist but are not sequences.
    const uint64_t badSequences[] = {0, kAllOnes, gone, Hero(), tag, uint64_t(INT_MAX) << 32 | 7};
    // Hero's sequence has three actions, so 3 is the first index past the end. Where the count is
    // itself a valid target, the rows below use 4 instead.
    const int badIndices[] = {-1, 3, INT_MAX, INT_MIN};
    ActionList* heroList = GetActionList(OnHero());
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    std::vector<Case> cases;
    // The calls are stored now and run after both loops have ended, so id and index must be
    // captured by value. A captured reference to them would dangle.
    for (uint64_t id : badSequences) {
        cases.push_back({"a list", [id] { EXPECT_EQ(GetActionList(id), nullptr); }});
        cases.push_back({"an add", [id] { EXPECT_EQ(AddAction(kWait, id), nullptr); }});
        cases.push_back({"a move", [id] { EXPECT_EQ(MoveAction(0, 1, id), nullptr); }});
        cases.push_back({"a removal", [id] { EXPECT_EQ(DeleteAction(0, id), nullptr); }});
        cases.push_back({"a move from", [&, id] { EXPECT_EQ(MoveActionToAnotherSequence(id, 0, Hero(), OnSword(), 0, Sword()), nullptr); }});
        cases.push_back({"a move to", [&, id] { EXPECT_EQ(MoveActionToAnotherSequence(OnHero(), 0, Hero(), id, 0, Sword()), nullptr); }});
        // These three ids are bad as sequences but not expected to be refused as owners. The rows
        // that pass an owner skip them or put a sequence id in their place.
        const bool namesAnOwner = id == 0 || id == kAllOnes || id == Hero();
        cases.push_back({"a move from an owner", [&, id, namesAnOwner] {
                             if (!namesAnOwner) {
                                 EXPECT_EQ(MoveActionToAnotherSequence(OnHero(), 0, id, OnSword(), 0, Sword()), nullptr);
                             }
                         }});
        // From the second id on, an earlier row has filled the clipboard, so the paste has
        // something to insert and must be stopped by the id.
        cases.push_back({"a paste", [id] { PasteAction(0, id, 0); }});
        cases.push_back({"a paste onto an owner", [&, id, namesAnOwner] {
                             CopyAction(0, OnHero(), Hero());
                             PasteAction(0, OnSword(), namesAnOwner ? OnHero() : id);
                         }});
        cases.push_back({"a duplicate", [id] { DuplicateAction(0, id); }});
        // A list fetched for Hero's sequence is written under an id that is not its own.
        cases.push_back({"a write", [&, id] { WriteActionList(heroList, id); }});
        cases.push_back({"a summary", [id] { EXPECT_EQ(GetActionSummary(0, id), nullptr); }});
        cases.push_back({"an action id", [id] { EXPECT_EQ(GetActionUniqueID(0, id), 0u); }});
        cases.push_back({"a library", [id, namesAnOwner] {
                             if (!namesAnOwner) {
                                 EXPECT_EQ(GetActionLibraryNames(id).count, 0);
                             }
                         }});
    }
    for (int index : badIndices) {
        cases.push_back({"a removal", [&, index] { EXPECT_EQ(DeleteAction(index, OnHero()), nullptr); }});
        cases.push_back({"a move from", [&, index] { EXPECT_EQ(MoveAction(index, 0, OnHero()), nullptr); }});
        // MoveAction takes the count as the end, so 3 would be a valid target here and 4 is the
        // first that is not. Negative targets are refused as well, while AddActionAtIndex appends
        // for them.
        cases.push_back({"a move to", [&, index] { EXPECT_EQ(MoveAction(0, index == 3 ? 4 : index, OnHero()), nullptr); }});
        cases.push_back({"a move from another", [&, index] { EXPECT_EQ(MoveActionToAnotherSequence(OnHero(), index, Hero(), OnSword(), 0, Sword()), nullptr); }});
        cases.push_back({"a move to another", [&, index] { EXPECT_EQ(MoveActionToAnotherSequence(OnHero(), 0, Hero(), OnSword(), index, Sword()), nullptr); }});
        // No exchange of 3 for 4 is needed: dragging within a sequence of three refuses 3, and the
        // highest target accepted is 2, as used in the round trip table.
        cases.push_back({"a move within", [&, index] { EXPECT_EQ(MoveActionToAnotherSequence(OnHero(), 0, Hero(), OnHero(), index, Hero()), nullptr); }});
        cases.push_back({"a copy and a paste", [&, index] {
                             CopyAction(index, OnHero(), Hero());
                             // A valid copy follows the bad one, so the clipboard is full and the
                             // paste can only be refused for its index. The count is a valid paste
                             // position, hence 4 in place of 3.
                             CopyAction(0, OnHero(), Hero());
                             PasteAction(index == 3 ? 4 : index, OnHero(), Hero());
                         }});
        cases.push_back({"a duplicate", [&, index] { DuplicateAction(index, OnHero()); }});
        cases.push_back({"a summary", [&, index] { EXPECT_EQ(GetActionSummary(index, OnHero()), nullptr); }});
        cases.push_back({"an action id", [&, index] { EXPECT_EQ(GetActionUniqueID(index, OnHero()), 0u); }});
    }
    cases.push_back({"a null list", [&] { WriteActionList(nullptr, OnHero()); }});
    cases.push_back({"another sequence's list", [&] {
                         ActionList* list = GetActionList(OnSword());
                         Edit(list, 0, 0).value.floatValue = 9.0f;
                         WriteActionList(list, OnHero());
                         // Clears the mark by hand, so the edit meant to be refused isn't picked
                         // up by a later write of this list.
                         list->fields[0][0].modified = 0;
                     }});
    cases.push_back({"a null library name", [&] { EXPECT_EQ(GetActionLibraryIndexByName(Hero(), nullptr), -1); }});
    cases.push_back({"a component type as an action", [&] {
                         EXPECT_EQ(AddAction(KS::TagComponent::kTypeIdentifier, OnHero()), nullptr);
                         EXPECT_EQ(AddAction(0, OnHero()), nullptr);
                     }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one scene and run in order, so a call that did change something would
        // also disturb the rows after it.
        ExpectNoChange(c.call);
    }
}

TEST_F(ActionCommandsTest, RefusedEditsStillLogTheirUsageEventsButAGameLogsNone)
{
    AddAction(kWait, 0);
    MoveAction(0, 0, OnHero());
    DeleteAction(-1, OnHero());
    MoveActionToAnotherSequence(0, 0, 0, 0, 0, 0);
    CopyAction(-1, OnHero(), Hero());
    PasteAction(-1, OnHero(), Hero());
    DuplicateAction(-1, 0);
    WriteActionList(nullptr, 0);
    // Eight calls give seven events, because WriteActionList logs none. The order of the names
    // follows the order of the calls.
    EXPECT_EQ(mEvents->Take(), (std::vector<std::string>{"Action_add", "Action_move", "Action_delete",
                                                         "Action_move_to_another_sequence", "Action_copy",
                                                         "Action_paste", "Action_duplicate"}));
    // The game lives until the end of the test, so the calls below it run while it is active and
    // must add no event.
    Game game(mRoot);
    AddAction(kWait, 0);
    CopyAction(0, OnHero(), Hero());
    EXPECT_FALSE(CanPasteAction());
    EXPECT_EQ(mEvents->Take(), std::vector<std::string>{});
}

TEST_F(ActionCommandsTest, AListIsRefusedOnceUndoChangedTheSequenceUnderIt)
{
    // The same count, other actions at its places.
    MoveAction(0, 2, OnHero());
    ActionList* list = GetActionList(OnHero());
    Undo();
    // The list was fetched as Set Parent, Notes, Wait, so its index 2 is Wait. After the undo that
    // place belongs to Notes, and accepting the write would put seconds into the wrong action.
    Edit(list, 2, 0).value.floatValue = 7.0f;
    ExpectNoChange([&] { WriteActionList(list, OnHero()); });
    // One action fewer.
    AddAction(kCheckVariable, OnHero());
    list = GetActionList(OnHero());
    Undo();
    // The list still counts four actions and marks the fourth, but the sequence is back to three,
    // so the index has no action behind it.
    Edit(list, 3, 0).modified = 1;
    ExpectNoChange([&] { WriteActionList(list, OnHero()); });
    // Fetched again, it is the sequence's own once more.
    list = GetActionList(OnHero());
    Edit(list, 0, 0).value.floatValue = 7.0f;
    WriteActionList(list, OnHero());
    EXPECT_EQ(GetActionList(OnHero())->fields[0][0].value.floatValue, 7.0f);
}

TEST_F(ActionCommandsTest, TypesAndLibrariesAreListed)
{
    const TypeRegistryList types = GetActionNames();
    ASSERT_GT(types.count, 1);
    for (int32_t i = 1; i < types.count; ++i) {
        // Strictly less, so the names are sorted by byte value and no two types share a name.
        EXPECT_LT(std::strcmp(types.names[i - 1], types.names[i]), 0) << types.names[i];
    }
    EXPECT_TRUE(IsValidActionType(kWait));
    EXPECT_FALSE(IsValidActionType(KS::TagComponent::kTypeIdentifier));
    ASSERT_NE(GetActionDescriptionByType(kWait), nullptr);
    EXPECT_STREQ(GetActionDescriptionByType(kWait)->name, "Wait");
    EXPECT_EQ(GetActionDescriptionByType(KS::TagComponent::kTypeIdentifier), nullptr);
    EXPECT_EQ(GetActionWaitTypeByType(kWait), int(KS::kActionAlwaysWaits));
    // A type that is not an action gets 1 as its wait type instead of an error, so callers can't
    // use the result to tell whether a type is valid.
    EXPECT_EQ(GetActionWaitTypeByType(KS::TagComponent::kTypeIdentifier), 1);
    EXPECT_TRUE(IsActionSequence(OnHero()));
    EXPECT_FALSE(IsActionSequence(Hero()));
    EXPECT_STREQ(GetActionSummary(0, OnHero()), mOnHero->GetAction(0)->GetSummary()->CString());

    // Library names are matched without regard to case. An unknown name, and an object that has no
    // library yet, both give -1.
    EXPECT_EQ(GetActionLibraryIndexByName(Hero(), "jUMP"), 0);
    EXPECT_EQ(GetActionLibraryIndexByName(Hero(), "Run"), -1);
    EXPECT_EQ(GetActionLibraryIndexByName(Sword(), "Jump"), -1);
    Handle<KS::ActionLibraryComponent> swordLibrary = mSword->AddComponent<KS::ActionLibraryComponent>();
    swordLibrary->AddAction("Parry");
    swordLibrary->AddAction("Swing");
    const NameList first = GetActionLibraryNames(Hero());
    ASSERT_EQ(first.count, 1);
    EXPECT_STREQ(first.names[0], "Jump");
    const NameList second = GetActionLibraryNames(Sword());
    // Both results point at the same array, which the second call filled anew. Names from an
    // earlier result must be read or copied before the next call, although its count stays 1.
    EXPECT_EQ(second.names, first.names);
    ASSERT_EQ(second.count, 2);
    EXPECT_STREQ(second.names[1], "Swing");
}

TEST_F(ActionCommandsTest, WhileAGameRunsEditsChangeItsSequencesAndRecordNothing)
{
    // Leaves one known step on the stack before the game starts. Undoing and redoing it at the end
    // shows that the game neither added to the stack nor disturbed it.
    DeleteAction(2, OnHero());
    const int32_t steps = Steps();
    const std::string editor = State();
    {
        Game game(mRoot);
        // The game has its own copy of the scene, so Hero's counterpart is looked up by the
        // persistent identifier and its sequence has a unique id of its own.
        Handle<KS::GameObject> hero = game.Scene()->FindObjectByIdentifier(mHero->GetIdentifier());
        ASSERT_TRUE(hero.Valid());
        const uint64_t onHero = hero->GetComponent<KS::EventComponent>()->GetSequence()->GetUniqueID();
        ASSERT_NE(AddAction(kCheckVariable, onHero), nullptr);
        ActionList* list = GetActionList(onHero);
        Edit(list, 0, 0).value.floatValue = 3.0f;
        WriteActionList(list, onHero);
        // From Wait, Set Parent, Check Variable this gives Set Parent, Wait, Check Variable, and
        // the deletion takes Set Parent off. The two actions expected below also show that copy
        // and duplicate add nothing during a game.
        MoveAction(0, 1, onHero);
        DeleteAction(0, onHero);
        CopyAction(0, onHero, 0);
        DuplicateAction(0, onHero);
        EXPECT_EQ(Types(onHero), (std::vector<int32_t>{kWait, kCheckVariable}));
        EXPECT_EQ(Steps(), steps);
    }
    // The inner block has ended the game, so this compares the editor's scene alone with its state
    // from before.
    EXPECT_EQ(EditorTestRoot::Difference(editor, State()), "");
    Undo();
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kWait, kSetParent, kNotes}));
    Redo();
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kWait, kSetParent}));
}

TEST_F(ActionCommandsTest, AGamesActionWrittenFromTheEditorsSideKeepsNoStepThatWouldOutliveIt)
{
    DeleteAction(2, OnHero());
    const int32_t steps = Steps();
    {
        Game game(mRoot);
        Handle<KS::GameObject> hero = game.Scene()->FindObjectByIdentifier(mHero->GetIdentifier());
        ASSERT_TRUE(hero.Valid());
        const uint64_t onHero = hero->GetComponent<KS::EventComponent>()->GetSequence()->GetUniqueID();
        // The editor current again while the game lives: its stack must not
        // take a step whose action goes with the game.
        KS::PushCurrentPool(mRoot.Pool());
        ActionList* list = GetActionList(onHero);
        Edit(list, 0, 0).value.floatValue = 4.0f;
        WriteActionList(list, onHero);
        // The edit still reaches the game's action. Only the recording of a step is left out.
        EXPECT_EQ(GetActionList(onHero)->fields[0][0].value.floatValue, 4.0f);
        // Matches the push above and has to come before the block ends, so that the game is torn
        // down with the current pool it had set up.
        KS::PopCurrentPool();
    }
    EXPECT_EQ(Steps(), steps);
    // The removal made before the game is still the newest step, so the Undo below brings Notes
    // back to the editor's sequence.
    EXPECT_STREQ(GetLastUndoOperation(), "Remove Notes Action");
    Undo();
    EXPECT_EQ(Types(OnHero()), (std::vector<int32_t>{kWait, kSetParent, kNotes}));
}

TEST_F(ActionCommandsTest, APlayedSceneRunsTheSetVariableActionAsItsCellsSay)
{
    const uint64_t score = SceneVariables().Create("Score", 0.0);
    // Index 0 puts the action ahead of Sword's Wait, so the wait can't delay it past the few
    // frames run below.
    ActionList* list = AddActionAtIndex(KS::SetVariableAction::kTypeIdentifier, OnSword(), 0);
    ASSERT_NE(list, nullptr);
    // Cells 0 and 1 are both edited, so the action must describe at least two fields before they
    // are touched.
    ASSERT_GE(list->infos[0]->description->fieldCount, 2);
    KS::FieldInstance& target = Edit(list, 0, 0);
    target.variableID = score;
    target.numericMode = 0;
    // The value is typed as an expression and not as a number: 6 * 7 must be evaluated when the
    // action runs, which gives the 42.0 checked at the end.
    Edit(list, 0, 1).value.text = "6 * 7";
    WriteActionList(list, OnSword());
    // Started only after the write, so the scene it plays already contains the finished action.
    // The result is read from the game's variables, not from the editor's.
    Game game(mRoot);
    mRoot.RunFrames(2);
    EXPECT_EQ(game.Scene()->GetSceneVariables()->Get(score), 42.0);
}

} // namespace

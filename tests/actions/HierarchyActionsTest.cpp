/*
 * Plays the Set Parent, Set Layer and Enable / Disable actions on small object trees and layer
 * stacks, and checks both the resulting scene and what the actions store and summarise. A test
 * builds its objects, puts a fresh one-action sequence in the shared mScript, fills in the
 * references and starts it. Play also steps one frame, so that work queued during the start is
 * carried out before the checks, while Run in the enable tests only starts the sequence and so
 * sees just what happens at once. Objects and their state carry over between runs in a test, so
 * the order of the cases often matters.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/ActionTestSupport.h"
#include "actions/EventComponent.h"
#include "actions/PlayedActionScene.h"
#include "actions/SetEnabledAction.h"
#include "actions/SetLayerAction.h"
#include "actions/SetParentAction.h"
#include "actions/WaitAction.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "data/GameObjectReference.h"

namespace {

using KS::GameObject;
using KS::GameObjectReference;
using KS::Handle;
using KS::Vector2;

// Holds one played game and the script under test. The templates work for each of the action
// types, so a test only has to fill in the references it needs.
class HierarchyActionsTest : public ::testing::Test {
protected:
    template <typename T>
    Handle<T> Script()
    {
        // Each call replaces the previous sequence, so Play runs only the action created last. A
        // test that needs several actions in one sequence appends them to mScript itself.
        mScript = mGame.NewSequence();
        return PlayedActionScene::Append<T>(mScript);
    }
    // Objects on layers 0, 1, 2 ... from the bottom, in the order named.
    std::vector<Handle<GameObject>> Stack(std::initializer_list<const char*> names)
    {
        std::vector<Handle<GameObject>> objects;
        for (const char* name : names) {
            objects.push_back(mGame.Add(name));
            // The new object is already in the vector, so size() - 1 is its own index: the third
            // name gets layer 2.
            objects.back()->SetLayer(int32_t(objects.size() - 1));
        }
        return objects;
    }
    void Play(const Handle<GameObject>& owner = Handle<GameObject>())
    {
        // The owner is what "this object" style references resolve against; an empty handle suits
        // scripts that name their objects directly.
        mGame.Start(mScript, owner);
        mGame.Frame();
    }
    template <typename T>
    Handle<T> RoundTrip(const Handle<T>& action)
    {
        Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
        // The copy is a separate action filled only from the archive, so a setting that Serialize
        // forgets shows up as a default in it.
        const int32_t entry = action->Serialize(archive, -1, false);
        Handle<T> copy = mGame.Make<T>();
        copy->Deserialize(archive, entry);
        return copy;
    }

    // Members are destroyed in reverse order, so the script handle is released while the game it
    // belongs to still exists. Keep mGame first.
    PlayedActionScene mGame;
    Handle<KS::ActionSequence> mScript;
};

// ---------------------------------------------------------------------------
// Set Parent

TEST_F(HierarchyActionsTest, SetParentKeepsTheWorldPlacementAndAppends)
{
    // The shelf is moved, turned and scaled so that a child keeping its old local values would
    // visibly jump. Only a local placement recomputed against the shelf leaves the cup at (50,
    // 60), unturned and at scale 1.
    Handle<GameObject> shelf = mGame.Add("Shelf", {200, 100});
    shelf->SetLocalRotation(90.0f);
    shelf->SetLocalScale({2, 2});
    Handle<GameObject> book = mGame.Add("Book", {10, 0}, shelf);
    Handle<GameObject> cup = mGame.Add("Cup", {50, 60});
    // With inherited rotation the shelf's 90 degrees act on the cup, so its local rotation must be
    // adjusted for the world rotation to stay 0.
    cup->SetInheritRotation(true);

    struct Case {
        uint64_t parent;
        Handle<GameObject> wantParent;
        int32_t wantIndex;
    };
    // The rows build on each other: the first puts the cup under the shelf, the second repeats
    // that with the cup already there, and the third takes it out again. The book holds index 0,
    // which makes 1 the last place.
    const Case cases[] = {
        {shelf->GetIdentifier(), shelf, 1},  // after the book
        {shelf->GetIdentifier(), shelf, 1},  // its parent already: stays last
        {0, Handle<GameObject>(), -1},       // none: a root object
    };
    for (const Case& c : cases) {
        Handle<KS::SetParentAction> action = Script<KS::SetParentAction>();
        action->GetTarget()->SetValue(cup->GetIdentifier());
        action->GetNewParent()->SetValue(c.parent);
        Play();
        EXPECT_EQ(cup->GetParent().Get(), c.wantParent.Get()) << c.parent;
        // A root object has no parent to ask for an index, so the -1 of the last row is never
        // compared.
        if (c.wantParent.Valid()) {
            EXPECT_EQ(c.wantParent->GetChildIndex(cup), c.wantIndex);
        }
        EXPECT_NEAR(cup->GetPosition().x, 50.0f, 1e-3f);
        EXPECT_NEAR(cup->GetPosition().y, 60.0f, 1e-3f);
        EXPECT_NEAR(cup->GetRotation(), 0.0f, 1e-3f);
        EXPECT_NEAR(cup->GetScale().x, 1.0f, 1e-5f);
    }
    // Set Parent to the current parent moves the child to the end.
    Handle<KS::SetParentAction> action = Script<KS::SetParentAction>();
    action->GetTarget()->SetValue(book->GetIdentifier());
    action->GetNewParent()->SetValue(shelf->GetIdentifier());
    // The loop left the cup a root object. Adding it behind the book makes the children book, cup;
    // when the action then runs, the book must move from index 0 to 1.
    cup->SetParent(shelf, -1);
    Play();
    EXPECT_EQ(shelf->GetChildIndex(book), 1);
    EXPECT_STREQ(action->GetSummary()->CString(), "Make Shelf the parent of Book");

    Handle<KS::SetParentAction> copy = RoundTrip(action);
    EXPECT_EQ(copy->GetTarget()->GetValue(), book->GetIdentifier());
    EXPECT_EQ(copy->GetNewParent()->GetValue(), shelf->GetIdentifier());
}

TEST_F(HierarchyActionsTest, SetParentRefusesALoopWithOneDesignerLine)
{
    Handle<GameObject> top = mGame.Add("Top");
    Handle<GameObject> middle = mGame.Add("Middle", {}, top);
    Handle<GameObject> bottom = mGame.Add("Bottom", {}, middle);
    // Drops anything logged while the tree was built, so that the messages counted below come from
    // the action.
    mGame.TakeLog();
    // Bottom is a descendant of Middle and Middle is the object itself; either would close a loop.
    // Both attempts run against the same tree, because a refused change must leave it as it was.
    for (const Handle<GameObject>& parent : {top, bottom, middle}) {
        Handle<KS::SetParentAction> action = Script<KS::SetParentAction>();
        action->GetTarget()->SetValue(middle->GetIdentifier());
        action->GetNewParent()->SetValue(parent->GetIdentifier());
        if (parent.Equal(top)) {
            continue;  // the valid case is covered above
        }
        Play();
        const std::vector<std::string> messages = mGame.TakeMessages();
        // The check is fatal because messages[0] is read next, which needs at least one entry.
        ASSERT_EQ(messages.size(), 1u) << parent->GetName()->CString();
        EXPECT_NE(messages[0].find("** Set Parent cannot make '" + std::string(parent->GetName()->CString()) +
                                   "' the parent of 'Middle'"),
                  std::string::npos)
            << messages[0];
        // The complete chain is checked, not only Middle, since a refusal that comes too late
        // could already have detached a link.
        EXPECT_TRUE(middle->GetParent().Equal(top));
        EXPECT_TRUE(bottom->GetParent().Equal(middle));
        EXPECT_EQ(top->GetChildCount(), 1);
    }
}

// ---------------------------------------------------------------------------
// Set Layer

TEST_F(HierarchyActionsTest, SetLayerMovesInFrontOfOrBehindTheReference)
{
    // Layers 0 to 3 from the bottom: Sky, Hill, Tree (in folder "Props"), Bird.
    const std::vector<Handle<GameObject>> order = Stack({"Sky", "Hill", "Tree", "Bird"});
    // These are references into the vector, which must therefore stay alive and unchanged in size
    // for the rest of the test.
    const Handle<GameObject> &sky = order[0], &hill = order[1], &tree = order[2], &bird = order[3];
    tree->SetLayerPath("Props");
    struct Case {
        Handle<GameObject> target;
        Handle<GameObject> reference;
        int32_t change;
        std::vector<Handle<GameObject>> wantBottomUp;
        const char* wantPath;  // of the target afterwards
        const char* summary;
    };
    // In the first row Bird goes from layer 3 to just under Tree, so Tree rises to 3 and Bird
    // takes over the folder "Props" from its reference. In the second, Sky moves from 0 to 1 and
    // Hill drops to 0; as Hill is in no folder, Sky's path stays empty.
    const Case cases[] = {
        {bird, tree, KS::SetLayerAction::kBehind, {sky, hill, bird, tree}, "Props", "Move Bird behind Tree"},
        {sky, hill, KS::SetLayerAction::kInFront, {hill, sky, tree, bird}, "", "Move Sky in front of Hill"},
    };
    for (const Case& c : cases) {
        // Puts the layers back to 0, 1, 2, 3 for each row. Folder paths are not reset, so Bird is
        // still in "Props" during the second row.
        for (size_t i = 0; i < order.size(); ++i) {
            order[i]->SetLayer(int32_t(i));
        }
        Handle<KS::SetLayerAction> action = Script<KS::SetLayerAction>();
        action->GetTargetSide().reference->SetValue(c.target->GetIdentifier());
        action->GetReferenceSide().reference->SetValue(c.reference->GetIdentifier());
        action->SetLayerChange(c.change);
        Play();
        for (size_t i = 0; i < c.wantBottomUp.size(); ++i) {
            EXPECT_EQ(c.wantBottomUp[i]->GetLayer(), int32_t(i)) << c.summary << ": " << c.wantBottomUp[i]->GetName()->CString();
        }
        EXPECT_STREQ(c.target->GetLayerPath()->CString(), c.wantPath) << c.summary;
        EXPECT_STREQ(action->GetSummary()->CString(), c.summary);
    }
}

TEST_F(HierarchyActionsTest, SetLayerMovesWholeFoldersAndThisLayerFolder)
{
    const std::vector<Handle<GameObject>> order = Stack({"Floor", "Chair", "Table", "Lamp"});
    const Handle<GameObject> &floor = order[0], &chair = order[1], &table = order[2], &lamp = order[3];
    chair->SetLayerPath("Furniture");
    table->SetLayerPath("Furniture");

    // "(this layer folder)" of an owner in "Furniture": the whole folder goes behind the floor.
    Handle<KS::SetLayerAction> action = Script<KS::SetLayerAction>();
    action->GetTargetSide().reference->SetValue(GameObjectReference::kThisLayerFolder);
    action->GetReferenceSide().reference->SetValue(floor->GetIdentifier());
    action->SetLayerChange(KS::SetLayerAction::kBehind);
    // The chair is the owner, so its folder is the one that moves, and the table goes along though
    // no reference names it. Chair 1 and table 2 become 0 and 1 in the same order, and the floor
    // is pushed up to 2.
    Play(chair);
    // Running the action writes the folder it resolved into the target side, where it can be read
    // afterwards.
    EXPECT_STREQ(action->GetTargetSide().folderPath->CString(), "Furniture");
    EXPECT_EQ(chair->GetLayer(), 0);
    EXPECT_EQ(table->GetLayer(), 1);
    EXPECT_EQ(floor->GetLayer(), 2);
    EXPECT_EQ(lamp->GetLayer(), 3);

    // Both sides as folder paths (kind 1, as the editor's cells leave them).
    Handle<KS::SetLayerAction> byPath = Script<KS::SetLayerAction>();
    KS::FieldInstance* cells = byPath->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0].pickerKind, KS::LayerReference::kPickerWithFolder);
    // nameFlag tells UpdateInfo which member of the value union-like cell to read: the text for a
    // folder path, the object ID for an object.
    cells[0].nameFlag = KS::LayerReference::kFolderPath;
    cells[0].value.text = "Furniture";
    cells[0].modified = 1;
    cells[1].nameFlag = KS::LayerReference::kObject;
    // A cell takes the handle's unique ID, while a reference stores the object's identifier.
    // UpdateInfo has to translate between them, which the check on the reference side after the
    // round trip confirms.
    cells[1].value.objectID = lamp.GetUniqueID();
    cells[1].modified = 1;
    byPath->UpdateInfo(cells);
    KS::DestroyFields(cells, byPath->Describe());
    // The stack is chair, table, floor, lamp at this point. No layer change was set, so the
    // default, in front, applies: the folder goes above the lamp and gives floor, lamp, chair,
    // table.
    Play();
    EXPECT_EQ(floor->GetLayer(), 0);
    EXPECT_EQ(lamp->GetLayer(), 1);
    EXPECT_EQ(chair->GetLayer(), 2);
    EXPECT_EQ(table->GetLayer(), 3);
    EXPECT_STREQ(byPath->GetSummary()->CString(), "Move Furniture in front of Lamp");

    // Read back, with the folder icon that older files put before the path.
    Handle<KS::SetLayerAction> copy = RoundTrip(byPath);
    EXPECT_EQ(copy->GetTargetSide().kind, KS::LayerReference::kFolderPath);
    EXPECT_STREQ(copy->GetTargetSide().folderPath->CString(), "Furniture");
    EXPECT_EQ(copy->GetReferenceSide().reference->GetValue(), lamp->GetIdentifier());
    // This archive holds only the path of the reference side. Reading it into a used copy shows
    // the difference: a missing path leaves the old one alone, while a missing object reference is
    // read as 0.
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    const int32_t entry = KS::ActionArchive::AddEntry(old, 'ATSL', -1);
    // The prefix and the two spaces after it must be stripped, or the path would match no folder.
    // The spaces also end the hex escape, which would otherwise swallow the F of "Furniture".
    KS::ActionArchive::WriteText(*old, 'LRPT', entry, "\xEF\x81\xBC  Furniture/Stools");
    copy->Deserialize(old, entry);
    EXPECT_STREQ(copy->GetReferenceSide().folderPath->CString(), "Furniture/Stools");
    EXPECT_STREQ(copy->GetTargetSide().folderPath->CString(), "Furniture") << "a missing path child keeps the path";
    EXPECT_EQ(copy->GetReferenceSide().reference->GetValue(), 0u);
}

TEST_F(HierarchyActionsTest, ThisLayerFolderOfAnOwnerPlacedEarlierInTheFrameIsItsPlacedFolder)
{
    // The chair waits in a spawn's temporary folder "Temp" until its queued placement strips it into "Furniture".
    const std::vector<Handle<GameObject>> order = Stack({"Floor", "Table", "Chair", "Lamp"});
    const Handle<GameObject> &floor = order[0], &table = order[1], &chair = order[2], &lamp = order[3];
    table->SetLayerPath("Furniture");
    chair->SetLayerPath("Temp/Furniture");
    // Has to come before AddAction, which creates the counting action from its type number alone.
    ActionTest::RegisterTestActions();

    mScript = mGame.NewSequence();
    // Without the wait, the actions behind it would already run inside Start and not during the
    // frame that Play steps.
    PlayedActionScene::Append<KS::WaitAction>(mScript)->SetSeconds(KS::ValueReference(0.1));  // the rest runs in a frame
    Handle<ActionTest::CountingAction> place =
        KS::HandleCast<ActionTest::CountingAction>(mScript->AddAction(ActionTest::CountingAction::kType));
    ASSERT_TRUE(place.Valid());
    Handle<KS::StringObject> temp = mGame.Make<KS::StringObject>();
    temp->Set("Temp");
    // The lambda captures locals by reference and runs later, inside Play, so temp, table and
    // chair must still be in scope then. The current scene is also looked up only at that moment.
    place->mOnRun = [&] { mGame.Current()->QueueLayerMove(temp, Handle<KS::StringObject>(), table->GetIdentifier(), false, chair); };
    Handle<KS::SetLayerAction> action = PlayedActionScene::Append<KS::SetLayerAction>(mScript);
    action->GetTargetSide().reference->SetValue(GameObjectReference::kThisLayerFolder);
    action->GetReferenceSide().reference->SetValue(floor->GetIdentifier());
    action->SetLayerChange(KS::SetLayerAction::kBehind);
    Play(chair);

    EXPECT_EQ(place->mRuns, 1);
    // The queued placement has to be done before the folder of the owner is resolved. Otherwise
    // the target would be "Temp/Furniture", and the table, which is in "Furniture", would not move
    // with the chair.
    EXPECT_STREQ(chair->GetLayerPath()->CString(), "Furniture");
    EXPECT_STREQ(action->GetTargetSide().folderPath->CString(), "Furniture");
    EXPECT_EQ(table->GetLayer(), 0);
    EXPECT_EQ(chair->GetLayer(), 1);
    EXPECT_EQ(floor->GetLayer(), 2);
    EXPECT_EQ(lamp->GetLayer(), 3);
}

TEST_F(HierarchyActionsTest, SetLayerWithASideNamingNothingChangesNothing)
{
    const std::vector<Handle<GameObject>> order = Stack({"A", "B"});
    const Handle<GameObject> &a = order[0], &b = order[1];
    Handle<KS::SetLayerAction> action = Script<KS::SetLayerAction>();
    action->GetTargetSide().reference->SetValue(b->GetIdentifier());
    // The reference side has not been set at all in this run. The second run starts the same
    // script again with a folder path that no object is in.
    Play();
    action->GetReferenceSide().folderPath->Set("Nowhere");
    Play();
    EXPECT_EQ(a->GetLayer(), 0);
    EXPECT_EQ(b->GetLayer(), 1);
}

// ---------------------------------------------------------------------------
// Enable / Disable

class EnableActionTest : public HierarchyActionsTest {
protected:
    // An object with an "Enabled" and a "Disabled" receiver, each counting its runs in a log.
    Handle<GameObject> WithReceivers(const char* name, const Handle<GameObject>& parent = Handle<GameObject>())
    {
        Handle<GameObject> object = mGame.Add(name, {}, parent);
        for (int32_t kind : {KS::EventComponent::kEnabled, KS::EventComponent::kDisabled}) {
            Handle<KS::EventComponent> receiver = object->AddComponent<KS::EventComponent>();
            receiver->SetEventType(kind);
            // Marks the enabled state as already noted, so the event processing sees no change to
            // report for a new object.
            receiver->SetLastEnabled(true);
            mGame.Game().Script(receiver->GetSequence(),
                                std::string(name) + (kind == KS::EventComponent::kEnabled ? " on" : " off"));
        }
        return object;
    }
    void Run(const Handle<GameObject>& target, int32_t command)
    {
        Handle<KS::SetEnabledAction> action = Script<KS::SetEnabledAction>();
        action->GetTarget()->SetValue(target->GetIdentifier());
        action->SetCommand(command);
        // No frame is stepped, so whatever a test finds in the log right after Run was run by the
        // action itself and not by the event processing.
        mGame.Start(mScript);
    }
};

TEST_F(EnableActionTest, RunsReceiversAlongChainsOfEnabledObjects)
{
    Handle<GameObject> room = WithReceivers("Room");
    Handle<GameObject> shelf = WithReceivers("Shelf", room);
    Handle<GameObject> drawer = WithReceivers("Drawer", room);
    Handle<GameObject> box = WithReceivers("Box", drawer);
    drawer->SetEnabledFlag(false);
    // Lets the event processing notice that the drawer was disabled by hand; whatever its
    // receivers and the box's write is then thrown away with the log.
    mGame.Frame();
    mGame.Game().TakeLog();

    Run(room, KS::SetEnabledAction::kDisable);
    // The parent comes before its child. The drawer was already disabled, so nothing changes for
    // it, and the box below it is not reached.
    std::vector<std::string> want{"Room off: Enable / Disable Action (Enabled)",
                                  "Shelf off: Enable / Disable Action (Enabled)"};
    EXPECT_EQ(mGame.Game().TakeLog(), want) << "the chain stops at the disabled drawer";
    EXPECT_FALSE(room->GetEnabledFlag());

    // Inside a disabled parent the flag changes silently.
    Run(shelf, KS::SetEnabledAction::kDisable);
    EXPECT_TRUE(mGame.Game().TakeLog().empty());
    EXPECT_FALSE(shelf->GetEnabledFlag());
    // Already in that state: nothing runs.
    Run(room, KS::SetEnabledAction::kDisable);
    EXPECT_TRUE(mGame.Game().TakeLog().empty());
    // The action must also record the new state in the receivers, or the event processing would
    // find a difference here and run them a second time.
    mGame.Frames(2);
    EXPECT_TRUE(mGame.Game().TakeLog().empty()) << "the event processing does not run them again";

    // Toggle twice: back where it started, each receiver once.
    Run(box, KS::SetEnabledAction::kToggle);
    EXPECT_TRUE(mGame.Game().TakeLog().empty()) << "inside disabled parents";
    Run(room, KS::SetEnabledAction::kToggle);
    // The shelf was disabled on its own further up and the drawer from the start, so enabling the
    // room changes the effective state of the room alone.
    want = {"Room on: Enable / Disable Action (Enabled)"};
    EXPECT_EQ(mGame.Game().TakeLog(), want) << "the shelf and the drawer are disabled themselves";
    Run(room, KS::SetEnabledAction::kToggle);
    want = {"Room off: Enable / Disable Action (Enabled)"};
    EXPECT_EQ(mGame.Game().TakeLog(), want);
    EXPECT_FALSE(box->GetEnabledFlag());
}

TEST_F(EnableActionTest, ARunningReceiverIsNotRestartedButItsStateIsNoted)
{
    Handle<GameObject> lamp = mGame.Add("Lamp");
    Handle<KS::EventComponent> receiver = lamp->AddComponent<KS::EventComponent>();
    receiver->SetEventType(KS::EventComponent::kEnabled);
    mGame.Game().Script(receiver->GetSequence(), "Lamp on", -1);
    lamp->SetEnabledFlag(false);
    receiver->SetLastEnabled(false);
    Run(lamp, KS::SetEnabledAction::kEnable);
    // Sets flag and noted state back by hand so that the second Run is a real change to enabled.
    // No frame passes in between, so the receiver's sequence is still the one started by the first
    // Run.
    lamp->SetEnabledFlag(false);
    receiver->SetLastEnabled(false);
    Run(lamp, KS::SetEnabledAction::kEnable);
    EXPECT_EQ(mGame.Game().TakeLog().size(), 1u);
    // The state is noted although nothing was restarted; left at false, it would look like a
    // change still to be reported.
    EXPECT_TRUE(receiver->GetLastEnabled());
}

TEST_F(EnableActionTest, StoresAPackedRecordAndKeepsUnknownCommands)
{
    Handle<GameObject> door = mGame.Add("Door");
    struct Case {
        int32_t command;
        const char* summary;
        bool enabledAfter;
    };
    const Case cases[] = {
        {KS::SetEnabledAction::kEnable, "Enable Door", true},
        {KS::SetEnabledAction::kDisable, "Disable Door", false},
        {KS::SetEnabledAction::kToggle, "Toggle Door", true},
        {7, "Enable Door", true},  // outside the table: enables
    };
    for (const Case& c : cases) {
        // The door starts in the opposite state, so each row has to change it. The toggle row
        // depends on this: it starts disabled and must end enabled.
        door->SetEnabledFlag(!c.enabledAfter);
        Handle<KS::SetEnabledAction> action = Script<KS::SetEnabledAction>();
        action->GetTarget()->SetValue(door->GetIdentifier());
        action->SetCommand(c.command);
        Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
        const int32_t entry = action->Serialize(archive, -1, false);
        // A fatal check, because the next line reads four bytes at offset 8 and needs the complete
        // record.
        ASSERT_EQ(archive->GetLength(entry), KS::SetEnabledAction::kRecordSize);
        // The command is stored as it was given: 7 stays 7 in the record and in the copy, and only
        // running or summarising it treats it as enable.
        EXPECT_EQ(KS::LoadLittleEndian32(static_cast<const uint8_t*>(archive->GetByID(entry)) + 8), uint32_t(c.command));
        Handle<KS::SetEnabledAction> copy = mGame.Make<KS::SetEnabledAction>();
        copy->Deserialize(archive, entry);
        EXPECT_EQ(copy->GetCommand(), c.command);
        EXPECT_STREQ(copy->GetSummary()->CString(), c.summary);
        Play();
        EXPECT_EQ(door->GetEnabledFlag(), c.enabledAfter) << c.summary;
    }
    Handle<KS::Archive> empty = mGame.Make<KS::Archive>();
    // An entry with no data is too short for a record, so Deserialize must leave the action's
    // command as it was.
    const int32_t bare = empty->Add('STEN', -1, nullptr, 0, true);
    Handle<KS::SetEnabledAction> untouched = mGame.Make<KS::SetEnabledAction>();
    untouched->SetCommand(KS::SetEnabledAction::kToggle);
    untouched->Deserialize(empty, bare);
    EXPECT_EQ(untouched->GetCommand(), KS::SetEnabledAction::kToggle);
}

} // namespace

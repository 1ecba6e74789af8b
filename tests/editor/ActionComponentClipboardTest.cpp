/*
 * Exercises copying, pasting and moving of actions and components between objects, together with
 * the undo steps that record such edits. The clipboard calls change the scene but the tests build
 * and push the matching step themselves, so each edit has three parts: take the scene text, make
 * the change while filling in the step, push it. The round-trip check then undoes and redoes
 * against that text. Where text cannot tell a copy from the original, the tests compare handles
 * instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "actions/SetParentAction.h"
#include "api/HostInterface.h"
#include "components/TagComponent.h"
#include "core/RootServices.h"
#include "data/GameObjectReference.h"
#include "editor/Editor.h"
#include "editor/UndoChangeActionSequence.h"
#include "editor/UndoChangeGameComponent.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::ActionSequence;
using KS::GameObject;
using KS::Handle;
using KS::SetParentAction;
using KS::UndoChangeActionSequence;
using Clipboard = KS::ActionComponentClipboard;

class ActionComponentClipboardTest : public ::testing::Test {
protected:
    // A and B get an event component each, whose sequences hold the actions under test; C has none
    // and serves as a bystander to be named. A failed assertion here makes the test framework skip
    // the test body, so the bodies use these handles unchecked.
    void SetUp() override
    {
        ASSERT_TRUE(root.SelectEmptyScene());
        a = root.AddObject("A", 0, 0);
        b = root.AddObject("B", 0, 0);
        c = root.AddObject("C", 0, 0);
        onA = a->AddComponent<KS::EventComponent>()->GetSequence();
        onB = b->AddComponent<KS::EventComponent>()->GetSequence();
        ASSERT_TRUE(onA.Valid() && onB.Valid());
    }
    // Fetched from the root's editor on each call and returned by reference, so what one call
    // copies is still there for the next call in the same test.
    Clipboard& Clip() const { return KS::RootServices(root.Pool()).Get<KS::Editor>()->GetActionComponentClipboard(); }
    // An action on A naming A as its target and C as the new parent.
    Handle<SetParentAction> NamingAAndC(const Handle<ActionSequence>& sequence) const
    {
        Handle<SetParentAction> action = KS::HandleCast<SetParentAction>(sequence->AddAction(SetParentAction::kTypeIdentifier));
        // Target and parent are stored as object identifiers, not handles, which is what a paste
        // can rewrite when the action changes owner.
        action->GetTarget()->SetValue(a->GetIdentifier());
        action->GetNewParent()->SetValue(c->GetIdentifier());
        return action;
    }
    static uint64_t TargetOf(const Handle<KS::Action>& action)
    {
        // The cast is not checked before use, so callers must pass a set-parent action.
        return KS::HandleCast<SetParentAction>(action)->GetTarget()->GetValue();
    }
    void Push(const Handle<KS::UndoManager::Checkpoint>& step) const { root.Undo().SetUndoCheckpoint(step); }
    // Leaves the change applied: the tests go on from the redone state and call Undo themselves
    // when they need the earlier one.
    void ExpectRoundTrip(const std::string& before) const { ExpectUndoRedoRoundTrip(root, before); }

    // Declared before the handles, so it is destroyed after them.
    EditorTestRoot root;
    Handle<GameObject> a, b, c;
    Handle<ActionSequence> onA, onB;
};

TEST_F(ActionComponentClipboardTest, TheTwoClipboardsExcludeEachOther)
{
    Handle<SetParentAction> action = NamingAAndC(onA);
    Clip().CopyAction(root.Pool(), action, a);
    // Copying a component drops the copied action, so the paste that follows yields an invalid
    // handle; copying the action again drops the component in turn.
    Clip().CopyComponent(root.Pool(), a->GetComponentList().front(), a);
    EXPECT_FALSE(Clip().DuplicateCopiedAction(root.Pool(), b).Valid());
    Clip().CopyAction(root.Pool(), action, a);
    EXPECT_FALSE(Clip().AddCopiedComponent(root.Pool(), b).Valid());
    EXPECT_TRUE(Clip().DuplicateCopiedAction(root.Pool(), b).Valid());
}

TEST_F(ActionComponentClipboardTest, PastesReAimTheOwnerOnly)
{
    Handle<SetParentAction> action = NamingAAndC(onA);
    Clip().CopyAction(root.Pool(), action, a);
    Handle<KS::Action> onItself = Clip().DuplicateCopiedAction(root.Pool(), a);
    // A is both the source and the destination, so the target stays A.
    EXPECT_EQ(TargetOf(onItself), a->GetIdentifier());
    Handle<KS::Action> onOther = Clip().DuplicateCopiedAction(root.Pool(), b);
    ASSERT_TRUE(onOther.Valid());
    EXPECT_FALSE(onOther.Equal(action));
    // The target named A, the object copied from, and so becomes B. The new parent named C, which
    // is not the owner, and stays C.
    EXPECT_EQ(TargetOf(onOther), b->GetIdentifier());
    EXPECT_EQ(KS::HandleCast<SetParentAction>(onOther)->GetNewParent()->GetValue(), c->GetIdentifier());

    // Copied from no object: nothing to re-aim.
    Clip().CopyAction(root.Pool(), action, Handle<GameObject>());
    EXPECT_EQ(TargetOf(Clip().DuplicateCopiedAction(root.Pool(), b)), a->GetIdentifier());
}

TEST_F(ActionComponentClipboardTest, AComponentPastedOntoAnotherObjectIsAppendedAsAStep)
{
    a->AddComponent<KS::TagComponent>();
    Clip().CopyComponent(root.Pool(), a->GetComponentList().back(), a);
    const std::string before = root.SerializedScene();
    Handle<KS::GameComponent> pasted = Clip().AddCopiedComponent(root.Pool(), b);
    ASSERT_TRUE(pasted.Valid());
    EXPECT_TRUE(b->GetComponentList().back().Equal(pasted));
    // The step names the component by owner and index. It is built after the paste, when the last
    // index, count minus one, is that of the pasted component.
    auto step = KS::UndoManager::CreateCheckpoint<KS::UndoChangeGameComponent>("Add Component", root.Pool());
    step->SetOperation(KS::UndoChangeGameComponent::kAdded);
    step->AddObject(b, b->GetComponentCount() - 1);
    Push(step);
    ExpectRoundTrip(before);

    const std::string kept = root.SerializedScene();
    auto removal = KS::UndoManager::CreateCheckpoint<KS::UndoChangeGameComponent>("Remove Component", root.Pool());
    removal->SetOperation(KS::UndoChangeGameComponent::kRemoved);
    // Recorded before the component is destroyed, while index 0 still names the one that goes;
    // afterwards the remaining components would have moved down.
    removal->AddObject(a, 0);
    a->DestroyComponent(0);
    Push(removal);
    ExpectRoundTrip(kept);
}

TEST_F(ActionComponentClipboardTest, TheCatalogueIsOneSequenceCopiedFrom)
{
    const Handle<ActionSequence> catalogue = Clip().GetAllActions(root.Pool());
    ASSERT_TRUE(catalogue.Valid());
    // A second request answers with the same sequence, not a fresh one.
    EXPECT_TRUE(Clip().GetAllActions(root.Pool()).Equal(catalogue));
    const int32_t count = catalogue->GetActionCount();
    ASSERT_GT(count, 0);
    // The source owner is an invalid handle, since the catalogue belongs to no object. Taking
    // entry 0 from it therefore leaves a new action in A's sequence and the catalogue's count as
    // it was.
    Handle<KS::Action> moved =
        Clip().MoveActionToAnotherSequence(root.Pool(), catalogue, 0, Handle<GameObject>(), onA, 0, a);
    ASSERT_TRUE(moved.Valid());
    EXPECT_FALSE(moved.Equal(catalogue->GetAction(0)));
    EXPECT_EQ(catalogue->GetActionCount(), count);
    EXPECT_EQ(onA->GetActionCount(), 1);
}

TEST_F(ActionComponentClipboardTest, AddRemoveAndMoveWithinAreSteps)
{
    std::string before = root.SerializedScene();
    NamingAAndC(onA);
    auto added = KS::UndoManager::CreateCheckpoint<UndoChangeActionSequence>("Add Action", root.Pool());
    added->SetObject(onA, 0, 0, UndoChangeActionSequence::kAdded);
    Push(added);
    ExpectRoundTrip(before);

    NamingAAndC(onA);
    // The round trip above left the first action in place, so the new one has index 1. It is
    // disabled to show that the flag, kept in the sequence's record, survives removal and undo.
    onA->SetEnabled(1, false);
    before = root.SerializedScene();
    // This handle outlives the removal and later proves that undo restores the same action, not an
    // equal one.
    const Handle<KS::Action> second = onA->GetAction(1);
    auto removed = KS::UndoManager::CreateCheckpoint<UndoChangeActionSequence>("Remove Action", root.Pool());
    removed->SetObject(onA, 1, 1, UndoChangeActionSequence::kRemoved);
    onA->RemoveAction(1);
    Push(removed);
    ExpectRoundTrip(before);
    // The round trip ended with the action removed; this brings it back, so that two actions are
    // there for the move below.
    Undo();
    // The very action, still disabled.
    EXPECT_TRUE(onA->GetAction(1).Equal(second));
    EXPECT_FALSE(onA->GetRecord(1)->enabled);

    before = root.SerializedScene();
    // With two actions, 2 is one past the last index. The step must record the index MoveAction
    // returns, where the action really ended, not the one asked for.
    const int32_t ended = onA->MoveAction(0, 2);
    auto within = KS::UndoManager::CreateCheckpoint<UndoChangeActionSequence>("Move Action", root.Pool());
    within->SetObject(onA, 0, ended, UndoChangeActionSequence::kMovedWithin);
    Push(within);
    ExpectRoundTrip(before);
}

TEST_F(ActionComponentClipboardTest, UndoingAMoveToAnotherObjectPutsTheOriginalBack)
{
    Handle<SetParentAction> original = NamingAAndC(onA);
    onA->SetEnabled(0, false);
    const std::string before = root.SerializedScene();
    auto step = KS::UndoManager::CreateCheckpoint<UndoChangeActionSequence>("Move Action", root.Pool());
    // Source and target are given to the step before the move, while the action still sits in A's
    // sequence; the operation itself is set afterwards.
    step->SetMoveSource(a, onA, 0);
    step->SetMoveTarget(b, onB);
    Handle<KS::Action> copy = Clip().MoveActionToAnotherSequence(root.Pool(), onA, 0, a, onB, 0, b);
    ASSERT_TRUE(copy.Valid());
    EXPECT_EQ(TargetOf(copy), b->GetIdentifier());
    EXPECT_EQ(onA->GetActionCount(), 0);
    step->SetObject(onA, 0, 0, UndoChangeActionSequence::kMovedToSequence);
    Push(step);
    ExpectRoundTrip(before);

    // Undo must put back the original action with its old target and its disabled flag, and Redo
    // must put back the very copy made by the move, not another one.
    Undo();
    EXPECT_TRUE(onA->GetAction(0).Equal(original));
    EXPECT_EQ(TargetOf(onA->GetAction(0)), a->GetIdentifier());
    EXPECT_FALSE(onA->GetRecord(0)->enabled);
    Redo();
    EXPECT_TRUE(onB->GetAction(0).Equal(copy));
}

TEST_F(ActionComponentClipboardTest, AMoveWithinOneObjectMovesTheSameAction)
{
    Handle<ActionSequence> second = a->AddComponent<KS::EventComponent>()->GetSequence();
    Handle<SetParentAction> action = NamingAAndC(onA);
    // Both sequences belong to A, so there is no owner to re-aim and the action itself changes
    // sequence. A move to another object, as in the test above, makes a copy.
    Handle<KS::Action> moved = Clip().MoveActionToAnotherSequence(root.Pool(), onA, 0, a, second, 0, a);
    EXPECT_TRUE(moved.Equal(action));
    EXPECT_EQ(onA->GetActionCount(), 0);
}

} // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DataCommandFixture.h"
#include "actions/ActionList.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "actions/OpenURLAction.h"
#include "actions/SendTriggerAction.h"
#include "actions/WaitAction.h"
#include "api/ActionCommands.h"
#include "editor/UndoBlockPool.h"

namespace {

using KS::Handle;
using KS::UndoBlockPool;

// An action with a text field, edited beside a Wait action's seconds.
struct TextEdit {
    int32_t type;
    int32_t field;
    const char* step;
};

// A write of many actions at once, as an edit of a multiple selection in the
// action editor makes: a step an action, laid in the undo stack's blocks.
class ActionListWriteStepsTest : public DataCommandFixture, public testing::WithParamInterface<TextEdit> {
protected:
    // Wait and the text action by turns, enough steps to fill many chunks.
    uint64_t LongSequence(int32_t pairs) const
    {
        Handle<KS::ActionSequence> sequence = mHero->AddComponent<KS::EventComponent>()->GetSequence();
        for (int32_t i = 0; i < pairs; ++i) {
            sequence->AddAction(KS::WaitAction::kTypeIdentifier);
            sequence->AddAction(GetParam().type);
        }
        return sequence->GetUniqueID();
    }
    static std::string TextOf(uint64_t sequence, int32_t index)
    {
        const char* text = GetActionList(sequence)->fields[index][GetParam().field].value.text;
        return text != nullptr ? text : "";
    }
};

TEST_P(ActionListWriteStepsTest, EachActionsStepUndoesAndRedoesByteForByteAndItsBlocksGoWithTheSteps)
{
    constexpr int32_t kPairs = 1500;
    const TextEdit edit = GetParam();
    const uint64_t sequence = LongSequence(kPairs);
    const int64_t chunks = UndoBlockPool::GetChunksHeld();
    const std::string before = State();
    const int32_t steps = Steps();
    const std::string untouched = TextOf(sequence, 1);

    // The texts are typed into buffers scribbled over once the write is done.
    std::vector<std::string> typed;
    typed.reserve(kPairs);
    ActionList* list = GetActionList(sequence);
    for (int32_t i = 0; i < list->count; i += 2) {
        list->fields[i][0].value.floatValue = 0.5f + float(i);
        list->fields[i][0].modified = 1;
        typed.push_back("Text " + std::to_string(i));
        list->fields[i + 1][edit.field].value.text = typed.back().c_str();
        list->fields[i + 1][edit.field].modified = 1;
    }
    WriteActionList(list, sequence);
    for (std::string& text : typed) {
        text.assign(text.size(), 'x');
    }
    const std::string after = State();
    ASSERT_EQ(TextOf(sequence, 1), "Text 0");
    ASSERT_EQ(Steps(), steps + 2 * kPairs);
    EXPECT_GT(UndoBlockPool::GetChunksHeld(), chunks + 10) << "the steps lie in the stack's blocks";
    KS::UndoManager& undo = mRoot.Undo();
    EXPECT_STREQ(undo.GetCheckpoint(steps)->GetName(), "Change Seconds to wait");
    EXPECT_STREQ(undo.GetCheckpoint(steps + 1)->GetName(), edit.step);
    // Steps of one field share their name, whatever lies between them.
    EXPECT_EQ(undo.GetCheckpoint(steps)->GetName(), undo.GetCheckpoint(steps + 2 * kPairs - 2)->GetName());
    EXPECT_EQ(undo.GetCheckpoint(steps + 1)->GetName(), undo.GetCheckpoint(steps + 2 * kPairs - 1)->GetName());

    for (int32_t i = 0; i < 2 * kPairs; ++i) {
        undo.UndoLastCheckpoint();
    }
    EXPECT_EQ(EditorTestRoot::Difference(before, State()), "") << "undo";
    for (int32_t i = 0; i < 2 * kPairs; ++i) {
        undo.RedoLastCheckpoint();
    }
    EXPECT_EQ(EditorTestRoot::Difference(after, State()), "") << "redo";

    // A step held past the stack keeps its blocks, and the rest go back.
    Handle<KS::UndoManager::Checkpoint> kept = undo.GetCheckpoint(steps + 1);
    undo.FlushCheckpoints();
    EXPECT_STREQ(kept->GetName(), edit.step);
    kept->Undo();
    EXPECT_EQ(TextOf(sequence, 1), untouched);
    kept.Clear();
    EXPECT_LE(UndoBlockPool::GetChunksHeld(), chunks + 1) << "only the chunk the stack fills stays";
}

INSTANTIATE_TEST_SUITE_P(
    TextActions, ActionListWriteStepsTest,
    testing::Values(TextEdit{KS::OpenURLAction::kTypeIdentifier, 0, "Change URL"},
                    // Show-if links and a list cell's elements in the copies.
                    TextEdit{KS::SendTriggerAction::kTypeIdentifier, 3, "Change Trigger name"}));

} // namespace

/*
 * Checks the undo stack on its own, using steps that merely count how often they are undone and
 * redone. The fixture installs two host callbacks that record into file-level variables, so a test
 * can tell a push, which announces a name, from an undo or redo, which reports a scene change. The
 * tests cover the stack's shape, the release of steps that are cut off, the dirty identifiers a
 * save compares, and steps that stay open to merge further edits. The last test leaves out the
 * fixture, because it needs a root without a selected scene.
 */
#include "editor/UndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "editor/UndoChangeObjectInfo.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;
using KS::UndoManager;

// Counts what the stack asks of it.
class CountingStep : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UTST';
    void Undo() override { ++undone; }
    void Redo() override { ++redone; }
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    int undone = 0;
    int redone = 0;
};

// At file level because the callbacks are plain functions with no context argument; SetUp resets
// both variables for each test.
std::vector<std::string> sRegistered;
int sSceneChanges = 0;

void Register(const char* name)
{
    // Stored as a string, so the name stays readable whatever happens to the caller's pointer
    // after the call.
    sRegistered.push_back(name);
}

void SceneChanged()
{
    ++sSceneChanges;
}

class UndoManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sRegistered.clear();
        sSceneChanges = 0;
        SetRegisterUndoCallback(&Register);
        SetSceneChangedCallback(&SceneChanged);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        // Reset again because selecting the scene, with the callback already installed, may itself
        // report a change; tests compare exact counts.
        sSceneChanges = 0;
    }
    // Runs before mRoot is destroyed, so neither its teardown nor a later test without this
    // fixture reaches these callbacks.
    void TearDown() override
    {
        SetRegisterUndoCallback(nullptr);
        SetSceneChangedCallback(nullptr);
    }

    Handle<CountingStep> Make(const char* name) const
    {
        return UndoManager::CreateCheckpoint<CountingStep>(name, mRoot.Pool());
    }
    Handle<CountingStep> Push(const char* name) const
    {
        Handle<CountingStep> step = Make(name);
        Stack().SetUndoCheckpoint(step);
        return step;
    }
    UndoManager& Stack() const { return mRoot.Undo(); }
    std::string Names() const
    {
        std::string names;
        for (int32_t i = 0; i < Stack().GetCheckpointCount(); ++i) {
            names += std::string(names.empty() ? "" : " ") + Stack().GetCheckpoint(i)->GetName();
        }
        return names;
    }
    // "+A" pushes a step named A, "u" undoes, "r" redoes, "f" flushes.
    void Play(const std::string& script) const
    {
        for (size_t at = 0; at < script.size(); ++at) {
            if (script[at] == '+') {
                // The increment consumes the name as well, so a '+' must be followed by one
                // character. The temporary string lives until Push returns, which keeps its
                // c_str() valid for the call.
                Push(std::string(1, script[++at]).c_str());
            } else if (script[at] == 'u') {
                Stack().UndoLastCheckpoint();
            } else if (script[at] == 'r') {
                Stack().RedoLastCheckpoint();
            } else if (script[at] == 'f') {
                Stack().FlushCheckpoints();
            }
        }
    }

    EditorTestRoot mRoot;
};

TEST_F(UndoManagerTest, StackShapesAfterUndoAndPush)
{
    struct Case {
        const char* script;
        const char* stack;
        // Index of the step that the next undo would run, or -1 if there is none; undone steps
        // stay in the stack above it.
        int32_t current;
        const char* last;  // null: nothing to undo
        const char* next;  // null: nothing to redo
        // Identifier of the current step, or 0 if there is none.
        int32_t dirty;
    };
    // In "+A+B+Cuu+D" the pushes take 1, 2 and 3, and two undos make A current. Pushing D cuts off
    // B and C, leaving "A D" at index 1, and D takes 4 because cut identifiers are not reused.
    // After a flush, C takes 1 again.
    const Case cases[] = {
        {"", "", -1, nullptr, nullptr, 0},
        {"+A+B+C", "A B C", 2, "C", nullptr, 3},
        {"+A+B+Cu", "A B C", 1, "B", "C", 2},
        {"+A+B+Cuu+D", "A D", 1, "D", nullptr, 4},
        {"+A+Buu+C", "C", 0, "C", nullptr, 3},
        {"+Au", "A", -1, nullptr, "A", 0},
        {"+Auu", "A", -1, nullptr, "A", 0},
        {"+A+Brr", "A B", 1, "B", nullptr, 2},
        {"+A+Buur", "A B", 0, "A", "B", 1},
        {"+A+Bu+C", "A C", 1, "C", nullptr, 3},
        {"+A+Bf", "", -1, nullptr, nullptr, 0},
        {"+A+Bf+C", "C", 0, "C", nullptr, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.script);
        // Empties the stack and restarts the identifiers, so no case depends on the one before it.
        Stack().FlushCheckpoints();
        Play(test.script);
        EXPECT_EQ(Names(), test.stack);
        EXPECT_EQ(Stack().GetCurrentIndex(), test.current);
        // EXPECT_STREQ treats two null pointers as equal and null as different from any text,
        // which the null entries in the table rely on.
        EXPECT_STREQ(Stack().GetLastCheckpointName(), test.last);
        EXPECT_STREQ(Stack().GetNextCheckpointName(), test.next);
        EXPECT_EQ(Stack().GetLastCheckpointDirtyIdentifier(), test.dirty);
    }
}

TEST_F(UndoManagerTest, CutRedoTailReleasesItsSteps)
{
    Push("A");
    Handle<CountingStep> b = Push("B");
    Handle<CountingStep> c = Push("C");
    // Read before the handle is cleared, since the tracker is asked by identifier once this test
    // no longer holds B.
    const uint64_t bID = b->GetUniqueID();
    b.Clear();
    Stack().UndoLastCheckpoint();
    Stack().UndoLastCheckpoint();
    // With A current, this push drops B and C. B then has no holder left and must be gone, while C
    // survives through the test's handle alone, hence a count of 1.
    Push("D");
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->ValidateType<CountingStep>(bID)) << "B is still alive";
    EXPECT_EQ(c->GetReferenceCount(), 1) << "C is held beyond this test's handle";
}

TEST_F(UndoManagerTest, UndoAndRedoRunTheStepAndRefreshTheEditorButNeverPush)
{
    Handle<CountingStep> a = Push("A");
    ASSERT_EQ(sRegistered, std::vector<std::string>{"A"});
    Stack().UndoLastCheckpoint();
    Stack().UndoLastCheckpoint();  // nothing left: not run, no refresh
    Stack().RedoLastCheckpoint();
    Stack().RedoLastCheckpoint();
    EXPECT_EQ(a->undone, 1);
    EXPECT_EQ(a->redone, 1);
    // One for the undo and one for the redo that ran; the surplus call of each kind adds nothing.
    EXPECT_EQ(sSceneChanges, 2);
    EXPECT_EQ(sRegistered.size(), 1u) << "undo and redo told the host of a new step";
    EXPECT_EQ(Stack().GetLastCheckpointDirtyIdentifier(), 1);
}

TEST_F(UndoManagerTest, DirtyIdentifiersOnlyGrowUntilAFlush)
{
    Push("A");
    Push("B");
    EXPECT_EQ(Stack().GetLastCheckpointDirtyIdentifier(), 2);
    Stack().UndoLastCheckpoint();
    // Stands for the value recorded by a save made while A is current. If C later took B's old
    // value 2, a save made at B would look up to date with C applied.
    const int32_t saved = GetDirtyIdentifier();
    EXPECT_EQ(saved, 1);
    Push("C");
    EXPECT_EQ(GetDirtyIdentifier(), 3) << "C took a value a save may have recorded";
    Stack().UndoLastCheckpoint();
    EXPECT_EQ(GetDirtyIdentifier(), saved) << "undone back to the saved step";
    // Another scene becoming current empties the stack and restarts the count.
    ASSERT_TRUE(mRoot.SelectEmptyScene());
    EXPECT_EQ(Stack().GetCheckpointCount(), 0);
    EXPECT_EQ(GetDirtyIdentifier(), 0);
    Push("D");
    EXPECT_EQ(GetDirtyIdentifier(), 1);
}

TEST_F(UndoManagerTest, AMergedEditCallsNoCallbackAndKeepsTheIdentifier)
{
    Handle<CountingStep> open = Make("Typing");
    // Here 7 is the key and 3 the kind; a lookup must match both, as well as the step's type, to
    // find the open step.
    Stack().SetAccumulatingCheckpoint(open, 7, 3);
    ASSERT_EQ(sRegistered.size(), 1u);
    const int32_t dirty = GetDirtyIdentifier();
    // The second keystroke finds the open step and pushes nothing.
    Handle<CountingStep> found = Stack().GetOpenCheckpoint<CountingStep>(7, 3);
    ASSERT_TRUE(found.Valid());
    EXPECT_TRUE(found.Equal(open));
    EXPECT_EQ(sRegistered.size(), 1u);
    EXPECT_EQ(GetDirtyIdentifier(), dirty);
    // Another key, another kind or another type finds nothing.
    EXPECT_FALSE(Stack().GetOpenCheckpoint<CountingStep>(8, 3).Valid());
    EXPECT_FALSE(Stack().GetOpenCheckpoint<CountingStep>(7, 2).Valid());
    EXPECT_FALSE(Stack().GetOpenCheckpoint<KS::UndoChangeObjectInfo>(7, 3).Valid());
    // Closing leaves the step on the stack but ends merging, so the same key and kind now find
    // nothing.
    CloseUndoCheckpoint();
    EXPECT_FALSE(Stack().GetOpenCheckpoint<CountingStep>(7, 3).Valid());
}

TEST_F(UndoManagerTest, AnUndoneStepIsNoLongerFoundOpen)
{
    Push("Before");
    Handle<CountingStep> open = Make("Typing");
    Stack().SetAccumulatingCheckpoint(open, 7, 1);
    ASSERT_TRUE(Stack().GetOpenCheckpoint<CountingStep>(7, 1).Valid());
    // Undoing closes the step, and the redo below does not reopen it, so later typing has to start
    // a step of its own.
    Stack().UndoLastCheckpoint();
    EXPECT_FALSE(open->IsOpen());
    EXPECT_FALSE(Stack().GetOpenCheckpoint<CountingStep>(7, 1).Valid());
    Stack().RedoLastCheckpoint();
    EXPECT_FALSE(Stack().GetOpenCheckpoint<CountingStep>(7, 1).Valid()) << "a redone step merges no more edits";
}

TEST_F(UndoManagerTest, AnObjectInfoStepOfAnotherKindThanRenamingIsPushedClosed)
{
    Handle<KS::UndoChangeObjectInfo> step =
        UndoManager::CreateCheckpoint<KS::UndoChangeObjectInfo>("Change Position", mRoot.Pool());
    // The step is pushed but not left open, so a second change with the same key finds nothing to
    // merge into.
    Stack().SetAccumulatingCheckpoint(step, 5, KS::UndoChangeObjectInfo::kTransformChange);
    EXPECT_EQ(Stack().GetCheckpointCount(), 1);
    EXPECT_FALSE(step->IsOpen());
    EXPECT_FALSE(Stack().GetOpenCheckpoint<KS::UndoChangeObjectInfo>(5, KS::UndoChangeObjectInfo::kTransformChange)
                     .Valid());
}

TEST_F(UndoManagerTest, AnInvalidStepIsIgnoredAndTheOpenOneStaysOpen)
{
    Handle<CountingStep> open = Make("Typing");
    Stack().SetAccumulatingCheckpoint(open, 1, 1);
    // Empty handles add no entry, make no register call and leave the open step able to merge.
    Stack().SetUndoCheckpoint(Handle<CountingStep>());
    Stack().SetAccumulatingCheckpoint(Handle<CountingStep>(), 1, 1);
    EXPECT_EQ(Stack().GetCheckpointCount(), 1);
    EXPECT_TRUE(open->IsOpen());
    EXPECT_EQ(sRegistered.size(), 1u);
}

TEST_F(UndoManagerTest, ACallbackSetToNullIsNotCalled)
{
    SetRegisterUndoCallback(nullptr);
    SetSceneChangedCallback(nullptr);
    Push("A");
    Stack().UndoLastCheckpoint();
    EXPECT_TRUE(sRegistered.empty());
    EXPECT_EQ(sSceneChanges, 0);
}

TEST(UndoManagerWithoutSceneTest, NothingIsUndoneOrRedoneWithoutACurrentScene)
{
    // No scene is selected here. Pushing still works, so the index is 0 and the name is reported,
    // but both the host functions and the stack's own methods refuse to run the step.
    EditorTestRoot root;
    Handle<CountingStep> step = UndoManager::CreateCheckpoint<CountingStep>("A", root.Pool());
    root.Undo().SetUndoCheckpoint(step);
    Undo();
    EXPECT_EQ(step->undone, 0);
    EXPECT_EQ(root.Undo().GetCurrentIndex(), 0);
    root.Undo().UndoLastCheckpoint();
    root.Undo().RedoLastCheckpoint();
    // Neither counter ever decreases, so a sum of 0 proves that both are 0.
    EXPECT_EQ(step->undone + step->redone, 0);
    EXPECT_STREQ(GetLastUndoOperation(), "A");
}

} // namespace

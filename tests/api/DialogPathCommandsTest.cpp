/*
 * Checks the editor commands that read and edit dialog blocks, fill an action library from a
 * dialog, and add or remove path points. Commands address a component by its object's ID and its
 * index on that object, and the fixture puts three kinds of component on one object so that a
 * wrong index hits a real component of another kind. Its script, written to a temporary project,
 * parses into four blocks whose numbers the tests rely on. Bad indexes must give null, 0, -1 or
 * false and change nothing.
 */
#include "api/DialogPathCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "actions/ActionLibraryComponent.h"
#include "actions/DialogFlowComponent.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "components/PathComponent.h"
#include "components/RenderBoundsComponent.h"
#include "data/TextAsset.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

namespace fs = std::filesystem;
using KS::DialogFlowComponent;
using KS::Handle;

// An object holding a bounds component, then a dialog flow of two blocks,
// then a path; and an action library object beside it.
class DialogPathCommandsTest : public ::testing::Test {
protected:
    // These are positions in the object's component list, so they must follow the order of the
    // AddComponent calls in SetUp: bounds 0, dialog 1, path 2.
    static constexpr int32_t kDialog = 1;
    static constexpr int32_t kPath = 2;

    void SetUp() override
    {
        // The test's name is part of the folder name, so tests of this class do not share files,
        // and TearDown can delete the whole folder.
        mProject = fs::temp_directory_path() /
                   ("dialog-path-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mProject);
        // Parses into block 0, labelled Start; block 1, action Wave with a text, an assignment and
        // a branch; block 2, labelled fine; and block 3, action wave with a text and two automatic
        // links. The temporary stream closes at the end of the statement, so the file is complete
        // before it is loaded.
        std::ofstream(mProject / "Talk.txt")
            << ":: Start\n[Wave]\nHello there.\n[mood = mood + 1]\n[[Fine|fine]]\n:: fine\n[wave]\nGlad.\n"
               "[score != 3 -> Start]\n[-> end]\n";
        KS::AssetDatabase& assets = *mRoot.Root().Get<KS::AssetDatabase>();
        // Must be set before LoadAsset, which is given a name relative to this folder.
        assets.mRootFolder = mProject.string() + "/";
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mTeller = mRoot.AddObject("Teller", 0, 0);
        mTeller->AddComponent<KS::RenderBoundsComponent>();
        mFlow = mTeller->AddComponent<DialogFlowComponent>();
        mFlow->SetScript(assets.LoadAsset<KS::TextAsset>("Talk.txt", true));
        mPathComponent = mTeller->AddComponent<KS::PathComponent>();
        mLibraryObject = mRoot.AddObject("Library", 0, 0);
        mLibrary = mLibraryObject->AddComponent<KS::ActionLibraryComponent>();
        mID = mTeller->GetUniqueID();
    }
    void TearDown() override { fs::remove_all(mProject); }

    EditorTestRoot mRoot;
    fs::path mProject;
    Handle<KS::GameObject> mTeller;
    Handle<DialogFlowComponent> mFlow;
    Handle<KS::PathComponent> mPathComponent;
    Handle<KS::GameObject> mLibraryObject;
    Handle<KS::ActionLibraryComponent> mLibrary;
    uint64_t mID = 0;
};

TEST_F(DialogPathCommandsTest, BlocksAreReadWithTheirEntries)
{
    // A label and an action line each begin a block.
    ASSERT_EQ(GetDialogBlockCount(mID, kDialog), 4);
    EXPECT_STREQ(GetDialogBlockLabel(mID, kDialog, 0), "Start");
    // An entry the block does not have is null: block 0 has a label but no action, block 1 the
    // reverse.
    EXPECT_EQ(GetDialogBlockActionName(mID, kDialog, 0), nullptr);
    EXPECT_EQ(GetDialogBlockLabel(mID, kDialog, 1), nullptr);
    EXPECT_STREQ(GetDialogBlockActionName(mID, kDialog, 1), "Wave");
    EXPECT_STREQ(GetDialogBlockText(mID, kDialog, 1), "Hello there.");
    ASSERT_EQ(GetDialogBlockVariableAssignmentCount(mID, kDialog, 1), 1);
    EXPECT_STREQ(GetDialogBlockVariable(mID, kDialog, 1, 0), "mood");
    EXPECT_STREQ(GetDialogBlockVariableValue(mID, kDialog, 1, 0), "mood + 1");
    ASSERT_EQ(GetDialogBlockBranchCount(mID, kDialog, 1), 1);
    EXPECT_STREQ(GetDialogBlockBranchText(mID, kDialog, 1, 0), "Fine");
    EXPECT_STREQ(GetDialogBlockBranchTarget(mID, kDialog, 1, 0), "fine");
    ASSERT_EQ(GetDialogBlockAutoLinkCount(mID, kDialog, 3), 2);
    EXPECT_STREQ(GetDialogBlockAutoLinkTarget(mID, kDialog, 3, 0), "Start");
    // The condition is split around its test and the spaces stay: "score != 3 " gives "score " and
    // " 3 ".
    EXPECT_STREQ(GetDialogBlockAutoLinkConditionFirst(mID, kDialog, 3, 0), "score ");
    EXPECT_STREQ(GetDialogBlockAutoLinkConditionSecond(mID, kDialog, 3, 0), " 3 ");
    // The test is given as the sign to display, the UTF-8 bytes of the not-equal sign, and not as
    // the script's "!=".
    EXPECT_STREQ(GetDialogBlockAutoLinkConditionTest(mID, kDialog, 3, 0), "\xE2\x89\xA0");
    EXPECT_EQ(GetDialogBlockAutoLinkConditionFirst(mID, kDialog, 3, 1), nullptr) << "taken always";
    EXPECT_EQ(GetDialogBlockForLabel(mID, kDialog, "fine"), 2);
    EXPECT_EQ(GetDialogBlockForLabel(mID, kDialog, "none"), -1);
}

TEST_F(DialogPathCommandsTest, IndicesOutsideTheListsAnswerNeutrally)
{
    // Another component's index, one past the list, a negative one, a stale object.
    for (const auto& [id, component] : {std::pair{mID, 0}, {mID, kPath}, {mID, 3}, {mID, -1}, {uint64_t(0), kDialog}}) {
        SCOPED_TRACE(component);
        EXPECT_EQ(GetDialogBlockCount(id, component), 0);
        EXPECT_EQ(GetDialogBlockText(id, component, 0), nullptr);
        EXPECT_EQ(AddDialogBlock(id, component), -1);
        EXPECT_EQ(GetDialogBlockForLabel(id, component, "Start"), -1);
        EXPECT_FALSE(AutoAddDialogFlowActions(id, component));
    }
    // Block 4 is one past the last. The same numbers are also tried as entry indexes in blocks 0
    // and 3, whose lists are shorter than that.
    for (int32_t outside : {-1, 4, 1 << 30}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(GetDialogBlockText(mID, kDialog, outside), nullptr);
        EXPECT_EQ(GetDialogBlockBranchCount(mID, kDialog, outside), 0);
        EXPECT_EQ(GetDialogBlockVariable(mID, kDialog, 0, outside), nullptr);
        EXPECT_EQ(GetDialogBlockBranchTarget(mID, kDialog, 0, outside), nullptr);
        EXPECT_EQ(GetDialogBlockAutoLinkConditionTest(mID, kDialog, 3, outside), nullptr);
        // The setters return nothing, so the count after the loop shows that no block was made for
        // an outside index.
        SetDialogBlockText("x", mID, kDialog, outside);
        SetDialogBlockActionName("x", mID, kDialog, outside);
    }
    EXPECT_EQ(GetDialogBlockCount(mID, kDialog), 4);
}

TEST_F(DialogPathCommandsTest, BlocksAreAddedAndEditedInMemory)
{
    // The returned index is the new block's own, equal to the count before the call.
    EXPECT_EQ(AddDialogBlock(mID, kDialog), 4);
    // An added block has an empty label, while a parsed block without one answers null.
    EXPECT_STREQ(GetDialogBlockLabel(mID, kDialog, 4), "");
    SetDialogBlockText("Bye.", mID, kDialog, 4);
    SetDialogBlockActionName("bow", mID, kDialog, 4);
    EXPECT_STREQ(GetDialogBlockText(mID, kDialog, 4), "Bye.");
    EXPECT_STREQ(GetDialogBlockActionName(mID, kDialog, 4), "bow");
    // Taken after the edits, so the comparison covers SaveDialogToAsset alone, which leaves the
    // file's time as it was.
    const auto written = fs::last_write_time(mProject / "Talk.txt");
    SaveDialogToAsset(mID, kDialog);
    EXPECT_EQ(fs::last_write_time(mProject / "Talk.txt"), written);
}

TEST_F(DialogPathCommandsTest, TheLibraryGetsOneCommandPerNameIgnoringCase)
{
    EXPECT_FALSE(AutoAddDialogFlowActions(mID, kDialog)) << "no library referenced";
    // The flow refers to the library by the object's identifier, not by a handle to the component.
    mFlow->AddActionLibrary(mLibraryObject->GetIdentifier());
    mLibrary->AddAction("WAVE");
    ASSERT_TRUE(AutoAddDialogFlowActions(mID, kDialog));
    EXPECT_EQ(mLibrary->GetActionCount(), 1) << "Wave and wave are the library's WAVE";
    // The inner call adds block 4 and its result is the index that gets the name.
    SetDialogBlockActionName("Nod", mID, kDialog, AddDialogBlock(mID, kDialog));
    ASSERT_TRUE(AutoAddDialogFlowActions(mID, kDialog));
    // The second run finds Nod already there, so repeating the command adds nothing.
    ASSERT_TRUE(AutoAddDialogFlowActions(mID, kDialog));
    EXPECT_EQ(mLibrary->GetActionCount(), 2);
    EXPECT_STREQ(mLibrary->GetActionName(1), "Nod");
    // The flow keeps its reference, but the identifier no longer leads to an object in the scene.
    mRoot.Scene()->RemoveObject(mLibraryObject);
    EXPECT_FALSE(AutoAddDialogFlowActions(mID, kDialog)) << "the library is not in the scene";
}

TEST_F(DialogPathCommandsTest, PathPointsAreAddedAndAPathKeepsTwo)
{
    AddPathPoint(mID, kPath);
    AddPathPoint(mID, kPath);
    ASSERT_EQ(mPathComponent->GetPointCount(), 2);
    // Index 0 exists, yet with two points left the removal is refused.
    RemovePathPoint(mID, kPath, 0);
    EXPECT_EQ(mPathComponent->GetPointCount(), 2);
    AddPathPoint(mID, kPath);
    // With three points removal is allowed again, so it is the indexes 5 and -1 that are refused
    // here.
    RemovePathPoint(mID, kPath, 5);
    RemovePathPoint(mID, kPath, -1);
    EXPECT_EQ(mPathComponent->GetPointCount(), 3);
    RemovePathPoint(mID, kPath, 0);
    EXPECT_EQ(mPathComponent->GetPointCount(), 2);
    AddPathPoint(mID, kDialog);  // a dialog, not a path
    AddPathPoint(mID, 7);
    EXPECT_EQ(mPathComponent->GetPointCount(), 2);
}

} // namespace

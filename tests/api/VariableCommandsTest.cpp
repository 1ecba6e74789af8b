/*
 * Runs the editor's variable commands against the scene's, the project's and an object's
 * variables, then checks values, undo steps, logged events and listings. The fixture writes its
 * variables straight into the databases and keeps their ids, so a test starts with known data and
 * no undo steps. A command finds its target from an id and a source number; the object source also
 * depends on the current selection, so those tests select an object first. Undo is checked by
 * comparing state texts taken before and after, and a running game is checked to leave the
 * editor's data and steps alone.
 */
#include "api/VariableCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "DataCommandFixture.h"
#include "api/HostInterface.h"
#include "api/UndoCommands.h"
#include "editor/SelectionManager.h"

namespace {

using KS::VariableSource;

// Plain ints because the commands take the source as an int, which also lets tests pass numbers
// that name no database.
constexpr int kScene = int(VariableSource::kScene);
constexpr int kProject = int(VariableSource::kProject);
constexpr int kObject = int(VariableSource::kGameObject);

// The names, without an object's built-in "This/..." proxies.
std::vector<std::string> Names(VariableNames names)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < names.count; ++i) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (std::string(names.records[i].name).rfind("This/", 0) != 0) {
            texts.emplace_back(names.records[i].name);
        }
    }
    // The texts are copied by now, so the result doesn't depend on the list. Names takes the list
    // over: a caller must not release it again.
    ReleaseVariableNames(names);
    return texts;
}

// Scene: Score 5, Lives 3. Project: Gold 10. Hero: Health 100, speed 2; Sword: speed 7.
class VariableCommandsTest : public DataCommandFixture {
protected:
    void SetUp() override
    {
        // Must come first: the objects and databases used below belong to the base fixture.
        DataCommandFixture::SetUp();
        // Created on the database itself and not through CreateNewVariable, so the set-up adds no
        // undo step; tests rely on this when they expect Steps() to be 1.
        mScore = SceneVariables().Create("Score", 5.0);
        mLives = SceneVariables().Create("Lives", 3.0);
        mGold = Project().mVariables->Create("Gold", 10.0);
        mHealth = mHero->GetVariables()->Create("Health", 100.0);
        mHeroSpeed = mHero->GetVariables()->Create("speed", 2.0);
        mSwordSpeed = mSword->GetVariables()->Create("speed", 7.0);
    }
    // Needed before any command with kObject, which carries no object id and works on whatever is
    // selected.
    void SelectHero() const { mRoot.Root().Get<KS::SelectionManager>()->SetSelection(mHero); }

    uint64_t mScore = 0;
    uint64_t mLives = 0;
    uint64_t mGold = 0;
    uint64_t mHealth = 0;
    // Both objects have a variable called "speed", so a lookup by name has to settle which owner
    // wins.
    uint64_t mHeroSpeed = 0;
    uint64_t mSwordSpeed = 0;
};

TEST_F(VariableCommandsTest, EachChangeIsOneNamedStepThatUndoesAndRedoesByteForByte)
{
    // The lambdas below capture these arrays by reference, so they must live until the loop has
    // run.
    const uint64_t ids[] = {mScore, mLives};
    const char* names[] = {"Score", "Lives"};
    const uint64_t swapped[] = {mLives, mScore};
    // A folder is simply part of the name, so moving Score into "Tally" means handing the reorder
    // a new name for the same id.
    const char* moved[] = {"Lives", "Tally/Score"};
    const uint64_t alone[] = {mLives};
    const char* aloneNames[] = {"Lives"};
    // Each case gives the change, the expected step name and the expected events. Value changes
    // log no event. A reorder that leaves out one variable removes it, under the step name "Delete
    // variable", spelt differently from RemoveVariable's "Delete Variable".
    const StepCase cases[] = {
        {"a value", [&] { SetVariableValue(mScore, kScene, 8.5); }, "Change Value", {}},
        {"a project value", [&] { SetVariableValue(mGold, kProject, -1.0); }, "Change Value", {}},
        {"the selected object's value", [&] { SelectHero(), SetVariableValue(mHealth, kObject, 50.0); },
         "Change Value", {}},
        {"a new variable", [&] { CreateNewVariable("Keys", kScene); }, "Add Variable", {"Variable_create"}},
        {"a new variable in a folder", [&] { CreateNewVariable("Bag/Keys", kProject); }, "Add Variable",
         {"Variable_create"}},
        {"a name that exists", [&] { CreateNewVariable("Gold", kProject); }, "Add Variable", {"Variable_create"}},
        {"a rename", [&] { SetVariableName(mLives, kScene, "Hearts"); }, "Rename Variable",
         {"deferred Variable_set_name"}},
        {"a removal", [&] { RemoveVariable(mGold, kProject); }, "Delete Variable", {"Variable_remove"}},
        {"a removal before another", [&] { RemoveVariable(mScore, kScene); }, "Delete Variable",
         {"Variable_remove"}},
        {"an object's removal", [&] { SelectHero(), RemoveVariable(mHeroSpeed, kObject); }, "Delete Variable",
         {"Variable_remove"}},
        {"a reorder", [&] { ReorderVariableDatabase(kScene, ids, names, 2, swapped, names, 2); },
         "Change variables", {"Variable_reorder"}},
        {"a move into a folder", [&] { ReorderVariableDatabase(kScene, ids, names, 2, swapped, moved, 2); },
         "Change variables", {"Variable_reorder"}},
        {"a reorder leaving one out", [&] { ReorderVariableDatabase(kScene, ids, names, 2, alone, aloneNames, 1); },
         "Delete variable", {"Variable_reorder"}},
    };
    for (const StepCase& test : cases) {
        SCOPED_TRACE(test.what);
        ExpectOneStepRoundTrip(test.change, test.step, test.events);
        // Takes the case's change back so the next one starts from the set-up data. The reorders
        // name both Score and Lives, and would be refused if an earlier removal or rename were
        // still in place.
        mRoot.Undo().UndoLastCheckpoint();
        // An empty handle clears the selection, so a case that selected the hero can't influence
        // the next.
        mRoot.Root().Get<KS::SelectionManager>()->SetSelection(KS::Handle<KS::GameObject>());
    }
}

TEST_F(VariableCommandsTest, AddingANameThatExistsKeepsTheVariableAndUndoGivesItsValueBack)
{
    // Adding a taken name returns the existing id and resets the value, here from 10 to 0. The
    // undo must therefore restore 10 and not remove the variable.
    EXPECT_EQ(CreateNewVariable("Gold", kProject), mGold);
    EXPECT_EQ(GetVariableValue(mGold, kProject), 0.0);
    Undo();
    EXPECT_TRUE(Project().mVariables->Exists(mGold));
    EXPECT_EQ(GetVariableValue(mGold, kProject), 10.0);
    Redo();
    EXPECT_EQ(GetVariableValue(mGold, kProject), 0.0);
}

TEST_F(VariableCommandsTest, ValuesWithinTheToleranceRecordNothing)
{
    SetVariableValue(mScore, kScene, 1.0);
    const int32_t steps = Steps();
    // Differs from 1.0 by 0.000001, too little to record a step, while 1.1 below differs by about
    // 0.1 and does.
    SetVariableValue(mScore, kScene, 1.000001);
    EXPECT_EQ(GetVariableValue(mScore, kScene), 1.000001) << "stored all the same";
    EXPECT_EQ(Steps(), steps);
    SetVariableValue(mScore, kScene, 1.1);
    EXPECT_EQ(Steps(), steps + 1);
    Undo();
    // The step goes back to the value stored just before it, 1.000001, and not to the last
    // recorded 1.0, so the unrecorded write isn't lost.
    EXPECT_EQ(GetVariableValue(mScore, kScene), 1.000001);
}

TEST_F(VariableCommandsTest, ARenameChainIsOneStepBackToTheFirstName)
{
    SetVariableName(mLives, kScene, "B");
    SetVariableName(mLives, kScene, "C");
    SetVariableName(mLives, kScene, "Score");  // taken: refused, the step keeps "C"
    // Consecutive renames of one variable merge: the step keeps the first old name, "Lives", and
    // the latest accepted new one, "C".
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(mEvents->Take(), std::vector<std::string>{"deferred Variable_set_name"}) << "counted once";
    EXPECT_STREQ(SceneVariables().GetName(mLives), "C");
    Undo();
    EXPECT_STREQ(SceneVariables().GetName(mLives), "Lives");
    Redo();
    EXPECT_STREQ(SceneVariables().GetName(mLives), "C");
}

TEST_F(VariableCommandsTest, RenamingADuplicatesVariableIsAStepApartFromTheOriginals)
{
    DuplicateObject(mHero->GetUniqueID());
    ASSERT_GE(GetSelectedCount(), 1);
    const uint64_t copy = GetSelectedID(0);  // the copy of the hero, then its sword's
    // Ends the duplication's own step, so the two undos below take back only the renames.
    CloseUndoCheckpoint();
    const std::string before = State();
    SelectHero();
    SetVariableName(mHealth, kObject, "Vigour");
    const std::string renamedInHero = State();
    SetSelected(copy);
    // The copy's variables keep the original ids, so mHealth now means the copy's. Two renames in
    // a row of one id would merge if the id alone were compared; the owner has to count too.
    SetVariableName(mHealth, kObject, "Stamina");
    const std::string renamedInBoth = State();
    Undo();
    // After one undo the hero still has "Vigour" and the copy is back to "Health".
    EXPECT_EQ(EditorTestRoot::Difference(renamedInHero, State()), "") << "only the copy's rename undone";
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, State()), "");
    Redo();
    Redo();
    EXPECT_EQ(EditorTestRoot::Difference(renamedInBoth, State()), "");
}

TEST_F(VariableCommandsTest, ReordersThatDoNotNameThePresentVariablesChangeNothing)
{
    // A third variable is needed because leaving out just one is accepted as a removal; with three
    // present, two can be missing while one remains.
    const uint64_t a = SceneVariables().Create("A", 1.0);
    const uint64_t ids[] = {mScore, mLives, a};
    const char* names[] = {"Score", "Lives", "A"};
    // Holds the one id that stays when two are left out.
    const uint64_t two[] = {mScore};
    // Has the right count but names Score twice and Lives not at all, so comparing counts wouldn't
    // be enough to refuse it.
    const uint64_t twice[] = {mScore, mScore, a};
    const uint64_t stranger[] = {mScore, mLives, mGold};
    const uint64_t reordered[] = {a, mLives, mScore};
    const char* nullName[] = {"Score", nullptr, "A"};
    // The right ids in the wrong order: the present order is Score, Lives, A, and the old order
    // passed in must match it exactly.
    const uint64_t stale[] = {mLives, mScore, a};
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Each case spoils part of an otherwise valid call. With INT_MAX the arrays still hold three
    // entries, so the count has to be refused before anything is read by it.
    const Case cases[] = {
        {"two left out", [&] { ReorderVariableDatabase(kScene, ids, names, 3, two, names, 1); }},
        {"a duplicate standing in for one", [&] { ReorderVariableDatabase(kScene, ids, names, 3, twice, names, 3); }},
        {"another database's id", [&] { ReorderVariableDatabase(kScene, ids, names, 3, stranger, names, 3); }},
        {"a stale old order", [&] { ReorderVariableDatabase(kScene, stale, names, 3, reordered, names, 3); }},
        {"an old order missing one", [&] { ReorderVariableDatabase(kScene, ids, names, 2, reordered, names, 3); }},
        {"a null name", [&] { ReorderVariableDatabase(kScene, ids, names, 3, reordered, nullName, 3); }},
        {"null arrays", [&] { ReorderVariableDatabase(kScene, nullptr, nullptr, 3, nullptr, nullptr, 3); }},
        {"negative counts", [&] { ReorderVariableDatabase(kScene, ids, names, -1, reordered, names, -3); }},
        {"a huge count", [&] { ReorderVariableDatabase(kScene, ids, names, 3, reordered, names, INT_MAX); }},
        {"no database", [&] { ReorderVariableDatabase(4, ids, names, 3, reordered, names, 3); }},
    };
    // Take empties the log as it reads it, so events from before can't be mistaken for a case's
    // own.
    mEvents->Take();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ExpectNoChange(test.call);
        EXPECT_TRUE(mEvents->Take().empty()) << "a refused reorder logs nothing";
    }
}

TEST_F(VariableCommandsTest, HostileCallsChangeNothing)
{
    // The last entry relies on Lives not having the id right after Score's; otherwise the read
    // below would give 3, not 0.
    const uint64_t unknown[] = {0, ~uint64_t(0), mGold /* another database's */, mScore + 1};
    for (uint64_t id : unknown) {
        SCOPED_TRACE(id);
        ExpectNoChange([&] {
            SetVariableValue(id, kScene, 4.0);
            SetVariableName(id, kScene, "X");
            RemoveVariable(id, kScene);
        });
        // An unknown id reads as 0, which a real variable may hold too; VariableExists tells the
        // two apart.
        EXPECT_EQ(GetVariableValue(id, kScene), 0.0);
    }
    mEvents->Take();
    for (int source : {-1, 4, 6, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(source);
        ExpectNoChange([&] {
            EXPECT_EQ(CreateNewVariable("X", source), 0u);
            SetVariableValue(mScore, source, 4.0);
            SetVariableName(mScore, source, "X");
            RemoveVariable(mScore, source);
        });
        EXPECT_EQ(GetVariableValue(mScore, source), 0.0);
        // CreateNewVariable runs first in the lambda, so its event is at the front. Taking the log
        // here also empties it for the next source.
        EXPECT_EQ(mEvents->Take().front(), "Variable_create") << "logged before its arguments are tested";
    }
    ExpectNoChange([&] {
        EXPECT_EQ(CreateNewVariable(nullptr, kScene), 0u);
        EXPECT_EQ(CreateNewVariable("", kScene), 0u);
        SetVariableName(mScore, kScene, nullptr);
        SetVariableName(mScore, kScene, "");
    });
    // The selection names the object: none selected, or a stale one, is no database.
    ExpectNoChange([&] {
        SetVariableValue(mHealth, kObject, 1.0);
        EXPECT_EQ(CreateNewVariable("X", kObject), 0u);
    });
    // Hero's Health is 100, yet with nothing selected there is no object database to read it from.
    EXPECT_EQ(GetVariableValue(mHealth, kObject), 0.0);
}

TEST_F(VariableCommandsTest, AnObjectSeesItsAncestorsItselfAndTheSharedDatabasesInOrder)
{
    // The hero's variables come first under "Parents/", then the sword's own, the scene's and the
    // project's. A separator closes each group, but none stands between the ancestors' and the
    // object's own.
    const std::vector<std::string> expected = {"Parents/Health", "Parents/speed", "speed", "-GameObjectSeparator",
                                               "Score", "Lives", "-SceneSeparator", "Gold", "-ProjectSeparator"};
    std::vector<std::string> names = Names(GetVariableNames(mSword->GetUniqueID(), false, true));
    ASSERT_GE(names.size(), expected.size());
    // Only the start is compared, because the system variables follow these entries.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + long(expected.size())), expected);
    EXPECT_NE(names.back().front(), '-') << "no network variables: the system variables end the list";

    // Both flags are flipped here: the action separator must appear and the ancestors' names lose
    // their prefix.
    names = Names(GetVariableNames(mSword->GetUniqueID(), true, false));
    EXPECT_EQ(names[0], "Health") << "without the prefix";
    EXPECT_NE(std::find(names.begin(), names.end(), "-ActionSeparator"), names.end());
    for (uint64_t none : {uint64_t(0), ~uint64_t(0), uint64_t(12345)}) {
        names = Names(GetVariableNames(none, false, false));
        EXPECT_EQ(names.front(), "Score") << "no object: the scene's first";
    }

    // An entry with id 0 stands for an empty folder. The temporary vectors live until the whole
    // call has finished, so their data pointers stay valid for it.
    SceneVariables().Reorder(std::vector<uint64_t>{mScore, mLives, 0}.data(),
                             std::vector<const char*>{"Score", "Lives", "Empty"}.data(), 3);
    VariableNames folders = GetVariableNamesAndEmptyFolders(mHero->GetUniqueID(), false);
    std::vector<std::string> entries;
    for (int32_t i = 0; i < folders.count; ++i) {
        const VariableRecord& record = folders.records[i];
        const std::string name = record.name;
        if (name == "Health" || name == "Empty" || name == "Gold") {
            // Packs a record into text: name, whether it has an id, source tag, whether the hero
            // owns it. Health gives "Health 1 3 1"; the empty folder has no id and gives "Empty 0
            // 0 0".
            entries.push_back(name + " " + std::to_string(record.id != 0) + " " + std::to_string(record.sourceTag) +
                              " " + std::to_string(record.ownerIdentifier == mHero->GetIdentifier()));
        }
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"Health 1 3 1", "Empty 0 0 0", "Gold 1 1 0"}));
    ReleaseVariableNames(folders);
    // Releasing an empty list with a null pointer must be harmless.
    ReleaseVariableNames(VariableNames{nullptr, 0});
}

// An ancestor's variable is read where it lives, with nothing selected.
TEST_F(VariableCommandsTest, AnObjectsVariablesAreReadAndFoundByTheirOwner)
{
    // The owner is given by GetIdentifier, not by the GetUniqueID that the listings take.
    EXPECT_EQ(GetObjectVariableValue(mHealth, mHero->GetIdentifier()), 100.0);
    EXPECT_EQ(GetObjectVariableValue(mSwordSpeed, mSword->GetIdentifier()), 7.0);
    // The sword's listing shows Health, but reading it needs the hero's identifier, which a listed
    // record carries as ownerIdentifier.
    EXPECT_EQ(GetObjectVariableValue(mHealth, mSword->GetIdentifier()), 0.0) << "not the sword's";
    EXPECT_EQ(GetObjectVariableValue(mHealth, 0), 0.0);
    EXPECT_EQ(GetObjectVariableValue(mHealth, 987654321), 0.0);
    EXPECT_EQ(mRoot.Root().Get<KS::SelectionManager>()->GetSelectedCount(), 0);

    EXPECT_TRUE(VariableExists(mScore, kScene));
    EXPECT_FALSE(VariableExists(mScore, kProject));
    EXPECT_TRUE(VariableExists(mGold, kProject));
    EXPECT_FALSE(VariableExists(mHealth, kObject)) << "nothing selected: no object database";
    SelectHero();
    EXPECT_TRUE(VariableExists(mHealth, kObject));
    EXPECT_FALSE(VariableExists(mSwordSpeed, kObject));
    EXPECT_FALSE(VariableExists(mScore, 42));
}

// The databases keep their listing between calls; every change shows at once.
TEST_F(VariableCommandsTest, ListingsFollowEveryChange)
{
    auto scene = [] {
        const std::vector<std::string> names = Names(GetVariableNames(0, false, false));
        // Asking for object 0 puts the scene's variables first, so cutting at their separator
        // leaves just those.
        return std::vector<std::string>(names.begin(), std::find(names.begin(), names.end(), "-SceneSeparator"));
    };
    using Listed = std::vector<std::string>;
    EXPECT_EQ(scene(), (Listed{"Score", "Lives"}));
    SetVariableName(mLives, kScene, "Hearts");
    EXPECT_EQ(scene(), (Listed{"Score", "Hearts"}));
    const uint64_t keys = CreateNewVariable("Keys", kScene);
    EXPECT_EQ(scene(), (Listed{"Score", "Hearts", "Keys"}));
    RemoveVariable(mScore, kScene);
    EXPECT_EQ(scene(), (Listed{"Hearts", "Keys"}));
    // Must give the order as it stands after the removal, or the reorder would be refused.
    const uint64_t ids[] = {mLives, keys};
    const char* names[] = {"Hearts", "Keys"};
    const uint64_t reversed[] = {keys, mLives};
    const char* reversedNames[] = {"Bag/Keys", "Hearts"};
    ReorderVariableDatabase(kScene, ids, names, 2, reversed, reversedNames, 2);
    EXPECT_EQ(scene(), (Listed{"Bag/Keys", "Hearts"}));
    // The first undo takes back the reorder and the second the removal; Keys stays because its
    // creation is an older step.
    Undo();
    Undo();
    EXPECT_EQ(scene(), (Listed{"Score", "Hearts", "Keys"})) << "the removed variable back in its place";
    SceneVariables().RemoveAll();
    // The scene helper is no use here: without a separator to stop at, it would return the whole
    // list.
    EXPECT_EQ(Names(GetVariableNames(0, false, false)).front(), "Gold") << "no scene variables, no separator";
}

TEST_F(VariableCommandsTest, TheListRevisionMovesWithEveryListingChangeAndNotWithValues)
{
    uint64_t seen = GetVariableListRevision();
    // Tells whether the revision differs from the last one seen and remembers the new one, so each
    // call covers only what happened since the call before.
    auto moved = [&seen] {
        const uint64_t now = GetVariableListRevision();
        const bool changed = now != seen;
        seen = now;
        return changed;
    };
    SetVariableValue(mScore, kScene, 42.0);
    EXPECT_FALSE(moved()) << "a value";
    SetVariableName(mLives, kScene, "Hearts");
    EXPECT_TRUE(moved()) << "a rename";
    const uint64_t keys = CreateNewVariable("Keys", kScene);
    EXPECT_TRUE(moved()) << "a new variable";
    const uint64_t ids[] = {mScore, mLives, keys};
    const char* names[] = {"Score", "Hearts", "Keys"};
    const char* movedNames[] = {"Score", "Hearts", "Bag/Keys"};
    // The ids and their order stay the same; only a name changes, and that alone must move the
    // revision.
    ReorderVariableDatabase(kScene, ids, names, 3, ids, movedNames, 3);
    EXPECT_TRUE(moved()) << "a move into a folder";
    RemoveVariable(keys, kScene);
    EXPECT_TRUE(moved()) << "a removal";
    Undo();
    EXPECT_TRUE(moved()) << "an undo";
    Redo();
    EXPECT_TRUE(moved()) << "a redo";
}

TEST_F(VariableCommandsTest, NamesAndIdsAreFoundAsTheObjectSeesThem)
{
    // Lookup by id covers the object's own variables and the shared databases but not its
    // ancestors, though the listing shows those.
    EXPECT_STREQ(GetVariableName(mHeroSpeed, mSword->GetUniqueID()), nullptr) << "a parent's is not the object's own";
    EXPECT_STREQ(GetVariableName(mSwordSpeed, mSword->GetUniqueID()), "speed");
    EXPECT_STREQ(GetVariableName(mGold, 0), "Gold");
    EXPECT_STREQ(GetVariableName(12345, 0), nullptr);

    // Start values no lookup here would give, so it shows whether an output was written.
    uint64_t id = 99;
    int source = -7;
    // The hero has a "speed" as well, but the object's own comes before its parent's.
    GetVariableID("speed", mSword->GetUniqueID(), &id, &source);
    EXPECT_EQ(id, mSwordSpeed);
    EXPECT_EQ(source, kObject);
    GetVariableID("Gold", 0, &id, &source);
    EXPECT_EQ(id, mGold);
    EXPECT_EQ(source, kProject);
    source = -7;
    GetVariableID("Nothing", mSword->GetUniqueID(), &id, &source);
    EXPECT_EQ(id, 0u);
    // A failed lookup sets only the id, to 0, so a caller must check the id before using the
    // source.
    EXPECT_EQ(source, -7) << "the source stays as it was";
    // A null name and null outputs must be accepted; these two calls pass if they return at all.
    GetVariableID(nullptr, 0, &id, nullptr);
    GetVariableID("Gold", 0, nullptr, nullptr);
}

TEST_F(VariableCommandsTest, AGameChangesItsOwnVariablesAndTheEditorsStepsStay)
{
    SetVariableValue(mScore, kScene, 9.0);
    const std::string editor = State();
    {
        // While this object lives, the commands work on the game's data; leaving the block ends
        // the game and brings the editor's back.
        Game game(mRoot);
        const uint64_t score = game.Scene()->GetSceneVariables()->GetIdentifier("Score");
        // The game's variables carry the editor's ids, so the ids kept by the fixture work in
        // both.
        ASSERT_EQ(score, mScore);
        SetVariableValue(score, kScene, 42.0);
        const uint64_t made = CreateNewVariable("Made in play", kProject);
        EXPECT_NE(made, 0u);
        SetVariableName(mLives, kScene, "Hearts");
        const uint64_t ids[] = {mScore, mLives};
        const char* names[] = {"Score", "Hearts"};
        const uint64_t left[] = {mLives};
        // Leaves Score out, which removes it. The offset of one makes the names start at "Hearts",
        // matching the single id left.
        ReorderVariableDatabase(kScene, ids, names, 2, left, names + 1, 1);
        EXPECT_EQ(game.Scene()->GetSceneVariables()->Get(score), 0.0) << "the reorder is carried out";
        EXPECT_FALSE(game.Scene()->GetSceneVariables()->Exists(score));
        EXPECT_TRUE(game.Project().mVariables->Exists(made));
        // The one step is the editor's change to 9 from before the game started.
        EXPECT_EQ(Steps(), 1) << "a game keeps no undo";
    }
    EXPECT_EQ(EditorTestRoot::Difference(editor, State()), "");
    Undo();
    // Goes from 9 back to 5: the 42 set in the game never reached the editor's step.
    EXPECT_EQ(GetVariableValue(mScore, kScene), 5.0);
    Redo();
    EXPECT_EQ(GetVariableValue(mScore, kScene), 9.0);
}

} // namespace

/*
 * Checks how expression text typed by a designer is compiled and evaluated against the databases,
 * clocks and common functions that an object can see. The fixture builds an application root with
 * a selected scene; a test then creates variables and passes text through Value or Compile, which
 * refill the visible-name list, compile into one shared slot and return a value or an error
 * position. Failures are read back from the debug log through TakeErrors, which remembers how far
 * it has read. The last test needs no root and checks the function list by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actions/ActionMonitor.h"
#include "project/Project.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/DebugManager.h"
#include "core/Expression.h"
#include "actions/ExpressionUtils.h"
#include "core/ObjectTracker.h"
#include "core/TempFolder.h"
#include "core/TimeManager.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"
#include "network/NetworkSync.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "scene/SceneTestSupport.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::ExpressionUtils;
using KS::GameObject;
using KS::Handle;
using KS::VariableDatabase;

// A player root with every database an expression can see (an action
// monitor, network variables, a current scene, the project's), a time
// manager and a designer debug log in a folder of its own.
class ExpressionUtilsTest : public ::testing::Test {
protected:
    // The order matters: the debug log is opened inside the temporary folder, so the folder is
    // checked first, and MakeCurrentScene needs the SceneManager added just before it.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        mBuilder.Add<KS::TimeManager>();
        mBuilder.Add<KS::Project>();
        mBuilder.Add<KS::ActionMonitor>();
        mBuilder.Add<KS::NetworkSync>();
        mBuilder.Add<KS::SceneManager>();
        mBuilder.Add<KS::DebugManager>()->SetDebugFileName((mFolder / "debug").c_str());
        MakeCurrentScene();
    }

    // Runs while mBuilder and its root are still alive. Objects are unlinked from their parents
    // before their handles are dropped, the compiled expression goes before the databases and
    // clocks it may read, and selecting an empty handle undoes MakeCurrentScene.
    void TearDown() override
    {
        for (const Handle<GameObject>& object : mObjects) {
            object->BreakFromHierarchy();
        }
        mObjects.clear();
        mCompiled.reset();
        mRoot.Get<KS::SceneManager>()->SelectScene(Handle<KS::SceneAsset>());
    }

    template <typename T>
    Handle<T> Make() const
    {
        return mBuilder.Make<T>();
    }

    // An empty scene, built from its file bytes and selected as a host's load does.
    void MakeCurrentScene()
    {
        // A failed ASSERT leaves just this helper, not its caller, so SetUp calls it as its last
        // step.
        ASSERT_TRUE(SceneTest::SelectEmptyScene(Make<KS::SceneAsset>(), *mRoot.Get<KS::SceneManager>()).Valid());
    }

    // Without a valid parent the object stays at the top of its own chain. The handle is also
    // stored in mObjects, so an object made as a temporary argument lives until TearDown unlinks
    // it.
    Handle<GameObject> MakeObject(const Handle<GameObject>& parent = Handle<GameObject>())
    {
        Handle<GameObject> object = Make<GameObject>();
        if (parent.Valid()) {
            object->SetParent(parent, -1);
        }
        mObjects.push_back(object);
        return object;
    }

    VariableDatabase& Globals() const { return *mRoot.Get<KS::Project>()->mVariables; }
    VariableDatabase& SystemVariables() const { return *mRoot.Get<KS::Project>()->mSystemVariables; }
    // Dereferences the current scene without a check, so it may be called only while a scene is
    // selected, as SetUp arranges.
    VariableDatabase& SceneVariables() const
    {
        return *mRoot.Get<KS::SceneManager>()->GetCurrentScene()->GetSceneVariables();
    }

    // Compiles text against the names visible to object; the error position.
    int32_t Compile(const char* text, const Handle<GameObject>& object = Handle<GameObject>(),
                    const char* context = "Set Variable")
    {
        // The list is filled again for each compile, so variables created or removed since the
        // last call, and a different object, are taken into account.
        ExpressionUtils::SetupExpressionMap(mList, object, mPool);
        return ExpressionUtils::PreParseExpression(KS::StringObject::CreateFromCString(text, mPool), mCompiled,
                                                   mList, context);
    }

    // The value of text for object; NaN when it does not compile.
    double Value(const char* text, const Handle<GameObject>& object = Handle<GameObject>())
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. NaN equals nothing, so the caller's own comparison fails too and names the
        // expression.
        EXPECT_EQ(Compile(text, object), 0) << text;
        return mCompiled != nullptr ? mCompiled->Evaluate() : NAN;
    }

    // The designer log entries written since the last call, after their frame and tag prefix.
    std::vector<std::string> TakeErrors()
    {
        KS::DebugManager& debug = *mRoot.Get<KS::DebugManager>();
        std::vector<std::string> lines;
        // Starts at the first entry not yet returned. Two calls in a row therefore give the new
        // lines and then an empty list, and a test sees just the errors of its latest compile.
        for (int32_t n = mLinesSeen; n < debug.GetTotalLogCount(); ++n) {
            EXPECT_EQ(debug.GetLogTagAbsolute(n), KS::kDebugTagError);
            std::string line = debug.GetLogTextAbsolute(n);
            // The search is case sensitive, so the lower-case "error in" of the message itself
            // does not match. The 7 added below is the length of "Error: "; a line without that
            // tag is returned whole.
            const size_t start = line.find("Error: ");
            lines.push_back(start == std::string::npos ? line : line.substr(start + 7));
        }
        mLinesSeen = debug.GetTotalLogCount();
        return lines;
    }

    // Declared first and so destroyed last: the folder outlives the root whose debug log is
    // written into it.
    TempFolder mFolder;
    TestRootBuilder mBuilder{KS::AppRoot::kModePlayer};
    // mPool and mRoot are initialised from mBuilder, so they must stay declared after it.
    const int32_t mPool = mBuilder.Pool();
    KS::AppRoot& mRoot = mBuilder.Root();
    std::vector<Handle<GameObject>> mObjects;
    std::vector<KS::ExpressionVariable> mList;
    std::unique_ptr<KS::Expression> mCompiled;
    int32_t mLinesSeen = 0;
};

TEST_F(ExpressionUtilsTest, CommonFunctionsGiveTheirResults)
{
    // Worked values: approach(5, 4, 3) would step down to 2 but stops at the target 4; loop(-3, 0,
    // 10) adds the range of 10 to give 7; easeinout at 0.25 gives 0.25 * 0.25 * (3 - 2 * 0.25) =
    // 0.15625 of the way, so 1.5625 of 10.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"sign(0)", 1.0},
        {"sign(-0.5)", -1.0},
        {"max(2, 3) + min(2, 3) * 10", 23.0},
        {"clamp(5, 0, 3)", 3.0},
        {"clamp(-5, 0, 3)", 0.0},
        {"clamp(2, 0, 3)", 2.0},
        {"approach(10, 4, 3)", 7.0},
        {"approach(5, 4, 3)", 4.0},
        {"approach(1, 4, 2)", 3.0},
        {"approach(3, 4, 2)", 4.0},
        {"loop(12, 0, 10)", 2.0},
        {"loop(-3, 0, 10)", 7.0},
        {"loop(12, 10, 0)", 2.0},  // bounds in either order
        {"loop(5, 0, 10)", 5.0},
        {"lerp(2, 10, 0.25)", 4.0},
        {"easeinout(0, 10, 0.5)", 5.0},
        {"easeinout(0, 10, 0.25)", 1.5625},
        {"easein(3, 10, 0)", 3.0},
        {"distance(1, 1, 4, 5)", 5.0},
        {"distance2(1, 1, 4, 5)", 25.0},
        // Single precision is part of the result.
        {"lerp(0, 1, 0.1)", double(0.1f)},
        {"distance(0, 0, 1, 1)", double(std::sqrt(2.0f))},
        {"deg2rad", 0.01745329238474369},
        {"30 * deg2rad()", 30 * 0.01745329238474369},
        {"rad2deg()", 57.2957763671875},
        {"rad2deg * 2", 2 * 57.2957763671875},
        // The evaluator's own functions stay visible.
        {"sqrt(16) + sign(pi)", 5.0},
    };
    // The comparison is exact on purpose: lerp(0, 1, 0.1) must give 0.1f widened to double, which
    // differs from the double 0.1.
    for (const auto& entry : cases) {
        EXPECT_EQ(Value(entry.text), entry.expected) << entry.text;
    }
}

TEST_F(ExpressionUtilsTest, EasingFollowsTheQuarterTurn)
{
    // cos and sin of 45 degrees, in single precision.
    EXPECT_NEAR(Value("easein(0, 10, 0.5)"), 10 * (1 - 0.70710678), 1e-5);
    // Easing in follows 1 - cos and easing out follows sin over 90 degrees. Halfway from 0 to 10
    // that gives about 2.93 and 7.07. A tolerance is used because the results are single
    // precision.
    EXPECT_NEAR(Value("easeout(0, 10, 0.5)"), 10 * 0.70710678, 1e-5);
    EXPECT_NEAR(Value("easein(0, 10, 1)"), 10.0, 1e-5);
    EXPECT_NEAR(Value("easeout(3, 10, 1)"), 10.0, 1e-5);
}

TEST_F(ExpressionUtilsTest, RandomIsDrawnAtEveryEvaluation)
{
    std::srand(7);
    ASSERT_EQ(Compile("random"), 0);
    std::vector<double> draws;
    for (int i = 0; i < 50; ++i) {
        draws.push_back(mCompiled->Evaluate());
        EXPECT_GE(draws.back(), 0.0);
        EXPECT_LT(draws.back(), 1.0);
    }
    // If the call were folded into a constant at compile time, all 50 draws would equal the first
    // and the count would be 50.
    EXPECT_NE(std::count(draws.begin(), draws.end(), draws.front()), 50);
    // With its parentheses, and inside a call with constant arguments: still not folded.
    ASSERT_EQ(Compile("max(random(), -1)"), 0);
    const double first = mCompiled->Evaluate();
    bool changed = false;
    // A single draw could repeat the first by chance, so up to 50 are tried and the loop ends at
    // the first that differs.
    for (int i = 0; i < 50 && !changed; ++i) {
        changed = mCompiled->Evaluate() != first;
    }
    EXPECT_TRUE(changed);
}

TEST_F(ExpressionUtilsTest, FoldersSpacesAndCapitalsNameVariables)
{
    Globals().Create("Stats/Player Score", 4.0);
    Globals().Create("Hit_Points", 7.0);
    Globals().Create("x/y", 1.0);
    Globals().Create("x_y", 2.0);
    // Case is ignored and the space inside the name is accepted, so this reads the 4.0 stored
    // under "Stats/Player Score" and doubles it.
    EXPECT_EQ(Value("stats/player score * 2"), 8.0);
    EXPECT_EQ(Value("Stats / Player Score + PlayerScore"), 8.0);  // the canonical name alone as well
    EXPECT_EQ(Value("hit_points + 1"), 8.0);
    // A folder's "/" and a name's "_" stay apart.
    EXPECT_EQ(Value("x/y"), 1.0);
    EXPECT_EQ(Value("x_y"), 2.0);
}

TEST_F(ExpressionUtilsTest, ASlashDividesUnlessItLeadsIntoAFolder)
{
    // With no variable in a folder named a, the slash is a division: 6 / 2 is 3, and a further / 2
    // gives 1.5.
    Globals().Create("a", 6.0);
    Globals().Create("b", 2.0);
    EXPECT_EQ(Value("a/b"), 3.0);
    EXPECT_EQ(Value("a/b/2"), 1.5);
    EXPECT_EQ(Value("a/3"), 2.0);

    // From here the same text "a/b" names a variable worth 10 and no longer gives 3, so "a/b/2" is
    // 10 / 2.
    Globals().Create("a/b", 10.0);
    EXPECT_EQ(Value("a/b"), 10.0);
    EXPECT_EQ(Value("a/b/2"), 5.0);  // the longest prefix that names a variable wins
    // No variable is called "b/a", so the reversed text still divides 2 by 6.
    EXPECT_EQ(Value("b/a"), 2.0 / 6.0);
}

TEST_F(ExpressionUtilsTest, NearerDatabasesHideFartherOnes)
{
    Handle<GameObject> parent = MakeObject();
    Handle<GameObject> child = MakeObject(parent);
    // Ordered from nearest to farthest, which is the lookup order under test. The value i + 1
    // stored in each tells which database answered.
    VariableDatabase* databases[] = {
        child->GetVariables().Get(),
        parent->GetVariables().Get(),
        mRoot.Get<KS::ActionMonitor>()->GetVariables().Get(),
        mRoot.Get<KS::NetworkSync>()->GetVariables().Get(),
        &SceneVariables(),
        &Globals(),
        &SystemVariables(),
    };
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < std::size(databases); ++i) {
        ids.push_back(databases[i]->Create("Level", double(i + 1)));
    }
    for (size_t i = 0; i < std::size(databases); ++i) {
        EXPECT_EQ(Value("level", child), double(i + 1)) << "database " << i;
        // Removing the variable after its check uncovers the next database: the child answers 1,
        // then the parent 2, and so on to the system variables with 7.
        databases[i]->Remove(ids[i]);
    }
    // The common functions come last: a variable of the same name hides one.
    Globals().Create("Max", 9.0);
    // Written without arguments, "max" compiles here because the variable is found before the
    // two-argument function.
    EXPECT_EQ(Value("max"), 9.0);
}

TEST_F(ExpressionUtilsTest, AnObjectsExpressionsSeeOnlyItsOwnChain)
{
    Handle<GameObject> object = MakeObject();
    Handle<GameObject> stranger = MakeObject();
    object->GetVariables()->Create("Score", 1.0);
    SceneVariables().Create("Score", 2.0);
    EXPECT_EQ(Value("score", object), 1.0);
    EXPECT_EQ(Value("score", stranger), 2.0);
    EXPECT_EQ(Value("score"), 2.0);
}

TEST_F(ExpressionUtilsTest, TimeReadsTheClockOfTheObjectOrItsNearestAncestor)
{
    KS::TimeManager& time = *mRoot.Get<KS::TimeManager>();
    time.RegisterClock(70);
    time.RegisterClock(80);
    // Each source of time gets a value of its own (1, 70, 80, and 5 for the system variable), so
    // the result shows which one was read.
    time.GetClock(0).time = 1.0;
    time.GetClock(70).time = 70.0;
    time.GetClock(70).delta = 0.5;
    time.GetClock(80).time = 80.0;
    SystemVariables().UpdateValue(SystemVariables().GetIdentifier("time"), 5.0);

    Handle<GameObject> top = MakeObject();
    Handle<GameObject> middle = MakeObject(top);
    Handle<GameObject> bottom = MakeObject(middle);
    top->SetClockIdentifier(80);
    middle->SetClockIdentifier(70);
    // bottom has no clock set, so the search goes up and stops at middle's clock 70 before it
    // reaches top's clock 80.
    EXPECT_EQ(Value("time", bottom), 70.0);
    EXPECT_EQ(Value("deltatime", bottom), 0.5);
    EXPECT_EQ(Value("time", top), 80.0);

    // Bound to the clock itself: a later tick is read without compiling again.
    ASSERT_EQ(Compile("time * 2", bottom), 0);
    time.GetClock(70).time = 71.0;
    EXPECT_EQ(mCompiled->Evaluate(), 142.0);

    // No clock up the chain: the default clock; no object: the system variable.
    EXPECT_EQ(Value("time", MakeObject()), 1.0);
    EXPECT_EQ(Value("time"), 5.0);
}

TEST_F(ExpressionUtilsTest, FailuresTellTheDesignerWhy)
{
    // The reasons quote the text with its spaces removed and names in lower case. In the last row
    // the offending "*" is the third character of "1+*234567890", counted from 1, and the quoted
    // excerpt stops after eight characters.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "the expression is empty."},
        {" \t ", "the expression is empty."},
        {"max(1)", "'max' is not used correctly in \"max(1)\"; if it is a function, check the number of arguments."},
        {"Foo + 1", "'foo' is not a variable or function that is visible here."},
        {"foo/bar", "'foo' is not a variable or function that is visible here."},
        {"(1 + 2", "\"(1+2\" is incomplete or has unbalanced parentheses."},
        {"1 + 2 +", "\"1+2+\" is incomplete or has unbalanced parentheses."},
        {"1 + * 234567890", "unexpected \"*2345678\" at character 3 of \"1+*234567890\"."},
    };
    for (const auto& entry : cases) {
        // Zero means success, so even the empty text must report a position above 0. The context
        // argument reappears in the message, telling the designer which place holds the bad text.
        EXPECT_GT(Compile(entry.text, Handle<GameObject>(), "Dialog Block 3"), 0) << entry.text;
        EXPECT_EQ(mCompiled.get(), nullptr);
        const std::string expected = std::string("** Math expression error in Dialog Block 3: ") + entry.reason;
        // Comparing the whole vector also proves that one failure writes exactly one entry.
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{expected}) << entry.text;
    }
}

TEST_F(ExpressionUtilsTest, TheUnexpectedCharacterIsCountedInTheDesignersText)
{
    // The rewritten name (its "_" doubled) is longer than the text it came from; the position is the input's.
    Globals().Create("Gold_Coins", 1.0);
    // Without spaces, "gold_coins" takes characters 1 to 10, "+" is 11 and ")" is 12. Counting in
    // the rewritten name with its doubled "_" would give 13.
    EXPECT_GT(Compile("gold_coins + ) + 1"), 0);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"** Math expression error in Set Variable: unexpected \")+1\" "
                                                     "at character 12 of \"gold_coins+)+1\"."});
}

TEST_F(ExpressionUtilsTest, ErrorPositionsAreThoseOfTheRewrittenText)
{
    EXPECT_EQ(Compile("1 + 2"), 0);
    // The position is the end of "max". In the next check it is 4, the length of "(1+2" without
    // its spaces, and not 6, the length of the text as typed.
    EXPECT_EQ(Compile("max(1)"), 3);
    EXPECT_EQ(Compile("(1 + 2"), 4);
}

TEST_F(ExpressionUtilsTest, ALongTextIsCutToTheEntrysSize)
{
    // The name alone is 3007 characters, far beyond the room for the reason, so the cut falls
    // inside the name and the rest of the message is lost.
    const std::string text = "missing" + std::string(3000, 'x') + " + 1";
    EXPECT_GT(Compile(text.c_str()), 0);
    const std::vector<std::string> errors = TakeErrors();
    // ASSERT stops the test here, since errors[0] is read below. Searching with rfind from
    // position 0 then tests that the entry starts with the prefix.
    ASSERT_EQ(errors.size(), 1u);
    // The reason is cut to 511 bytes before it goes into the entry.
    const char* prefix = "** Math expression error in Set Variable: 'missingxxx";
    EXPECT_EQ(errors[0].rfind(prefix, 0), 0u);
    EXPECT_EQ(errors[0].size(), std::strlen("** Math expression error in Set Variable: ") + 511);
}

TEST_F(ExpressionUtilsTest, WithoutADebugLogNothingIsWrittenButThePositionIsGiven)
{
    // TakeErrors dereferences the debug manager, so it must not be called after this. The return
    // value, 3 at the end of "foo", is what remains to report the failure.
    mRoot.Release<KS::DebugManager>();
    EXPECT_EQ(Compile("foo"), 3);
    EXPECT_EQ(mCompiled.get(), nullptr);
}

TEST_F(ExpressionUtilsTest, TheSlotsOldExpressionIsReplacedAndTheTextKept)
{
    Globals().Create("Stats/Player Score", 4.0);
    Handle<KS::StringObject> text = KS::StringObject::CreateFromCString("Stats/Player Score * 2", mPool);
    ExpressionUtils::SetupExpressionMap(mList, Handle<GameObject>(), mPool);
    ASSERT_EQ(ExpressionUtils::PreParseExpression(text, mCompiled, mList, "Set Variable"), 0);
    // Names are rewritten before parsing, but the string object passed in must keep the designer's
    // spelling.
    EXPECT_STREQ(text->CString(), "Stats/Player Score * 2");
    const KS::Expression* first = mCompiled.get();
    // Checks that the slot is filled before it is used again. The raw pointer is not read after
    // the next compile, which replaces what the slot owns.
    ASSERT_NE(first, nullptr);

    text->Set("1 + 1");
    ASSERT_EQ(ExpressionUtils::PreParseExpression(text, mCompiled, mList, "Set Variable"), 0);
    ASSERT_NE(mCompiled.get(), nullptr);
    EXPECT_EQ(mCompiled->Evaluate(), 2.0);

    text->Set("1 +");
    EXPECT_GT(ExpressionUtils::PreParseExpression(text, mCompiled, mList, "Set Variable"), 0);
    // A failed compile empties the slot, so a caller cannot go on evaluating the previous "1 + 1".
    // A null text handle counts as a failure in the same way.
    EXPECT_EQ(mCompiled.get(), nullptr);
    EXPECT_GT(ExpressionUtils::PreParseExpression(Handle<KS::StringObject>(), mCompiled, mList, "Set Variable"), 0);
    EXPECT_EQ(mCompiled.get(), nullptr);
}

TEST(ExpressionUtils, CommonFunctionsComeInTableOrderAfterWhatIsThere)
{
    // One entry is present beforehand to show that the functions are appended, which is why the
    // loop below starts at 1.
    std::vector<KS::ExpressionVariable> list(1);
    ExpressionUtils::AddCommonFunctions(list);
    std::vector<std::string> names;
    for (size_t i = 1; i < list.size(); ++i) {
        names.emplace_back(list[i].name);
        // None of the common functions may be marked pure, random among them, whose calls must
        // stay live at each evaluation.
        EXPECT_EQ(list[i].kind & KS::ExpressionVariable::kPure, 0) << list[i].name;
    }
    const std::vector<std::string> expected = {"random",  "max",      "min",     "clamp",    "approach",
                                               "loop",    "lerp",     "easein",  "easeout",  "easeinout",
                                               "deg2rad", "rad2deg",  "sign",    "distance", "distance2"};
    EXPECT_EQ(names, expected);
    // Resetting clears the whole list, including the entry that was there before the functions
    // were added.
    ExpressionUtils::ResetExpressionMap(list);
    EXPECT_TRUE(list.empty());
}

} // namespace

/*
 * Checks strings that name a value elsewhere: "list:" forms that read a list cell and "text:"
 * forms that read the text database. Two plain tests look at the form of a string alone; the
 * fixture tests resolve strings against a root with one 3 by 3 list, Scores, and an object named
 * Hero. Resolving has three visible results, which the tests check side by side: the returned
 * text, the references collected on the way and the lines in the designer log. TakeLines consumes
 * log lines, so each call reports only what came after the one before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/AssetTestSupport.h"
#include "project/Project.h"
#include "core/DebugManager.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "data/AddressableString.h"
#include "data/ListDatabase.h"
#include "data/TextDatabaseTestSupport.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"
#include "scene/SceneManager.h"

namespace {

using KS::Handle;
using KS::ListDatabase;
using KS::ValueReference;
using Item = KS::ListDatabase::ListItem;

// The prefix alone decides, with its colon and in small letters. Nothing has to follow it, so
// "text:" counts here although the form check below calls it malformed.
TEST(AddressableString, OnlyTheExactPrefixesAreAddressable)
{
    EXPECT_TRUE(KS::IsAddressableString("list:a[1][1]"));
    EXPECT_TRUE(KS::IsAddressableString("text:"));
    EXPECT_FALSE(KS::IsAddressableString("List:a[1][1]"));
    EXPECT_FALSE(KS::IsAddressableString("tex"));
    EXPECT_FALSE(KS::IsAddressableString(nullptr));
}

// A well-formed list address has nine tokens: list, colon, name, then bracket, index, bracket
// twice. Blanks beside a name or index belong to that token, but a blank between "]" and "[" is a
// token of its own and makes ten. An empty index leaves only eight.
TEST(AddressableString, CheckingLooksAtTheFormOnly)
{
    const struct {
        const char* text;
        int32_t status;
    } cases[] = {
        {"list:Scores[2][3]", KS::kWellFormedAddress},
        {"list: Inventory/Weapons [ idx ][ Damage ]", KS::kWellFormedAddress},
        {"list:Nowhere[x][y]", KS::kWellFormedAddress},  // nothing is looked up
        {"list:Scores[2] [3]", KS::kMalformedAddress},   // ten tokens
        {"list:Scores[][3]", KS::kMalformedAddress},
        {"list:a:b[1][2]", KS::kMalformedAddress},
        {"list:a[1]]2[", KS::kMalformedAddress},  // nine tokens, delimiters in the wrong places
        {"list:Scores[2][3]x", KS::kMalformedAddress},
        {"list:", KS::kMalformedAddress},
        {"text:", KS::kMalformedAddress},
        {"text: Greeting ", KS::kWellFormedAddress},
        {"List:Scores[1][1]", KS::kNotAddressable},
        {"TEXT:Greeting", KS::kNotAddressable},
        {"plain", KS::kNotAddressable},
        {"", KS::kNotAddressable},
        {nullptr, KS::kNotAddressable},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(KS::CheckAddressableString(entry.text, 0), entry.status) << (entry.text ? entry.text : "null");
    }
}

// A player root with a project (its lists and variables), a designer debug log,
// the text databases of a project folder and a game object named «Hero».
class AddressableStringTest : public ::testing::Test {
protected:
    AddressableStringTest()
    {
        KS::AppRoot& root = mText.Root();
        // The project has to be on the root before Lists() and Variables() are used, since both
        // reach their database through it.
        root.Set<KS::SceneManager>(TextTest::Create<KS::SceneManager>(Pool()));
        root.Set<KS::Project>(TextTest::Create<KS::Project>(Pool()));
        mDebug = &mText.KeepDebugLog();
        mHero = TextTest::Create<KS::GameObject>(Pool());
        mHero->GetName()->Set("Hero");

        mScores = Lists().CreateList();
        Lists().SetListName(mScores, "Scores");
        const char* rows[][3] = {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}};
        // Push starts a row with its first cell and AppendColumn adds the other two. Rows and
        // columns count from 0 here, but from 1 in an address.
        for (int row = 0; row < 3; ++row) {
            Lists().Push(mScores, Item::Text(rows[row][0], Pool()));
            for (int column = 1; column < 3; ++column) {
                Lists().AppendColumn(mScores, Item::Text(rows[row][column], Pool()), row);
            }
        }
        // Replaces the text "f" in row 1, column 2 with a number, so the address list:Scores[2][3]
        // reads a number cell.
        Lists().Set(mScores, Item::Number(3), 1, 2);
        const char* names[] = {"Name", "Score", "Rank"};
        Lists().SetColumnNameList(mScores, names, 3);
    }
    // The destructor body runs before any member is destroyed, so the hero's handle is cleared
    // while mText and its root still exist.
    ~AddressableStringTest() override { mHero.Clear(); }

    int32_t Pool() const { return mText.Pool(); }
    ListDatabase& Lists() const { return *mText.Root().Get<KS::Project>()->mLists; }
    KS::VariableDatabase& Variables() const { return *mText.Root().Get<KS::Project>()->mVariables; }

    std::string Resolve(const char* text, std::vector<ValueReference>* references = nullptr) const
    {
        // The characters are copied into a std::string before the returned temporary goes away.
        return KS::ResolveAddressableString(text, mHero, Pool(), references)->CString();
    }

    // The designer log lines written since the last call, without the log's
    // own "[frame (time)] Error: " in front.
    std::vector<std::string> TakeLines()
    {
        std::vector<std::string> lines;
        // Starts at the first line not yet taken. The count is absolute, so mLinesSeen carries
        // over from one call to the next.
        for (int32_t n = mLinesSeen; n < mDebug->GetTotalLogCount(); ++n) {
            EXPECT_EQ(mDebug->GetLogTagAbsolute(n), KS::kDebugTagError);
            std::string line = mDebug->GetLogTextAbsolute(n);
            size_t start = line.find("Error: ");
            // 7 is the length of "Error: ". A line without it is kept whole, so a wrong format
            // shows up in the comparison.
            lines.push_back(start == std::string::npos ? line : line.substr(start + 7));
        }
        mLinesSeen = mDebug->GetTotalLogCount();
        return lines;
    }

    // Declared first, so it is built before the members that take its pool and destroyed after
    // them.
    TextTest::TextRoot mText{KS::AppRoot::kModePlayer};
    KS::DebugManager* mDebug = nullptr;
    Handle<KS::GameObject> mHero;
    uint64_t mScores = 0;
    int32_t mLinesSeen = 0;
};

TEST_F(AddressableStringTest, AListFormReadsOneCell)
{
    // An index may be a number, cut toward zero so that 2.9 reads row 2, or for columns a name:
    // "score" is the second column, so row 1 gives "b". List and column names match without regard
    // to case.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"list:Scores[1][2]", "b"},
        {"list:Scores[2][3]", "3.000000"},  // a number cell as "%f"
        {"list: Scores [ 2 ][ 3 ]", "3.000000"},
        {"list:scores[3][1]", "g"},
        {"list:Scores[2.9][1]", "d"},  // cut toward zero
        {"list:Scores[1][score]", "b"},  // a column name, without case
        {"list:Scores[1][ Rank ]", "c"},
        {"list:Scores[1]]2[", "b"},  // the delimiter tokens are not examined again
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Resolve(entry.text), entry.expected) << entry.text;
    }
    EXPECT_TRUE(TakeLines().empty());

    uint64_t weapons = Lists().CreateList();
    Lists().SetListName(weapons, "Inventory/Weapons");
    Lists().Push(weapons, Item::Text("Sword", Pool()));
    // The last part of the path is enough to find the list stored as "Inventory/Weapons".
    EXPECT_EQ(Resolve("list:Weapons[1][1]"), "Sword");
    // Text without an exact prefix comes back unchanged and is no error.
    EXPECT_EQ(Resolve("plain text"), "plain text");
    EXPECT_EQ(Resolve("List:Scores[1][1]"), "List:Scores[1][1]");
}

TEST_F(AddressableStringTest, EachFailureWritesItsMessageAndKeepsTheText)
{
    // Indices are brought into the int32_t range before the range check: 1e30 becomes 2147483647
    // and nan becomes 0, and both are then reported as rows out of range. When neither index can
    // be read, both messages are written, the row's first.
    const struct {
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"list:Scores[2] [3]", {"malformed; expected list: name[row][column]."}},
        {"list:Nothing[1][1]", {"no list named 'Nothing' is visible here."}},
        {"list:Scores[ nope ][1]", {"row index 'nope' is neither a number nor a variable that is visible here."}},
        {"list:Scores[1][nope]",
         {"column index 'nope' is not a number, a column name, or a variable that is visible here."}},
        {"list:Scores[x][y]",
         {"row index 'x' is neither a number nor a variable that is visible here.",
          "column index 'y' is not a number, a column name, or a variable that is visible here."}},
        {"list:Scores[9][1]", {"row 9 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[0][1]", {"row 0 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[-1][1]", {"row -1 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[1e30][1]",
         {"row 2147483647 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[nan][1]", {"row 0 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[2][4]", {"column 4 is out of range; row 2 has 3 column(s), numbered from 1."}},
        {"list:Scores[2][0]", {"column 0 is out of range; row 2 has 3 column(s), numbered from 1."}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        std::vector<ValueReference> references;
        EXPECT_EQ(Resolve(entry.text, &references), entry.text);
        // A failure leaves a single constant among the references, even for the case that logs two
        // messages.
        ASSERT_EQ(references.size(), 1u);
        EXPECT_TRUE(references[0].IsConstant());
        std::vector<std::string> expected;
        for (const std::string& message : entry.messages) {
            expected.push_back("** Reference \"" + std::string(entry.text) + "\" in object 'Hero': " + message);
        }
        EXPECT_EQ(TakeLines(), expected);
    }
}

TEST_F(AddressableStringTest, VariablesGiveRowsAndColumnsAndAreReported)
{
    // i gives row 2. "column" finds "Settings/Column" by its last part without regard to case, and
    // 1.9 is cut to column 1, so the cell is "d". The references come in the order row, column.
    uint64_t i = Variables().Create("i", 2.0);
    uint64_t j = Variables().Create("Settings/Column", 1.9);
    std::vector<ValueReference> references;
    EXPECT_EQ(Resolve("list:Scores[i][column]", &references), "d");
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].GetVariableIdentifier(), i);
    EXPECT_EQ(references[1].GetVariableIdentifier(), j);

    // The failure's constant comes after the references found before it.
    references.clear();
    // The row variable is found before column 99 fails, so it stays in the list and the constant
    // follows it.
    EXPECT_EQ(Resolve("list:Scores[i][99]", &references), "list:Scores[i][99]");
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].GetVariableIdentifier(), i);
    EXPECT_TRUE(references[1].IsConstant());
    EXPECT_EQ(TakeLines().size(), 1u);

    // A cell bound to a variable is a reference the text depends on.
    Item bound;
    // Row 0, column 0 is the cell that [1][1] addresses. Literal indices add no reference, so the
    // only one reported is the variable the cell is linked to.
    bound.value.LinkToVariable(i, Handle<KS::GameObjectReference>());
    Lists().Set(mScores, bound, 0, 0);
    references.clear();
    Resolve("list:Scores[1][1]", &references);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].GetVariableIdentifier(), i);
}

// Without an object there is no name to put in the message, so the failing text still comes back
// unchanged but the log stays empty. This holds for resolving as well as for a direct report.
TEST_F(AddressableStringTest, NothingIsWrittenForANullObject)
{
    for (const char* text : {"list:Scores[2] [3]", "list:Nothing[1][1]", "list:Scores[x][y]", "list:Scores[9][1]"}) {
        EXPECT_EQ(KS::ResolveAddressableString(text, Handle<KS::GameObject>(), Pool(), nullptr)->CString(),
                  std::string(text));
    }
    EXPECT_TRUE(TakeLines().empty());
    KS::ReportReferenceFailure(Handle<KS::GameObject>(), Pool(), "list:x", "%s", "message");
    EXPECT_TRUE(TakeLines().empty());

    // A long message is cut to fit, never overrun.
    KS::ReportReferenceFailure(mHero, Pool(), "list:x", "%s", std::string(2000, 'm').c_str());
    std::vector<std::string> lines = TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    // Of the 2000 characters 511 remain. The limit applies to the message alone; the text in front
    // of it is not counted.
    EXPECT_EQ(lines[0].size(), std::string("** Reference \"list:x\" in object 'Hero': ").size() + 511);
}

TEST_F(AddressableStringTest, ATextFormReadsTheCurrentTextDatabase)
{
    // The file is written after the root was built and before the first lookup, which has to find
    // it.
    ASSERT_TRUE(AssetTest::WriteFile(mText.PathOf("Text Database.txt"), "Greeting=Hello there\n"));
    // Blanks around the key are ignored. An unknown key gives an empty string, not the address
    // itself, and logs nothing, unlike a failing list address.
    EXPECT_EQ(Resolve("text: Greeting "), "Hello there");
    EXPECT_EQ(Resolve("text:Unknown"), "");
    EXPECT_EQ(Resolve("TEXT:Greeting"), "TEXT:Greeting");
    EXPECT_TRUE(TakeLines().empty());
    // A new pool holds no root and so no text database; the lookup answers with an empty string
    // even though the hero lives in a pool that has one.
    int32_t bare = KS::ObjectTracker::GetInstance()->CreatePool();
    EXPECT_STREQ(KS::ResolveAddressableString("text:Greeting", mHero, bare, nullptr)->CString(), "");
}

} // namespace

/*
 * Feeds script text to the parser and compares the blocks, labels, choices, links, assignments and
 * problems that come out. The parsed script owns everything: a block is handed back to it to get
 * its options, links or assignments, and a name or text is a piece that View, TextView or CString
 * turns into characters. The first tests take ordinary scripts and single lines apart, the later
 * ones cover very large input, the size bound and the line numbers of problems.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/DialogScript.h"
#include "actions/DialogScriptParser.h"

namespace {

using KS::DialogScript;
using KS::DialogScriptParser;

TEST(DialogScriptParserTest, TheConversationOfThreeBlocks)
{
    // [wave] opens a block of its own, so the text, the assignment and the choices after it go to
    // that block and not to Start.
    const DialogScript script = DialogScriptParser::Parse(
        ":: Start\nHello there.\n[wave]\nHow are you?\n[mood = mood + 1]\n[[Fine|fine]]\n[[Bad|bad]]\n"
        ":: fine\nGlad to hear it.\n[score > 3 -> bonus]\n[-> end]\n");
    // An ASSERT, because the blocks are indexed below and a wrong count has to end the test first.
    ASSERT_EQ(script.blocks.size(), 3u);
    EXPECT_EQ(script.FindLabel("Start"), 0);
    // A label gives the index of its block; the unlabelled wave block counts too, which makes fine
    // number 2.
    EXPECT_EQ(script.FindLabel("fine"), 2);
    EXPECT_EQ(script.FindLabel("Fine"), -1) << "labels are case-sensitive";
    EXPECT_EQ(script.labels.size(), 2u);

    const DialogScript::Block& start = script.blocks[0];
    EXPECT_TRUE(start.hasLabel);
    EXPECT_FALSE(start.hasActionName);
    EXPECT_EQ(script.TextView(start), "Hello there.");
    // The next block was opened by a command and not by a header, so the dialog runs on from this
    // one into wave.
    EXPECT_FALSE(start.stopAtEnd);

    const DialogScript::Block& wave = script.blocks[1];
    EXPECT_FALSE(wave.hasLabel);
    ASSERT_TRUE(wave.hasActionName);
    EXPECT_EQ(script.View(wave.actionName), "wave");
    EXPECT_EQ(script.TextView(wave), "How are you?");
    const auto assignments = script.AssignmentsOf(wave);
    ASSERT_EQ(assignments.size(), 1u);
    EXPECT_EQ(script.View(assignments[0].variable), "mood");
    EXPECT_EQ(script.View(assignments[0].value), "mood + 1");
    const auto options = script.OptionsOf(wave);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(script.View(options[0].target), "fine");
    EXPECT_EQ(script.View(options[0].text), "Fine");
    // No block is labelled bad, yet the choice is kept with its target as written.
    EXPECT_EQ(script.View(options[1].target), "bad");
    EXPECT_EQ(script.View(options[1].text), "Bad");
    EXPECT_TRUE(wave.stopAtEnd);

    const DialogScript::Block& fine = script.blocks[2];
    EXPECT_EQ(script.View(fine.label), "fine");
    EXPECT_EQ(script.TextView(fine), "Glad to hear it.");
    EXPECT_FALSE(fine.stopAtEnd);
    const auto links = script.LinksOf(fine);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(script.View(links[0].target), "bonus");
    EXPECT_TRUE(links[0].condition.conditional);
    // The sides of a condition keep their spaces, while the name and value of the assignment above
    // come out trimmed.
    EXPECT_EQ(script.View(links[0].condition.left), "score ");
    EXPECT_EQ(links[0].condition.test, DialogScript::kGreater);
    EXPECT_EQ(script.View(links[0].condition.right), " 3 ");
    EXPECT_EQ(script.View(links[1].target), "end");
    EXPECT_FALSE(links[1].condition.conditional);

    // Every expression has a slot of its own.
    std::vector<int32_t> slots = {assignments[0].valueSlot, links[0].condition.leftSlot,
                                  links[0].condition.rightSlot};
    // One slot for the assignment's value and two for the sides of the conditional link. The link
    // without a condition takes none, so 1 + 2 = 3.
    EXPECT_EQ(script.expressionSlots, 3);
    for (int32_t slot : slots) {
        EXPECT_GE(slot, 0);
        EXPECT_LT(slot, 3);
    }
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_NE(slots[1], slots[2]);
}

// Every text and name is a piece of one buffer ended by a NUL of its own: no
// piece's end may cut into another, and a text with words on both sides of a
// directive is joined whole.
TEST(DialogScriptParserTest, EveryPieceReadsWholeAsACString)
{
    // The script crowds its pieces: no spaces around the signs and arrows, a header with its label
    // right after the colons, and no line break at the end. That leaves hardly a spare byte
    // between neighbours where a terminator could go.
    const DialogScript script = DialogScriptParser::Parse(
        ":: Hub [tag] {x}\nHello\n[mood=mood+1]\nthere\n[[Go on|Hub]]\n[[Stay]]\n[x!=2->Hub]\n[->end]\n"
        "[wave]\nlast words\n::Tail\nBye.");
    ASSERT_EQ(script.blocks.size(), 3u);
    const DialogScript::Block& hub = script.blocks[0];
    const DialogScript::Block& wave = script.blocks[1];
    ASSERT_EQ(script.AssignmentsOf(hub).size(), 1u);
    ASSERT_EQ(script.OptionsOf(hub).size(), 2u);
    ASSERT_EQ(script.LinksOf(hub).size(), 2u);
    const DialogScript::VariableAssignment& assignment = script.AssignmentsOf(hub)[0];
    const DialogScript::AutoLink& link = script.LinksOf(hub)[0];
    // "Hello" and "there" are joined by two line breaks, because the assignment between them
    // disappears but the break after it stays. [[Stay]] has a single part, which serves as both
    // text and target, and the label Hub ends before its tags.
    const struct {
        DialogScript::Text piece;
        const char* expected;
    } pieces[] = {
        {hub.label, "Hub"},
        {hub.text, "Hello\n\nthere"},
        {assignment.variable, "mood"},
        {assignment.value, "mood+1"},
        {script.OptionsOf(hub)[0].text, "Go on"},
        {script.OptionsOf(hub)[0].target, "Hub"},
        {script.OptionsOf(hub)[1].text, "Stay"},
        {script.OptionsOf(hub)[1].target, "Stay"},
        {link.condition.left, "x"},
        {link.condition.right, "2"},
        {link.target, "Hub"},
        {script.LinksOf(hub)[1].target, "end"},
        {wave.actionName, "wave"},
        {wave.text, "last words"},
        {script.blocks[2].label, "Tail"},
        {script.blocks[2].text, "Bye."},
    };
    for (const auto& c : pieces) {
        SCOPED_TRACE(c.expected);
        // View goes by the stored length and CString by the terminator, so a piece can pass one
        // check and fail the other: without a NUL of its own, "mood" would read on into the bytes
        // after it.
        EXPECT_EQ(script.View(c.piece), c.expected);
        EXPECT_STREQ(script.CString(c.piece), c.expected);
    }
    EXPECT_EQ(link.condition.test, DialogScript::kNotEqual);
    EXPECT_STREQ(script.CString(DialogScript::Text()), "") << "an empty piece is an empty string";
}

// A script far longer than the stretches its bytes are copied in, with a
// few choices longer than a stretch: every piece still reads whole.
TEST(DialogScriptParserTest, PiecesOfALongScriptReadWholeAsCStrings)
{
    // Six of the 3000 choices, 7, 507, 1007 and so on to 2507, get 40000 extra bytes, so the text
    // of choice 7 is 40006 bytes long.
    const auto choiceOf = [](int i) {
        return "pick " + std::to_string(i) + (i % 500 == 7 ? std::string(40000, 'p') : std::string());
    };
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        // The pieces carry the number of their block, so one that is cut short or taken from a
        // neighbour shows up as a mismatch. The left side of the condition, "x ", is the one piece
        // that is the same in each block.
        text += ":: L" + n + "\nline " + n + "\n[v" + n + " = " + n + "]\nmore " + n + "\n[[" + choiceOf(i) + "|L" + n +
                "]]\n[x > " + n + " -> L" + n + "]";
        // Both kinds of line end are mixed in one script, and neither may leave a carriage return
        // in a piece.
        text += i % 2 == 0 ? "\n" : "\r\n";
    }
    const DialogScript script = DialogScriptParser::Parse(text);
    ASSERT_EQ(script.blocks.size(), 3000u);
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        const DialogScript::Block& block = script.blocks[size_t(i)];
        ASSERT_EQ(script.AssignmentsOf(block).size(), 1u);
        ASSERT_EQ(script.OptionsOf(block).size(), 1u);
        ASSERT_EQ(script.LinksOf(block).size(), 1u);
        const DialogScript::AutoLink& link = script.LinksOf(block)[0];
        const std::pair<DialogScript::Text, std::string> pieces[] = {
            {block.label, "L" + n},
            {block.text, "line " + n + "\n\nmore " + n},
            {script.AssignmentsOf(block)[0].variable, "v" + n},
            {script.AssignmentsOf(block)[0].value, n},
            {script.OptionsOf(block)[0].text, choiceOf(i)},
            {script.OptionsOf(block)[0].target, "L" + n},
            {link.condition.left, "x "},
            {link.condition.right, " " + n + " "},
            {link.target, "L" + n},
        };
        for (const auto& [piece, expected] : pieces) {
            EXPECT_STREQ(script.CString(piece), expected.c_str());
        }
        // Block i is headed L followed by i, so the index found must equal the number in the
        // label.
        EXPECT_EQ(script.FindLabel("L" + n), i);
    }
}

// One line inside a labelled block, read as the block sees it.
struct LineCase {
    const char* line;
    const char* text;     // the block's text
    int options;          // choices added
    // Compared only when options is above 0.
    const char* choice;   // the first choice's text, target after '|'
    int links;
    // The numbers are those of the script's tests, such as 3 for <, 4 for >= and 5 for <=. Not
    // looked at when links is 0.
    int test;             // of the first link; -1: unconditional
    // Both sides are expected with their spaces, and are compared only when test is not -1.
    const char* left;
    const char* right;
    int assignments;
};

TEST(DialogScriptParserTest, EachDirectiveAndTheLinesThatOnlyLookLikeOne)
{
    // A choice takes at most one bar, with something on both sides of it, and the rest of its line
    // is dropped, even a second choice. An assignment has exactly one =, so "x == 2" without an
    // arrow stays text. With an arrow, == is a test for equality, and so are =, => and a lone !.
    // [ready -> go] holds no comparison and is therefore unconditional, and an arrow with nothing
    // after it leaves the line as text.
    const LineCase cases[] = {
        {"  [[Go|north]]", "", 1, "Go|north", 0, 0, "", "", 0},
        {"\t[[Go|north]]", "", 1, "Go|north", 0, 0, "", "", 0},
        {"Say [[Go|north]]", "Say [[Go|north]]", 0, "", 0, 0, "", "", 0},
        {"[[a|b|c]]", "[[a|b|c]]", 0, "", 0, 0, "", "", 0},
        {"[[a|]]", "[[a|]]", 0, "", 0, 0, "", "", 0},
        {"[[|b]]", "[[|b]]", 0, "", 0, 0, "", "", 0},
        {"[[Go]]", "", 1, "Go|Go", 0, 0, "", "", 0},
        {"[[ Go on | far away ]] ignored", "", 1, "Go on|far away", 0, 0, "", "", 0},
        {"[[Go|north]] [[Stay|here]]", "", 1, "Go|north", 0, 0, "", "", 0},
        {"[x = 1 = 2]", "[x = 1 = 2]", 0, "", 0, 0, "", "", 0},
        {"[x == 2]", "[x == 2]", 0, "", 0, 0, "", "", 0},
        {"[x = 2]", "", 0, "", 0, 0, "", "", 1},
        {"[x == 2 -> ok]", "", 0, "", 1, 0, "x ", " 2 ", 0},
        {"[x = 2 -> ok]", "", 0, "", 1, 0, "x ", " 2 ", 0},
        {"[x => 2 -> ok]", "", 0, "", 1, 0, "x ", " 2 ", 0},
        {"[x != 2 -> ok]", "", 0, "", 1, 1, "x ", " 2 ", 0},
        {"[x \xE2\x89\xA0 2 -> ok]", "", 0, "", 1, 1, "x ", " 2 ", 0},
        {"[x ! 2 -> ok]", "", 0, "", 1, 0, "x ", " 2 ", 0},
        {"[x < 2 -> ok]", "", 0, "", 1, 3, "x ", " 2 ", 0},
        {"[x <= 2 -> ok]", "", 0, "", 1, 5, "x ", " 2 ", 0},
        {"[x >= 2 -> ok]", "", 0, "", 1, 4, "x ", " 2 ", 0},
        {"[ready -> go]", "", 0, "", 1, -1, "", "", 0},
        {"[-> go]", "", 0, "", 1, -1, "", "", 0},
        {"[x < -> go]", "", 0, "", 1, 3, "x ", " ", 0},
        {"[x > 1 -> ]", "[x > 1 -> ]", 0, "", 0, 0, "", "", 0},
        {"Hello [friend]", "Hello [friend]", 0, "", 0, 0, "", "", 0},
        {"[]", "[]", 0, "", 0, 0, "", "", 0},
        {"] [x = 1]", "] [x = 1]", 0, "", 0, 0, "", "", 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The line goes under a header because text alone would yield no block to look at. Exactly
        // one block afterwards also shows that the line did not open a command block.
        const DialogScript script = DialogScriptParser::Parse(std::string(":: A\n") + c.line + "\n");
        ASSERT_EQ(script.blocks.size(), 1u);
        const DialogScript::Block& block = script.blocks[0];
        EXPECT_EQ(script.TextView(block), c.text);
        const auto options = script.OptionsOf(block);
        ASSERT_EQ(int(options.size()), c.options);
        if (c.options > 0) {
            EXPECT_EQ(std::string(script.View(options[0].text)) + "|" + std::string(script.View(options[0].target)), c.choice);
        }
        const auto links = script.LinksOf(block);
        ASSERT_EQ(int(links.size()), c.links);
        if (c.links > 0) {
            const DialogScript::Condition& condition = links[0].condition;
            EXPECT_EQ(condition.conditional, c.test >= 0);
            if (c.test >= 0) {
                EXPECT_EQ(condition.test, c.test);
                EXPECT_EQ(script.View(condition.left), c.left);
                EXPECT_EQ(script.View(condition.right), c.right);
            }
        }
        EXPECT_EQ(int(script.AssignmentsOf(block).size()), c.assignments);
    }
}

// Lines that open blocks, and how the blocks come out.
TEST(DialogScriptParserTest, HeadersAndCommandsOpenBlocks)
{
    // Blocks are flattened to one string each, so the outcome of a whole script is compared in a
    // single check.
    struct Case {
        const char* script;
        std::vector<std::string> blocks;  // "label|action|text|stop", "-" for none
    };
    // Text ahead of the first header gets a block of its own that stops, even if it is only a line
    // break, but words before the colons on the header's own line get none. A block stops when a
    // header follows it or when it has choices: A stops before [next] because of its choice, but
    // goes on into [wave]. Without a header or command nothing comes out, not even for an
    // assignment.
    const Case cases[] = {
        {"Just words.\nNo headers.\n", {}},
        {"", {}},
        {"Before\n:: A\nAfter", {"-|-|Before|stop", "A|-|After|go"}},
        {"Time 10::30\nx", {"30|-|x|go"}},
        {":: Hub [tag] {x}\nx", {"Hub|-|x|go"}},
        {"::\nx", {"|-|x|go"}},
        {"\n:: A\nx", {"-|-||stop", "A|-|x|go"}},
        {":: A\n[[a]\nx", {"A|-||go", "-|[|x|go"}},
        {":: A\n[wave] Hello\nx", {"A|-||go", "-|wave|x|go"}},
        {":: A\n[[Go|b]]\n[next]\n", {"A|-||stop", "-|next||go"}},
        {":: A\none\n:: A\ntwo", {"A|-|one|stop", "A|-|two|go"}},
        {"words\n[x = 1]\n", {}},
        {":: A\r\nline\r\n", {"A|-|line|go"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const DialogScript script = DialogScriptParser::Parse(c.script);
        std::vector<std::string> got;
        for (const DialogScript::Block& block : script.blocks) {
            // A bare "::" makes a block with an empty label, which differs from a block without
            // one: the first prints as nothing, the second as "-".
            const std::string_view label = block.hasLabel ? script.View(block.label) : "-";
            const std::string_view action = block.hasActionName ? script.View(block.actionName) : "-";
            got.push_back(std::string(label) + "|" + std::string(action) + "|" + std::string(script.TextView(block)) + "|" +
                          (block.stopAtEnd ? "stop" : "go"));
        }
        EXPECT_EQ(got, c.blocks);
    }
}

TEST(DialogScriptParserTest, ALaterLabelWinsAndLinksAloneMakeNoBlock)
{
    // Both blocks stay in the list; only the label's entry moves, from block 0 to block 1.
    const DialogScript twice = DialogScriptParser::Parse(":: A\none\n:: A\ntwo\n");
    ASSERT_EQ(twice.blocks.size(), 2u);
    EXPECT_EQ(twice.FindLabel("A"), 1);

    // A link's line break is text, so the links before the first header make a block of their own.
    const DialogScript links = DialogScriptParser::Parse("[-> A]\n[x > 1 -> A]\n:: A\n");
    ASSERT_EQ(links.blocks.size(), 2u);
    EXPECT_EQ(links.LinksOf(links.blocks[0]).size(), 2u);
    EXPECT_EQ(links.TextView(links.blocks[0]), "");
    EXPECT_TRUE(links.blocks[0].stopAtEnd);
    // Two slots for the sides of "x > 1" and none for the unconditional link.
    EXPECT_EQ(links.expressionSlots, 2);
    // A link on the last line, with nothing to close it but the end, goes with its unlabelled block.
    EXPECT_TRUE(DialogScriptParser::Parse("[-> A]").blocks.empty());
}

TEST(DialogScriptParserTest, TestTextsAreTheComparisonSigns)
{
    // Indexed by test number: 3 is "<", the same number that the line [x < 2 -> ok] yields.
    const char* const expected[] = {"=", "\xE2\x89\xA0", ">", "<", ">=", "<="};
    for (int32_t test = 0; test < 6; ++test) {
        ASSERT_NE(DialogScript::TestText(test), nullptr);
        EXPECT_STREQ(DialogScript::TestText(test), expected[test]);
    }
    // The nearest numbers on either side of the six tests; null says that the number is no test.
    EXPECT_EQ(DialogScript::TestText(-1), nullptr);
    EXPECT_EQ(DialogScript::TestText(6), nullptr);
}

// Hostile scripts: one line of many megabytes, a line of brackets, thousands
// of labels. The parse stays linear, so these finish at once.
TEST(DialogScriptParserTest, HugeLinesAndManyLabelsParse)
{
    // 4 << 20 is 4194304 bytes on one line, which must come out as the text of a single block.
    const std::string longLine = ":: A\n" + std::string(4 << 20, 'x') + "\n";
    const DialogScript huge = DialogScriptParser::Parse(longLine);
    EXPECT_EQ(huge.blocks[0].text.length, uint32_t(4 << 20));
    EXPECT_EQ(std::string(huge.TextOf(huge.blocks[0])).size(), size_t(4 << 20));

    // Splits stop as soon as the count tells a directive from text.
    const std::string bars = ":: A\n[[" + std::string(1 << 20, '|') + "]]";
    // With more than one bar the line is no choice and stays text as a whole: 1048576 bars plus
    // two brackets at each end, hence the 4.
    EXPECT_EQ(DialogScriptParser::Parse(bars).blocks[0].text.length, uint32_t((1 << 20) + 4));
    const std::string equals = ":: A\n[x" + std::string(1 << 20, '=') + "]";
    // Too many = for an assignment, so this line is kept whole as well; the two brackets and the x
    // add 3.
    EXPECT_EQ(DialogScriptParser::Parse(equals).blocks[0].text.length, uint32_t((1 << 20) + 3));
    std::string brackets = ":: A\n";
    for (int i = 0; i < (1 << 20); ++i) {
        brackets += "[]";
    }
    const DialogScript bracketed = DialogScriptParser::Parse(brackets);
    // A million bracket pairs on one line still open only one command block besides A, not one for
    // each pair.
    ASSERT_EQ(bracketed.blocks.size(), 2u);
    EXPECT_EQ(bracketed.View(bracketed.blocks[1].actionName), "]");

    // A link puts up with surplus signs where an assignment does not: the whole row of < gives one
    // link with a single test.
    const std::string arrows = ":: A\n[" + std::string(1 << 20, '<') + " -> A]\n";
    const DialogScript compared = DialogScriptParser::Parse(arrows);
    ASSERT_EQ(compared.LinksOf(compared.blocks[0]).size(), 1u);
    EXPECT_EQ(compared.LinksOf(compared.blocks[0])[0].condition.test, DialogScript::kLess);

    std::string labels;
    for (int i = 0; i < 20000; ++i) {
        // The remainder gives each label to two blocks, so 20000 blocks leave 10000 labels. L0
        // heads blocks 0 and 10000, and the later one is found.
        labels += ":: L" + std::to_string(i % 10000) + "\n[-> L" + std::to_string(i) + "]\n";
    }
    const DialogScript many = DialogScriptParser::Parse(labels);
    EXPECT_EQ(many.blocks.size(), 20000u);
    EXPECT_EQ(many.labels.size(), 10000u);
    EXPECT_EQ(many.FindLabel("L0"), 10000);
}

// Pieces are 32-bit offsets, so a script past the bound reads as nothing
// rather than as wrapped pieces; one at the bound still reads whole.
TEST(DialogScriptParserTest, AScriptOverTheBoundReadsAsNoBlocks)
{
    const std::string script = ":: A\nhello\n[[go|A]]\n";
    // The script is 20 bytes long, 5 + 6 + 9 for its three lines. A bound of 20 lets it through,
    // while 19 turns away the whole script and does not cut it to fit.
    const DialogScript atBound = DialogScriptParser::Parse(script, script.size());
    ASSERT_EQ(atBound.blocks.size(), 1u);
    EXPECT_EQ(std::string_view(atBound.TextOf(atBound.blocks[0])), "hello");

    const DialogScript over = DialogScriptParser::Parse(script, script.size() - 1);
    EXPECT_TRUE(over.blocks.empty());
    // The labels have to be empty along with the blocks, or a lookup would give the index of a
    // block that is not there.
    EXPECT_EQ(over.labels.size(), 0u);
    EXPECT_EQ(over.FindLabel("A"), -1);
}

} // namespace

namespace {

// What goes wrong in a script is kept by line for the designer: a malformed
// assignment and an unclosed choice (both shown as text), and choices and
// links to labels no block has.
TEST(DialogScriptParserTest, LinesThatGoWrongAreKeptForTheDesigner)
{
    const DialogScript script = DialogScriptParser::Parse(":: Start\n"
                                                          "Hello\n"
                                                          "[choice = = 1]\n"
                                                          "[[Take it|Lantern\n"
                                                          "[[Go|Nowhere]]\n"
                                                          "[[Stay|Lantern]]\n"
                                                          "[-> Missing]\n"
                                                          "\n"
                                                          ":: Lantern\n"
                                                          "[x = 1]\n"
                                                          "[[Back|Start]]\n");
    // The whole list is compared, so an extra problem, a missing one or a change of order fails.
    // Entries are expected in line order, although missing labels are a different kind of mistake
    // from malformed lines.
    std::vector<std::string> problems;
    for (const DialogScript::Problem& problem : script.problems) {
        problems.push_back(std::to_string(problem.line) + ": " + problem.what);
    }
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "3: an assignment that is not written [variable = value], shown as text",
                            "4: a choice \"[[\" that is not closed by \"]]\"",
                            "5: a choice leads to \"Nowhere\", which no block is labelled",
                            "7: a link leads to \"Missing\", which no block is labelled",
                        }));
    // A and B lead to each other, one forward by a choice and one back by a link, and neither
    // direction may be reported.
    EXPECT_TRUE(DialogScriptParser::Parse(":: A\n[[Go|B]]\n:: B\n[-> A]\n").problems.empty());
}

} // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionLibraryKey.h"
#include "core/StringObject.h"
#include "support/TestRootBuilder.h"

// The folded form command lookups compare: only ASCII letters fold, at every
// position of names shorter and longer than a machine word.
namespace {

using KS::ActionLibraryKey;
using KS::StringObject;

TEST(ActionLibraryKeyTest, OnlyAsciiLettersFoldAtEveryPosition)
{
    TestRootBuilder root(KS::AppRoot::kModePlayer);
    struct Case {
        std::string name;
        std::string text;
        bool matches;
    };
    // Each pair differs by the 0x20 bit alone: only the letters may match.
    const std::string neighbours[][2] = {{"A", "a"}, {"Z", "z"}, {"M", "m"}, {"@", "`"}, {"[", "{"},
                                         {"^", "~"}, {"\xC1", "\xE1"}, {"\xDA", "\xFA"}, {"1", "\x11"}};
    std::vector<Case> cases;
    // The differing byte in a name's first, second and third word, and in its tail.
    const std::string prefixes[] = {"", "door 12", "a door 12345", "a longer door 1234"};
    const std::string suffixes[] = {"", "_suffix_"};
    for (const std::string& prefix : prefixes) {
        for (const std::string& suffix : suffixes) {
            for (const auto& pair : neighbours) {
                const bool letter = pair[0][0] >= 'A' && pair[0][0] <= 'Z';
                cases.push_back({prefix + pair[0] + suffix, prefix + pair[1] + suffix, letter});
                cases.push_back({prefix + pair[1] + suffix, prefix + pair[0] + suffix, letter});
            }
        }
        cases.push_back({prefix + "Open", prefix + "OPEN", true});
        cases.push_back({prefix + "Open", prefix + "Open ", false});
        cases.push_back({prefix + "Open", prefix + "Ope", false});
    }
    cases.push_back({"", "", true});
    cases.push_back({"", "a", false});
    for (const Case& c : cases) {
        const KS::Handle<StringObject> text = StringObject::CreateFromStdString(c.text, root.Pool());
        const ActionLibraryKey key(c.name.c_str());
        EXPECT_EQ(key.Matches(*text), c.matches) << '"' << c.name << "\" against \"" << c.text << '"';
        const ActionLibraryKey textKey(c.text.c_str());
        if (c.matches) {
            EXPECT_EQ(key.GetHash(), textKey.GetHash()) << c.name;
        }
        // Names that fit compare as blocks: equal exactly when they match.
        if (key.GetShortName().Fits() && textKey.GetShortName().Fits()) {
            EXPECT_EQ(key.GetShortName() == textKey.GetShortName(), c.matches) << c.name << " / " << c.text;
        }
    }
}

TEST(ActionLibraryKeyTest, ANullNameMatchesNothing)
{
    TestRootBuilder root(KS::AppRoot::kModePlayer);
    const ActionLibraryKey key(nullptr);
    EXPECT_TRUE(key.IsNull());
    EXPECT_FALSE(key.Matches(*StringObject::CreateFromCString("", root.Pool())));
    EXPECT_FALSE(ActionLibraryKey("").IsNull());
    // Its block matches no fitting name's, the empty one's neither.
    EXPECT_FALSE(key.GetShortName().Fits());
    EXPECT_FALSE(key.GetShortName() == ActionLibraryKey("").GetShortName());
}

} // namespace

/*
 * Checks that a text database turns its key=text file into lines, answers lookups from them and
 * writes them back. Read decodes bytes into an asset and loads that into a fresh database;
 * Describe then shows the parsed lines and Written runs the writer, so a test can compare both
 * directions. Tests that need real files place them under the root's folder and go through its
 * asset store. The root also queues key changes, and taking them empties the queue, so a test
 * discards the entry of its own load before it looks for later ones. Two fixtures share these
 * helpers, one in editor mode and one in player mode, because change reports and reloads differ
 * between them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetTestSupport.h"
#include "app/AppRoot.h"
#include "core/Handle.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"
#include "data/TextDatabase.h"
#include "data/TextDatabaseTestSupport.h"

namespace {

using KS::Handle;
using KS::TextAsset;
using KS::TextDatabase;
using TextTest::Create;
using TextTest::TextRoot;
using Line = KS::TextDatabaseLine;

// Folders, comments, escapes, remap lines and UTF-8, in the form the writer produces.
const std::string kFixture =
    "Greeting=Hello\\nWorld ## shown first\n"
    "Quote=She said \\\"hi\\\" \\\\ then left\\tquietly ## escapes\n"
    "Equation=a=b+c\n"
    "## notes = for translators\n"
    "hero.png=Art/hero_fr.png\n"
    "Empty=\n"
    "\n"
    "### Characters\n"
    "\n"
    "Name=Ada ## the hero\n"
    "Caf\xC3\xA9=Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65\n"
    "Art/map.png=Art/map_fr.png\n"
    "\n"
    "### Characters/Villains\n"
    "\n"
    "Villain=Zed\n";

// Builds the string from the stored length, so a NUL inside a text survives. A missing string
// gives "-" and an empty one gives "", which lets the expectations tell "no text" from "empty
// text".
std::string Field(const Handle<KS::StringObject>& text)
{
    return text.Get() != nullptr ? std::string(text->CString(), text->Length()) : "-";
}

// "kind|folder|key|text|comment", "-" for a missing string.
std::string Describe(const Line& line)
{
    return std::to_string(line.kind) + "|" + Field(line.folder) + "|" + Field(line.key) + "|" + Field(line.text) +
           "|" + Field(line.comment);
}

// One string per line in database order, so a position in the result equals the line index the
// database's own methods take.
std::vector<std::string> Describe(const TextDatabase& database)
{
    std::vector<std::string> lines;
    for (const Line& line : database.GetLines()) {
        lines.push_back(Describe(line));
    }
    return lines;
}

std::vector<std::string> Strings(const std::vector<const char*>& list)
{
    std::vector<std::string> strings;
    for (const char* each : list) {
        // Lists with one item per line hold null where a line has no key. Building a std::string
        // from null is undefined, so null gets a visible marker instead.
        strings.push_back(each != nullptr ? each : "<null>");
    }
    return strings;
}

class TextDatabaseTest : public ::testing::Test {
protected:
    // The mode is fixed when the root is constructed, so a fixture for another mode has to pass it
    // through this constructor.
    explicit TextDatabaseTest(int32_t mode = KS::AppRoot::kModeEditor) : mRoot(mode, false) {}

    Handle<TextDatabase> MakeDatabase(const char* name = TextDatabase::kDefaultName) const
    {
        Handle<TextDatabase> database = Create<TextDatabase>(mRoot.Pool());
        database->SetName(name);
        return database;
    }

    // Decodes the bytes straight from memory, so parser tests need no file on disk. Calls that
    // leave out the path share one asset path, the one belonging to the default database name.
    Handle<TextAsset> AssetWith(const std::string& bytes, const char* path = "Text Database.txt") const
    {
        Handle<TextAsset> asset = mRoot.Assets().GetOrCreateAsset<TextAsset>(path);
        // The extra byte keeps the allocation from being empty when there are no bytes. The buffer
        // is still told the real size, so that byte never counts as file content. The array is
        // handed over to Adopt and must not be deleted here.
        KS::ByteBuffer copy = KS::ByteBuffer::Adopt(new uint8_t[bytes.size() + 1], bytes.size());
        std::memcpy(copy.Data(), bytes.data(), bytes.size());
        asset->DecodeRawData(copy);
        return asset;
    }

    // Reads the bytes into a fresh database.
    Handle<TextDatabase> Read(const std::string& bytes) const
    {
        Handle<TextDatabase> database = MakeDatabase();
        database->Load(AssetWith(bytes));
        return database;
    }

    // What the writer makes of the database's lines.
    static std::string Written(const Handle<TextDatabase>& database)
    {
        // This changes the asset: the full text is built from the lines and replaces what the
        // asset held. A test that wants to see what an earlier call left in the asset must read
        // the asset first.
        database->UpdateAsset();
        return Field(database->GetAsset()->GetText());
    }

    // Databases and assets are created from this root. A test's local handles are destroyed before
    // the fixture, so they let go while the root still exists.
    TextRoot mRoot;
};

// The same helpers with the root in player mode, for behaviour that differs from the editor.
class PlayerTextDatabaseTest : public TextDatabaseTest {
protected:
    PlayerTextDatabaseTest() : TextDatabaseTest(KS::AppRoot::kModePlayer) {}
};

// The file format ---------------------------------------------------------------

TEST_F(TextDatabaseTest, FixtureReadsIntoItsLinesAndWritesBackExactly)
{
    Handle<TextDatabase> database = Read(kFixture);
    // The leading number is the line kind: 0 for an entry, 1 for a folder line, 3 for a remark and
    // 4 for a file remap. "## notes = for translators" is a remark although it has an equals sign,
    // because the "##" comes first. "Empty" shows an empty text, not "-", since its key is
    // followed by "=".
    const std::vector<std::string> expected = {
        "0||Greeting|Hello\nWorld|shown first",
        "0||Quote|She said \"hi\" \\ then left\tquietly|escapes",
        "0||Equation|a=b+c|-",
        "3||-|-|## notes = for translators",
        "4||hero.png|Art/hero_fr.png|-",
        "0||Empty||-",
        "1|Characters|-|-|-",
        "0|Characters|Name|Ada|the hero",
        "0|Characters|Caf\xC3\xA9|Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65|-",
        "4|Characters|Art/map.png|Art/map_fr.png|-",
        "1|Characters/Villains|-|-|-",
        "0|Characters/Villains|Villain|Zed|-",
    };
    EXPECT_EQ(Describe(*database), expected);
    // Exact equality holds only because the fixture is already in the writer's own layout. Other
    // input is normalised, as the table of format cases shows.
    EXPECT_EQ(Written(database), kFixture);

    // The views: remap lines have keys but are no text keys.
    EXPECT_EQ(Strings(database->GetKeyList()),
              (std::vector<std::string>{"Greeting", "Quote", "Equation", "Empty", "Name", "Caf\xC3\xA9", "Villain"}));
    EXPECT_EQ(database->GetRemapIndexList(), (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(Strings(database->GetEntryList())[3], "<null>");
    EXPECT_EQ(Strings(database->GetEntryList())[4], "hero.png");
    EXPECT_EQ(Strings(database->GetFolderList())[6], "Characters");
    EXPECT_TRUE(database->GetIsFolderWithEntryIndex(10));
    EXPECT_FALSE(database->GetIsFolderWithEntryIndex(11));
    EXPECT_FALSE(database->GetIsFolderWithEntryIndex(12));
    EXPECT_STREQ(database->GetCommentWithEntryIndex(7), "the hero");
    // An index outside the lines gives an empty string, not null, on both sides of the range.
    EXPECT_STREQ(database->GetCommentWithEntryIndex(-1), "");
    EXPECT_STREQ(database->GetCommentWithEntryIndex(40), "");
}

TEST_F(TextDatabaseTest, FixtureSavesByteForByte)
{
    ASSERT_TRUE(AssetTest::WriteFile(mRoot.PathOf("Text Database.txt"), kFixture));
    Handle<TextDatabase> database = MakeDatabase();
    database->Load(mRoot.Assets().LoadAsset<TextAsset>("Text Database.txt", true));
    ASSERT_EQ(database->GetLines().size(), 12u);
    EXPECT_FALSE(database->IsDirty());
    EXPECT_TRUE(database->Save());  // nothing to write
    // Replaces the file on disk after loading. Without this, the final comparison would pass even
    // if Save wrote nothing, as the original bytes would still be there.
    ASSERT_TRUE(AssetTest::WriteFile(mRoot.PathOf("Text Database.txt"), "stale"));

    // The text equals the stored one, yet the call still marks the database as dirty. That makes
    // Save write while the content stays the same as the fixture.
    database->SetText("Villain", "Zed");
    EXPECT_TRUE(database->IsDirty());
    EXPECT_TRUE(database->Save());
    EXPECT_FALSE(database->IsDirty());
    EXPECT_EQ(AssetTest::ReadFile(mRoot.PathOf("Text Database.txt")), kFixture);
}

TEST_F(TextDatabaseTest, LinesReadAndWriteAsTheFormatSays)
{
    // The input file, the lines it must parse into, and what the writer must produce from those
    // lines. The last differs from the first where the reader drops layout.
    struct Case {
        std::string file;
        std::vector<std::string> lines;
        std::string written;
    };
    // A line is a remap only if both sides look like file names, no space stands before "=" and no
    // comment follows. An entry such as old.png with text new.png is therefore written with a
    // space before "=", or it would come back as a remap; with a comment behind it, no space is
    // needed. An unknown escape keeps its backslash, so \q is written as \\q. A file of blank
    // lines gives no lines, and an empty database writes one newline. The NUL case passes explicit
    // lengths because a plain literal would end at the NUL.
    const Case cases[] = {
        {"\n### Chars\n\nName=Ada ## hero\n", {"1|Chars|-|-|-", "0|Chars|Name|Ada|hero"},
         "\n### Chars\n\nName=Ada ## hero\n"},
        {"  Name  =  Ada  \n", {"0||Name|Ada|-"}, "Name=Ada\n"},
        {"a=b=c", {"0||a|b=c|-"}, "a=b=c\n"},
        {"note ## x=y", {"3||-|-|note ## x=y"}, "note ## x=y\n"},
        {"just words\n", {"3||-|-|just words"}, "just words\n"},
        {"old.png=new.png\n", {"4||old.png|new.png|-"}, "old.png=new.png\n"},
        {"old.png =new.png\n", {"0||old.png|new.png|-"}, "old.png =new.png\n"},
        {"old.png=new.png ## fr\n", {"0||old.png|new.png|fr"}, "old.png=new.png ## fr\n"},
        {"Key=text\r\nNext=x\r\n", {"0||Key|text|-", "0||Next|x|-"}, "Key=text\nNext=x\n"},
        {"Text=has ## cut here\n", {"0||Text|has|cut here"}, "Text=has ## cut here\n"},
        {"k=\\q and \\\\\n", {"0||k|\\q and \\|-"}, "k=\\\\q and \\\\\n"},
        {"### Dialog ## folder note\n", {"1|Dialog|-|-|folder note"}, "\n### Dialog ## folder note\n\n"},
        {"=orphan\n", {"0|||orphan|-"}, "=orphan\n"},
        {"k=\n", {"0||k||-"}, "k=\n"},
        {" \t \n\n\r\n", {}, "\n"},
        {"###\nA=1\n", {"1||-|-|-", "0||A|1|-"}, "\n### \n\nA=1\n"},
        {std::string("k=a\0b\n", 6), {std::string("0||k|a\0b|-", 10)}, std::string("k=a\0b\n", 6)},
    };
    for (const Case& each : cases) {
        Handle<TextDatabase> database = Read(each.file);
        EXPECT_EQ(Describe(*database), each.lines) << each.file;
        EXPECT_EQ(Written(database), each.written) << each.file;
    }
}

TEST_F(TextDatabaseTest, WrittenFilesReadBackAsTheSameLines)
{
    Handle<TextDatabase> database = MakeDatabase();
    database->SetText("Plain", "one");
    database->SetText("Break", "two\nlines \\ with \"quotes\"");
    database->SetText("Spaced", "  padded  ");
    database->SetFolder("Break", "Story");
    database->SetComment("Break", "see = this");

    // A folder change without a folder line gets a header of its own, read back as a folder line.
    std::string written = Written(database);
    // "Spaced" has no folder but follows a line in Story, so the writer needs a header with an
    // empty name to leave that folder. Without it, "Spaced" would read back as part of Story.
    // Padding is written as \s because plain spaces around a text are trimmed on reading.
    EXPECT_EQ(written,
              "Plain=one\n"
              "\n### Story\nBreak=two\\nlines \\\\ with \\\"quotes\\\" ## see = this\n"
              "\n### \nSpaced=\\s\\spadded\\s\\s\n");
    Handle<TextDatabase> reread = Read(written);
    EXPECT_STREQ(reread->GetText("Break"), "two\nlines \\ with \"quotes\"");
    EXPECT_STREQ(reread->GetFolder("Break"), "Story");
    EXPECT_STREQ(reread->GetComment("Break"), "see = this");
    EXPECT_STREQ(reread->GetText("Spaced"), "  padded  ");  // escaped where reading trims
    // Index 1 is the Story header. The first database held it only as the folder of "Break", so
    // the reread one has more lines than the one that was written.
    EXPECT_TRUE(reread->GetIsFolderWithEntryIndex(1));
}

TEST_F(TextDatabaseTest, ANewTextRewritesItsLineAloneAndTheFileStaysWhole)
{
    // Already in the writer's layout, so that an edit of a single line can be compared with a
    // complete rewrite.
    Handle<TextDatabase> database =
        Read("First=one\n\n### Story\n\nSecond=two ## note\n## a remark\nart.png=art_a.png\nLast=end\n");
    struct Edit {
        const char* key;
        const char* text;
    };
    // The texts grow, become empty and shrink, and some keys are edited twice. Each edit moves the
    // lines behind it, so a position left over from an earlier edit would damage a neighbouring
    // line.
    const Edit edits[] = {
        {"Second", "a much longer text than before, with = and # in it"},
        {"First", ""},
        {"Last", "  padded  "},
        {"art.png", "art_b.png"},
        {"Second", "x"},
        {"Last", "no.longer a remap"},  // an entry stays an entry
        {"art.png", "plain words"},     // a remap turns into an entry: the views change
        {"First", "again"},
    };
    for (const Edit& edit : edits) {
        database->SetText(edit.key, edit.text);
        // Copied before Written is called, because Written rebuilds the whole asset text and would
        // hide a mistake made by the single-line edit.
        const std::string asset = Field(database->GetAsset()->GetText());
        EXPECT_EQ(asset, Written(database)) << edit.key << "=" << edit.text;
        EXPECT_STREQ(database->GetText(edit.key), edit.text);
    }
    // art.png ended with a text that is no file name, so it left the remap list and joined First,
    // Second and Last among the keys.
    EXPECT_EQ(database->GetRemapIndexList().size(), 0u);
    EXPECT_EQ(database->GetKeyList().size(), 4u);
    EXPECT_EQ(Read(Written(database))->GetLines().size(), database->GetLines().size());
}

TEST_F(TextDatabaseTest, AFirstEditOfALoadedFileLeavesItsOtherLinesAsTheyWere)
{
    // Deliberately not in the writer's layout: padding, a CRLF, extra blank lines, an untidy
    // folder comment and no newline at the end. A full rewrite would change all of these, so their
    // survival shows that only the edited line was touched.
    const std::string file = "  First = one  \r\n\n\n### Story ##  told\nSecond=two##x\nThird=3";
    Handle<TextDatabase> database = Read(file);
    database->SetText("Second", "deux");
    EXPECT_EQ(Field(database->GetAsset()->GetText()), "  First = one  \r\n\n\n### Story ##  told\nSecond=deux ## x\nThird=3");
    // The edited line is the last one and had no newline, so none may appear after it.
    database->SetText("Third", "trois");
    const std::string edited = Field(database->GetAsset()->GetText());
    EXPECT_EQ(edited, "  First = one  \r\n\n\n### Story ##  told\nSecond=deux ## x\nThird=trois");
    Handle<TextDatabase> reread = Read(edited);
    // The edited text and a complete rewrite look different, but they must parse to the same
    // content.
    ASSERT_EQ(Written(reread), Written(database));
}

TEST_F(TextDatabaseTest, InvalidUtf8StaysInsideTheText)
{
    // Lead bytes whose sequences the end of the file cuts short.
    for (const std::string& file : {std::string("k=\xE2\x82"), std::string("k=\xF0"), std::string("\xC3=\xF0\x9F\x98")}) {
        Handle<TextDatabase> database = Read(file);
        ASSERT_EQ(database->GetLines().size(), 1u) << file;
        // The broken bytes come back unchanged, with only the closing newline added. In the third
        // file 0xC3 announces a continuation byte but "=" follows, and that "=" must not be
        // swallowed.
        EXPECT_EQ(Written(database), file + "\n");
        EXPECT_FALSE(database->GetUniqueCharacters().empty());
    }
}

// Lookups -------------------------------------------------------------------------

TEST_F(TextDatabaseTest, LookupsWalkTheFallbackChain)
{
    Handle<TextDatabase> builtIn = TextDatabase::CreateDefaultDatabase(mRoot.Pool());
    Handle<TextDatabase> base = Read("Shared=base\nOnlyBase=b ## base note\nBare=x\n");
    base->SetFallback(builtIn);
    Handle<TextDatabase> french = Read("Shared=fr\nNoText=\n");
    // Creates the key in french with a comment and an empty text, which is the case needed below
    // to show where a text lookup stops.
    french->SetComment("Commented", "fr note");
    french->SetFallback(base);

    EXPECT_STREQ(french->GetText("Shared"), "fr");
    EXPECT_STREQ(french->GetText("OnlyBase"), "b");
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(french->GetText("Lorem Ipsum")).rfind("Lorem ipsum dolor sit amet", 0), 0u);
    EXPECT_STREQ(french->GetText("Missing"), "");
    EXPECT_STREQ(french->GetText(nullptr), "");
    // Found without a text: the walk ends there.
    base->SetText("Commented", "base text");
    EXPECT_STREQ(french->GetText("Commented"), "");
    // A comment walks on past a database that has the key without one.
    EXPECT_STREQ(french->GetComment("OnlyBase"), "base note");
    EXPECT_STREQ(french->GetComment("Shared"), "");
    EXPECT_STREQ(french->GetCommentWithoutFallback("Commented"), "fr note");

    EXPECT_STREQ(french->GetTextWithoutFallback("OnlyBase"), "");
    EXPECT_STREQ(base->GetFolder("Missing"), "");
    // Exists asks for the key, not for a text, and looks only in the database itself: "NoText" is
    // found, while "OnlyBase" in the fallback is not.
    EXPECT_TRUE(french->Exists("NoText"));
    EXPECT_FALSE(french->Exists("OnlyBase"));
    EXPECT_TRUE(french->FallbackChainHasName("Built In"));
    EXPECT_FALSE(base->FallbackChainHasName("Default (fr)"));
    EXPECT_FALSE(builtIn->GetSaveAsAsset());
    EXPECT_FALSE(builtIn->GetAsset().Valid());
    EXPECT_STREQ(builtIn->GetName(), "Built In");
}

TEST_F(TextDatabaseTest, KeyPositions)
{
    Handle<TextDatabase> database = Read("a=1\nimg.png=b.png\na=2\nb=3\n");
    EXPECT_EQ(database->GetKeyIndex("b"), 2);
    EXPECT_EQ(database->GetKeyIndex("img.png"), -1);
    EXPECT_EQ(database->GetKeyLineIndex("img.png"), 1);
    EXPECT_EQ(database->GetKeyLineIndex("a"), 0);
    EXPECT_EQ(database->GetKeyLineIndex("zz"), -1);
    // The last line with a key wins the lookup.
    EXPECT_STREQ(database->GetText("a"), "2");
}

TEST_F(TextDatabaseTest, NamesGiveFileNames)
{
    Handle<TextDatabase> database = MakeDatabase();
    EXPECT_STREQ(database->GetAssetName(), "Text Database.txt");
    struct Case {
        std::string name;
        std::string fileName;
    };
    // Bytes other than letters, digits, space, "-" and "_" turn into underscores one by one, so
    // the two-byte letter in the second name gives two. The result is cut at 255 bytes: "Text
    // Database (" takes 15, leaving 240 of the 300 letters and no extension. The literal is split
    // before "ais" because "a" would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"Default", "Text Database.txt"},
        {"French", "Text Database (French).txt"},
        {"Fran\xC3\xA7" "ais", "Text Database (Fran__ais).txt"},
        {"../../etc/x", "Text Database (______etc_x).txt"},
        {"A-b_c 9", "Text Database (A-b_c 9).txt"},
        {std::string(300, 'n'), ("Text Database (" + std::string(300, 'n')).substr(0, 255)},
    };
    for (const Case& each : cases) {
        database->SetName(each.name.c_str());
        EXPECT_EQ(database->GetName(), each.name);
        EXPECT_EQ(database->GetAssetName(), each.fileName);
    }
}

// Changes -------------------------------------------------------------------------

TEST_F(TextDatabaseTest, SetTextQueuesChangesOfExistingTextsInTheEditor)
{
    Handle<TextDatabase> database = Read("Hello=hi\n");
    EXPECT_EQ(mRoot.TakeKeyChanges(), (std::vector<std::string>{"<all>"}));  // the load

    database->SetText("Hello", "hi");
    // Neither call counts as a change to an existing text: the first sets the same value and the
    // second adds a new key.
    database->SetText("New", "fresh");
    EXPECT_TRUE(mRoot.TakeKeyChanges().empty());
    database->SetText("Hello", "hey");
    database->Remove("New");
    database->Remove("Nothing");
    EXPECT_EQ(mRoot.TakeKeyChanges(), (std::vector<std::string>{"Hello", "New"}));
    EXPECT_STREQ(database->GetText("Hello"), "hey");
    EXPECT_FALSE(database->Exists("New"));
}

TEST_F(PlayerTextDatabaseTest, SetTextQueuesNothingInAGame)
{
    // The key stands twice, so the removal below has to drop both lines while reporting the key
    // once. A removal is reported in player mode too, unlike a new text.
    Handle<TextDatabase> database = Read("Hello=hi\nHello=again\n");
    mRoot.TakeKeyChanges();
    database->SetText("Hello", "hey");
    EXPECT_TRUE(mRoot.TakeKeyChanges().empty());
    database->Remove("Hello");
    EXPECT_EQ(mRoot.TakeKeyChanges(), (std::vector<std::string>{"Hello"}));
    EXPECT_TRUE(database->GetLines().empty());
}

TEST_F(TextDatabaseTest, KeysPointingIntoTheDatabaseSurviveChanges)
{
    Handle<TextDatabase> database = Read("First=1\nSecond=2\n");
    // The arguments point at strings the database holds itself, and each call changes that storage
    // while still using them. First takes the text "2", Second goes, and the rename leaves
    // "Renamed=2".
    database->SetText(database->GetKeyList()[0], database->GetText("Second"));
    database->Remove(database->GetKeyList()[1]);
    EXPECT_TRUE(database->RenameKey(database->GetKeyList()[0], "Renamed"));
    EXPECT_EQ(Written(database), "Renamed=2\n");
    // The rename adds nothing to the queue; only the load, the new text and the removal do.
    EXPECT_EQ(mRoot.TakeKeyChanges(), (std::vector<std::string>{"<all>", "First", "Second"}));
}

TEST_F(TextDatabaseTest, UsedCharactersGrowWithShownTextsOnly)
{
    mRoot.AdvanceFrames(3);
    Handle<TextDatabase> database = Read("ab=cd\n## xyz\n### Q\np.png=r.png\n");
    EXPECT_EQ(database->GetCharacterChangeFrame(), 3);
    // Both the key and the text of an entry count, so "ab=cd" gives four characters. The remark,
    // the folder name and the remap add none.
    EXPECT_EQ(database->GetUniqueCharacters(), (std::vector<int32_t>{'a', 'b', 'c', 'd'}));

    mRoot.AdvanceFrames(2);
    // The result tells whether new characters appeared, not whether the text was stored. "dcba"
    // uses known letters only, so it gives false and the change frame stays at 3.
    EXPECT_FALSE(database->SetText("ab", "dcba"));
    EXPECT_EQ(database->GetCharacterChangeFrame(), 3);
    EXPECT_FALSE(database->SetText("s.png", "t.png"));  // a remap line adds no glyphs
    EXPECT_TRUE(database->SetText("ab", "\xC3\xA9" "a"));
    EXPECT_EQ(database->GetCharacterChangeFrame(), 5);

    Handle<TextDatabase> fallback = Read("k=z\n");
    database->SetFallback(fallback);
    // The list is sorted by code point and includes the characters of the fallback, which brings
    // in "k" and "z".
    EXPECT_EQ(database->GetUniqueCharacters(), (std::vector<int32_t>{'a', 'b', 'c', 'd', 'k', 'z', 0xE9}));
    // The caller owns the returned array, hence the unique_ptr.
    std::unique_ptr<char[]> all(database->GetUniqueCharacterString());
    EXPECT_STREQ(all.get(), "abcdkz\xC3\xA9");

    // Rebuilds the expected hash from the database's own characters in ascending order; "k" and
    // "z" from the fallback are not part of it. It starts at 256, so the first step is 256 ^ 0x61
    // = 353 before the multiplication, which wraps at 64 bits.
    uint64_t hash = 256;
    for (uint64_t codePoint : {0x61, 0x62, 0x63, 0x64, 0xE9}) {
        hash = (hash ^ (codePoint & 0xFF)) * 0x0F6B75AB2BC471C7ull;
    }
    EXPECT_EQ(database->ComputeUniqueCharactersHash(), hash);
    EXPECT_TRUE(database->AddUniqueCharacters("\xE2\x82\xAC"));
    EXPECT_FALSE(database->AddUniqueCharacters("\xE2\x82\xAC"));
    EXPECT_FALSE(database->AddUniqueCharacters(nullptr));
}

TEST_F(TextDatabaseTest, SetTextReclassifiesRemapLines)
{
    Handle<TextDatabase> database = Read("a.png=b.png\n");
    database->SetText("a.png", "not a file");
    EXPECT_EQ(database->GetLines()[0].kind, Line::kEntry);
    EXPECT_EQ(Strings(database->GetKeyList()), (std::vector<std::string>{"a.png"}));
    // The key still looks like a file name, so giving it a file name as text turns the entry back
    // into a remap.
    database->SetText("a.png", "c.png");
    EXPECT_EQ(database->GetRemapIndexList(), (std::vector<int32_t>{0}));
    EXPECT_STREQ(database->GetText("a.png"), "c.png");
}

TEST_F(TextDatabaseTest, RenameKeyRefusesCollisionsAndFollowsFileNames)
{
    Handle<TextDatabase> database = Read("a=1\nb=2\npic=x.png\n");
    // Renaming to the same name, an unknown key, a name already in use and a null key are all
    // refused, and the check below shows that the lines stay as they were.
    EXPECT_FALSE(database->RenameKey("a", "a"));
    EXPECT_FALSE(database->RenameKey("missing", "c"));
    EXPECT_FALSE(database->RenameKey("a", "b"));
    EXPECT_FALSE(database->RenameKey(nullptr, "c"));
    EXPECT_EQ(Written(database), "a=1\nb=2\npic=x.png\n");

    // The text is a file name from the start, so the key alone decides: with an extension the line
    // becomes a remap, without one an entry again.
    EXPECT_TRUE(database->RenameKey("pic", "pic.png"));
    EXPECT_EQ(database->GetLines()[2].kind, Line::kRemap);
    EXPECT_TRUE(database->RenameKey("pic.png", "pic"));
    EXPECT_EQ(database->GetLines()[2].kind, Line::kEntry);
    EXPECT_TRUE(database->RenameKey("a", "c"));
    EXPECT_STREQ(database->GetText("c"), "1");
    EXPECT_FALSE(database->Exists("a"));
    EXPECT_TRUE(mRoot.TakeKeyChanges().size() == 1u);  // only the load
}

TEST_F(TextDatabaseTest, CommentsAndFoldersOfMissingKeysMakeKeyLinesThatLastASave)
{
    Handle<TextDatabase> database = MakeDatabase();
    database->SetComment("Later", "to do");
    database->SetFolder("Other", "F");
    // The new lines get an empty text, not a missing one. That is why they are written as "Later="
    // and "Other=" and still exist after reading the file back.
    EXPECT_EQ(Describe(*database),
              (std::vector<std::string>{"0||Later||to do", "0|F|Other||-"}));
    EXPECT_STREQ(database->GetText("Later"), "");
    EXPECT_EQ(Written(database), "Later= ## to do\n\n### F\nOther=\n");
    Handle<TextDatabase> reread = Read(Written(database));
    EXPECT_TRUE(reread->Exists("Later"));
    EXPECT_TRUE(reread->Exists("Other"));
    database->SetText("Later", "now");
    database->SetComment("Later", "done");
    EXPECT_EQ(Describe(*database)[0], "0||Later|now|done");
}

TEST_F(TextDatabaseTest, RearrangingAndInserting)
{
    Handle<TextDatabase> database = Read("a=1\nb=2\nc=3\n");
    const int order[] = {2, 0};
    const char* folders[] = {"F", nullptr};
    EXPECT_TRUE(database->UpdateDB(order, folders, 2));
    EXPECT_EQ(Describe(*database), (std::vector<std::string>{"0|F|c|3|-", "0||a|1|-"}));

    // Only two lines are left after the first call, so index 2 is now out of range. The whole call
    // is refused and both lines stay.
    const int outside[] = {0, 2};
    EXPECT_FALSE(database->UpdateDB(outside, folders, 2));
    EXPECT_FALSE(database->UpdateDB(nullptr, nullptr, 1));
    EXPECT_EQ(database->GetLines().size(), 2u);

    // Also brings the asset up to date, which gives the check after the inserts a fixed text to
    // compare with.
    std::string before = Written(database);
    EXPECT_TRUE(database->InsertKeyWithLineIndex("new", 1));
    EXPECT_FALSE(database->InsertKeyWithLineIndex("a", 0));
    EXPECT_FALSE(database->InsertKeyWithLineIndex("other", 9));
    EXPECT_EQ(Field(database->GetAsset()->GetText()), before);  // not written yet
    // There are three lines now, so index 3 equals the line count and appends. Index 9 and index
    // -1 are refused.
    EXPECT_TRUE(database->InsertFolderWithLineIndex("G", 3));
    EXPECT_TRUE(database->InsertCommentOnlyLineWithLineIndex("## hi", "G", 4));
    EXPECT_FALSE(database->InsertFolderWithLineIndex("H", -1));
    EXPECT_EQ(Strings(database->GetEntryList()), (std::vector<std::string>{"c", "new", "a", "<null>", "<null>"}));
    // "new" has no text yet, so only its folder change shows.
    EXPECT_EQ(Written(database), "\n### F\nc=3\n\n### \n\na=1\n\n### G\n\n## hi\n");
}

TEST(TextDatabaseUtility, Strnicmp)
{
    struct Case {
        const char* first;
        const char* second;
        size_t count;
        int expected;
    };
    // The result is the second character minus the first, both in upper case, which is the
    // opposite sign to strncmp. The end of a string counts as 0, so "ab" against "abc" gives 'C'.
    // Null behaves like an empty string, and nothing after a NUL is compared.
    const Case cases[] = {
        {"Hello", "hELLO", 5, 0},
        {"abc", "abd", 3, 'D' - 'C'},
        {"abd", "abc", 3, 'C' - 'D'},
        {"abc", "abd", 2, 0},
        {"ab", "ab\0zz", 5, 0},
        {"ab", "abc", 5, 'C'},
        {"abc", "ab", 5, -'C'},
        {"", "", 0, 0},
        {nullptr, "a", 1, 'A'},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(KS::strnicmp(each.first, each.second, each.count), each.expected)
            << (each.first ? each.first : "null") << " / " << each.second;
    }
}

// Persistence ---------------------------------------------------------------------

TEST_F(TextDatabaseTest, MissingFileGivesAnEmptyDatabaseThatAChangeCreates)
{
    Handle<TextDatabase> database = MakeDatabase("French");
    // With no asset and no changes there is nothing to write, and that counts as success. The
    // first SetText is what creates the asset.
    EXPECT_TRUE(database->Save());
    database->SetText("Hello", "Bonjour");
    EXPECT_TRUE(database->GetAsset().Valid());
    EXPECT_TRUE(mRoot.Assets().GetAsset<TextAsset>("Text Database (French).txt").Equal(database->GetAsset()));
    EXPECT_TRUE(database->Save());
    EXPECT_EQ(AssetTest::ReadFile(mRoot.PathOf("Text Database (French).txt")), "Hello=Bonjour\n");

    // Removing the last text still reaches the disk.
    database->Remove("Hello");
    EXPECT_TRUE(database->Save());
    ASSERT_EQ(AssetTest::ReadFile(mRoot.PathOf("Text Database (French).txt")), "\n");
    database->Load(database->GetAsset());
    EXPECT_TRUE(database->GetLines().empty());
}

TEST_F(TextDatabaseTest, FailedSaveKeepsTheChangesUnsaved)
{
    // Points the asset store at a folder that does not exist, so the write must fail. Setting the
    // folder back later lets the same pending change be saved without another edit.
    mRoot.Assets().mRootFolder = mRoot.PathOf("no such folder") + "/";
    Handle<TextDatabase> database = MakeDatabase();
    database->SetText("Hello", "hi");
    {
        AssetTest::LogCapture log;
        EXPECT_FALSE(database->Save());
        EXPECT_EQ(AssetTest::LogCapture::Count("was not written"), 1);
    }
    EXPECT_TRUE(database->IsDirty());
    mRoot.Assets().mRootFolder = mRoot.Folder().Path() + "/";
    EXPECT_TRUE(database->Save());
    EXPECT_EQ(AssetTest::ReadFile(mRoot.PathOf("Text Database.txt")), "Hello=hi\n");
}

TEST_F(TextDatabaseTest, CreateAssetWritesTheFile)
{
    Handle<TextDatabase> database = MakeDatabase("Notes");
    // Writes the file at once, even with no lines, so the database is not dirty afterwards.
    EXPECT_TRUE(database->CreateAsset());
    EXPECT_FALSE(database->IsDirty());
    EXPECT_TRUE(mRoot.Assets().AssetExists("Text Database (Notes).txt"));
    EXPECT_EQ(AssetTest::ReadFile(mRoot.PathOf("Text Database (Notes).txt")), "\n");

    Handle<TextDatabase> never = MakeDatabase("Never");
    // With the flag off, a change creates no asset and Save succeeds without writing, but an
    // explicit CreateAsset is refused.
    never->SetSaveAsAsset(false);
    never->SetText("k", "v");
    EXPECT_FALSE(never->GetAsset().Valid());
    EXPECT_TRUE(never->Save());
    {
        AssetTest::LogCapture log;
        EXPECT_FALSE(never->CreateAsset());
    }
    EXPECT_FALSE(mRoot.Assets().AssetExists("Text Database (Never).txt"));
}

TEST_F(TextDatabaseTest, ResetKeepsNameFallbackAndFlags)
{
    Handle<TextDatabase> fallback = MakeDatabase("Other");
    Handle<TextDatabase> database = Read("a=1\n");
    database->SetFallback(fallback);
    database->Reset();
    EXPECT_TRUE(database->GetLines().empty());
    EXPECT_TRUE(database->GetKeyList().empty());
    EXPECT_TRUE(database->GetEntryList().empty());
    EXPECT_FALSE(database->GetAsset().Valid());
    // -1 stands for no characters added yet, as real frames start from 0 upwards.
    EXPECT_EQ(database->GetCharacterChangeFrame(), -1);
    EXPECT_TRUE(database->GetUniqueCharacters().empty());
    EXPECT_TRUE(database->GetFallback().Equal(fallback));
    EXPECT_STREQ(database->GetName(), "Default");
    EXPECT_FALSE(database->Exists("a"));
}

TEST_F(TextDatabaseTest, EditorReloadsWhenTheFileChanges)
{
    ASSERT_TRUE(AssetTest::WriteFile(mRoot.PathOf("Text Database.txt"), "Hello=hi\n"));
    Handle<TextDatabase> database = MakeDatabase();
    database->Load(mRoot.Assets().LoadAsset<TextAsset>("Text Database.txt", true));
    // Takes the entry of the first load, so that a later "<all>" can only come from the reload.
    mRoot.TakeKeyChanges();

    ASSERT_TRUE(AssetTest::WriteFile(mRoot.PathOf("Text Database.txt"), "Hello=hey\nMore=x\n"));
    mRoot.Assets().RefreshAsset("Text Database.txt");
    EXPECT_STREQ(database->GetText("Hello"), "hi");  // the change event is queued
    EXPECT_TRUE(mRoot.TakeKeyChanges().empty());     // delivering it reloads, which queues 'TKCE'
    EXPECT_STREQ(database->GetText("Hello"), "hey");
    EXPECT_TRUE(database->Exists("More"));
    EXPECT_EQ(mRoot.TakeKeyChanges(), (std::vector<std::string>{"<all>"}));

    // Released, the database is gone: its receiver holds no reference back.
    uint64_t id = database.GetUniqueID();
    // The id had to be read while the handle still referred to the object. This handle is the last
    // reference, so clearing it must end the database even though it was listening for file
    // changes.
    database.Clear();
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(id));
    mRoot.Assets().RefreshAsset("Text Database.txt");
    // Delivers the change event with no database left to receive it. The next take would show
    // "<all>" if something had still reloaded.
    mRoot.TakeKeyChanges();
    EXPECT_TRUE(mRoot.TakeKeyChanges().empty());
}

TEST_F(PlayerTextDatabaseTest, GameDoesNotReloadOnFileChange)
{
    ASSERT_TRUE(AssetTest::WriteFile(mRoot.PathOf("Text Database.txt"), "Hello=hi\n"));
    Handle<TextDatabase> database = MakeDatabase();
    database->Load(mRoot.Assets().LoadAsset<TextAsset>("Text Database.txt", true));
    ASSERT_TRUE(AssetTest::WriteFile(mRoot.PathOf("Text Database.txt"), "Hello=hey\n"));
    mRoot.Assets().RefreshAsset("Text Database.txt");
    // Delivers the queued file change. Without this step the old text would prove nothing, since
    // even the editor keeps it until the event arrives.
    mRoot.TakeKeyChanges();
    EXPECT_STREQ(database->GetText("Hello"), "hi");
}

} // namespace

/*
 * Checks how the manager loads text databases from files, chains them so that a missing key falls
 * back to the next one, and installs their asset remappings. Requesting a database only loads it;
 * making it current is what installs its remappings, records the switch frame and announces the
 * change. The fixture writes the database files and loads one text asset before the manager is
 * used, so tests can watch both the remapped paths and the asset's content. Later tests cover
 * removed files, unsaved edits, saving, resetting and shutdown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetTestSupport.h"
#include "app/AppRoot.h"
#include "core/Handle.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"
#include "data/TextDatabase.h"
#include "data/TextDatabaseManager.h"
#include "data/TextDatabaseTestSupport.h"

namespace {

using KS::Handle;
using KS::TextAsset;
using KS::TextDatabase;
using TextTest::TextRoot;

std::vector<std::string> Names(KS::TextDatabaseManager& manager)
{
    // Null until a database has been loaded, which gives an empty result here.
    const char** list = manager.GetTextDatabaseList();
    std::vector<std::string> names;
    for (int i = 0; list != nullptr && i < manager.GetTextDatabaseCount(); ++i) {
        names.emplace_back(list[i]);
    }
    return names;
}

std::vector<std::string> Chain(const Handle<TextDatabase>& database)
{
    std::vector<std::string> names;
    // Goes from a database to its fallback until there is none, so the result lists the order in
    // which keys are searched. A database that fell back to itself would keep this from ending.
    for (const TextDatabase* each = database.Get(); each != nullptr; each = each->GetFallback().Get()) {
        names.emplace_back(each->GetName());
    }
    return names;
}

// "Default" and two translations, T and U, each remapping art; a loaded
// asset "greeting.txt" whose replacements say which remapping is installed.
class TextDatabaseManagerTest : public ::testing::Test {
protected:
    // The default argument lets GoogleTest construct the fixture without arguments, in editor
    // mode.
    explicit TextDatabaseManagerTest(int32_t mode = KS::AppRoot::kModeEditor) : mRoot(mode) {}

    void SetUp() override
    {
        // logo.png is remapped here and in T, banner.png only here and greeting.txt only in T, so
        // a remapped path tells which databases have been installed.
        Write("Text Database.txt",
              "Hello=Hello\nOnlyDefault=base\nbanner.png=banner_base.png\nlogo.png=logo_base.png\n");
        Write("Text Database (T).txt", "Hello=Bonjour\ngreeting.txt=greeting_t.txt\nlogo.png=logo_t.png\n");
        Write("Text Database (U).txt", "Hello=Hallo\nOnlyU=u\n");
        Write("greeting.txt", "hello");
        Write("greeting_t.txt", "bonjour");
        // Loaded before any remapping exists, so it starts as "hello" and only changes when a
        // switch makes it read again.
        mGreeting = mRoot.Assets().LoadAsset<TextAsset>("greeting.txt", true);
    }

    void Write(const std::string& name, const std::string& text) const
    {
        // A fatal failure leaves only this helper; the calling test goes on.
        ASSERT_TRUE(AssetTest::WriteFile(mRoot.PathOf(name), text));
    }
    std::string Remapped(const char* path) const { return mRoot.Assets().GetRemappedPath(path); }
    std::string Greeting() const { return mGreeting->GetText()->CString(); }
    KS::TextDatabaseManager& Manager() const { return mRoot.Manager(); }

    TextRoot mRoot;
    Handle<TextAsset> mGreeting;
};

TEST_F(TextDatabaseManagerTest, LoadsDefaultOnFirstUseAndKeepsItFirst)
{
    // Neither asking for the list nor asking whether a database is there loads anything.
    EXPECT_EQ(Manager().GetTextDatabaseList(), nullptr);
    EXPECT_FALSE(Manager().HasTextDatabase("Default"));

    Handle<TextDatabase> current = Manager().GetCurrentTextDatabase();
    EXPECT_EQ(Names(Manager()), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(Chain(current), (std::vector<std::string>{"Default", "Built In"}));
    EXPECT_STREQ(current->GetText("Hello"), "Hello");
    EXPECT_TRUE(mRoot.Root().GetTextDatabase().Equal(current));
    EXPECT_TRUE(Manager().GetBuiltInTextDatabase().Equal(current->GetFallback()));
    // The file for T exists, but the index only covers loaded databases, and asking for it does
    // not load one.
    EXPECT_EQ(Manager().GetTextDatabaseIndex("T"), -1);
}

TEST_F(TextDatabaseManagerTest, TranslationLoadedFirstStillListsDefaultFirst)
{
    Handle<TextDatabase> t = Manager().GetTextDatabase("T");
    // T needs "Default" as its fallback, so that one is loaded as well and still takes the first
    // place.
    EXPECT_EQ(Names(Manager()), (std::vector<std::string>{"Default", "T"}));
    EXPECT_EQ(Chain(t), (std::vector<std::string>{"T", "Default", "Built In"}));
    EXPECT_EQ(Manager().GetTextDatabaseIndex("T"), 1);
    // Loading a name that is already there adds no second entry.
    Manager().LoadTextDatabase("T");
    EXPECT_EQ(Manager().GetTextDatabaseCount(), 2);
    // Loading alone installs nothing.
    EXPECT_EQ(Remapped("logo.png"), "logo.png");
}

TEST_F(TextDatabaseManagerTest, SetCurrentInstallsTheTranslationOverDefault)
{
    // Loads "Default" first and then empties the record of changes, so that only the loading of T
    // and the switch itself are counted below.
    Manager().GetCurrentTextDatabase();
    mRoot.TakeKeyChanges();
    mRoot.AdvanceFrames(4);
    Manager().SetCurrentTextDatabase("T");

    Handle<TextDatabase> t = Manager().GetCurrentTextDatabase();
    EXPECT_STREQ(Manager().GetCurrentTextDatabaseName(), "T");
    EXPECT_EQ(Chain(t), (std::vector<std::string>{"T", "Default", "Built In"}));
    EXPECT_STREQ(t->GetText("Hello"), "Bonjour");
    EXPECT_STREQ(t->GetText("OnlyDefault"), "base");
    // Neither file has this key, so the text must come from the built-in database at the end of
    // the chain.
    EXPECT_NE(std::string(t->GetText("Lorem Ipsum")), "");
    EXPECT_EQ(Remapped("greeting.txt"), "greeting_t.txt");
    // Both "Default" and T remap this path, and the one made current last wins.
    EXPECT_EQ(Remapped("logo.png"), "logo_t.png");
    EXPECT_EQ(Greeting(), "bonjour");  // re-read through the new path
    EXPECT_EQ(t->GetCharacterChangeFrame(), -1);
    // Frames count from 0 and four have passed, so the switch is recorded at 4.
    EXPECT_EQ(Manager().GetSwitchFrame(), 4);
    std::vector<std::string> changes = mRoot.TakeKeyChanges();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "<all>"), 2);  // T's load and the switch
}

TEST_F(TextDatabaseManagerTest, PushingWhatIsAlreadyInTheChainChangesNothing)
{
    Manager().SetCurrentTextDatabase("T");
    mRoot.TakeKeyChanges();
    mRoot.AdvanceFrames(2);
    // These three names are the whole chain, from the middle, the front and the end.
    Manager().PushTextDatabase("Default");
    Manager().PushTextDatabase("T");
    Manager().PushTextDatabase("Built In");
    EXPECT_STREQ(Manager().GetCurrentTextDatabaseName(), "T");
    EXPECT_TRUE(mRoot.TakeKeyChanges().empty());
    // Two frames have passed since T was made current at frame 0, so a push that counted as a
    // switch would show 2.
    EXPECT_EQ(Manager().GetSwitchFrame(), 0);
}

TEST_F(TextDatabaseManagerTest, PushStacksOnTheCurrentDatabase)
{
    Manager().SetCurrentTextDatabase("T");
    Manager().PushTextDatabase("U");
    Handle<TextDatabase> u = Manager().GetCurrentTextDatabase();
    EXPECT_EQ(Chain(u), (std::vector<std::string>{"U", "T", "Default", "Built In"}));
    EXPECT_STREQ(u->GetText("Hello"), "Hallo");
    EXPECT_STREQ(u->GetText("OnlyDefault"), "base");
    EXPECT_EQ(Remapped("greeting.txt"), "greeting_t.txt");  // U remaps nothing itself

    // Back on "Default" and up again: U now falls back to "Default" alone.
    Manager().SetCurrentTextDatabase("U");
    EXPECT_EQ(Chain(Manager().GetCurrentTextDatabase()), (std::vector<std::string>{"U", "Default", "Built In"}));
}

TEST_F(TextDatabaseManagerTest, SetDefaultSwapsTheRemappingsBack)
{
    Manager().SetCurrentTextDatabase("T");
    mRoot.TakeKeyChanges();
    Manager().SetCurrentTextDatabase("Default");
    EXPECT_EQ(Remapped("greeting.txt"), "greeting.txt");
    EXPECT_EQ(Remapped("logo.png"), "logo_base.png");
    EXPECT_EQ(Remapped("banner.png"), "banner_base.png");
    EXPECT_EQ(Greeting(), "hello");
    // One announcement only, since "Default" was already loaded as T's fallback and just the
    // switch is left to report.
    EXPECT_EQ(mRoot.TakeKeyChanges(), (std::vector<std::string>{"<all>"}));

    // Setting the current database again still announces a change, where pushing it would not.
    Manager().SetCurrentTextDatabase("Default");
    EXPECT_EQ(mRoot.TakeKeyChanges(), (std::vector<std::string>{"<all>"}));
}

TEST_F(TextDatabaseManagerTest, ResetAssetRemapsLeavesOnlyTheCurrentDatabases)
{
    Manager().SetCurrentTextDatabase("Default");
    Manager().ResetAssetRemaps();
    EXPECT_EQ(Remapped("banner.png"), "banner_base.png");

    Manager().SetCurrentTextDatabase("T");
    EXPECT_EQ(Remapped("banner.png"), "banner_base.png");  // installed on top of "Default"'s
    // Drops the installed remappings and puts back those of the current database alone. T's
    // fallback has one for banner.png, but fallbacks are not consulted for it, so the path goes
    // back to itself.
    Manager().ResetAssetRemaps();
    EXPECT_EQ(Remapped("banner.png"), "banner.png");
    EXPECT_EQ(Remapped("logo.png"), "logo_t.png");
    EXPECT_EQ(Remapped("greeting.txt"), "greeting_t.txt");
}

TEST_F(TextDatabaseManagerTest, RemapsLeadingOutsideTheProjectAreRefused)
{
    KS::DebugManager& debug = mRoot.KeepDebugLog();
    AssetTest::LogCapture log;
    // One path climbs out of the project, one is absolute and one stays inside. Lines are judged
    // one by one, so the third still takes effect.
    Write("Text Database (Evil).txt", "greeting.txt=../outside.txt\nlogo.png=/etc/logo.png\nok.png=Art/ok.png\n");
    Manager().SetCurrentTextDatabase("Evil");
    EXPECT_EQ(Remapped("greeting.txt"), "greeting.txt");
    // Not "logo_base.png" either: "Default" is only a fallback here and was never made current, so
    // its remappings are not installed.
    EXPECT_EQ(Remapped("logo.png"), "logo.png");
    EXPECT_EQ(Remapped("ok.png"), "Art/ok.png");
    EXPECT_EQ(Greeting(), "hello");
    // One message for each refused line.
    ASSERT_EQ(debug.GetTotalLogCount(), 2);
    EXPECT_NE(std::string(debug.GetLogTextAbsolute(0))
                  .find("** Text database \"Evil\": the remap line \"greeting.txt=../outside.txt\" leads outside"),
              std::string::npos);
}

TEST_F(TextDatabaseManagerTest, RemovedFilesDropTheirDatabases)
{
    Manager().GetTextDatabase("T");
    Manager().GetTextDatabase("U");
    Manager().GetTextDatabase("Never");  // no file: listed, empty
    EXPECT_EQ(Names(Manager()), (std::vector<std::string>{"Default", "T", "U", "Never"}));
    Handle<TextDatabase> t = Manager().GetTextDatabase("T");

    // As the editor's file watcher does: the asset learns that its file is gone.
    std::filesystem::remove(mRoot.PathOf("Text Database (T).txt"));
    // Deleting the file is not enough. The check goes by what the asset knows, so the asset has to
    // be refreshed before it.
    mRoot.Assets().RefreshAsset("Text Database (T).txt");
    Manager().CheckForRemovedTextDBs();
    EXPECT_EQ(Names(Manager()), (std::vector<std::string>{"Default", "U"}));
    // A handle taken earlier stays usable, but its database has been emptied.
    EXPECT_TRUE(t->GetLines().empty());

    // Asking again makes a new database under the old name, empty because the file is gone, and
    // its keys then come from the fallback.
    Handle<TextDatabase> again = Manager().GetTextDatabase("T");
    EXPECT_FALSE(again.Equal(t));
    EXPECT_TRUE(again->GetLines().empty());
    EXPECT_STREQ(again->GetText("Hello"), "Hello");  // from "Default"
}

TEST_F(TextDatabaseManagerTest, ANameOfALoadedDatabasesFileFindsThatDatabase)
{
    Handle<TextDatabase> loaded = Manager().GetTextDatabase("fr_FR");
    EXPECT_EQ(TextDatabase::FileNameFor("fr.FR"), "Text Database (fr_FR).txt");
    EXPECT_EQ(TextDatabase::FileNameFor("fr FR"), "Text Database (fr FR).txt");  // a space stays
    // The dot and the slash both turn into "_" in the file name, so these names lead to one file.
    // Matching by file name keeps two databases from being made for it and overwriting each other.
    EXPECT_TRUE(Manager().GetTextDatabase("fr.FR").Equal(loaded));
    Manager().LoadTextDatabase("fr/FR");
    EXPECT_EQ(Names(Manager()), (std::vector<std::string>{"Default", "fr_FR"}));
    EXPECT_EQ(Manager().GetTextDatabaseIndex("fr.FR"), 1);
}

TEST_F(TextDatabaseManagerTest, RemovedFilesKeepDatabasesWithUnsavedChanges)
{
    // Neither this database nor the next has a file. Only the typed text, which would be lost,
    // keeps the first one in the list.
    Manager().GetTextDatabase("New")->SetText("Key", "typed");
    Manager().GetTextDatabase("Never");
    Manager().CheckForRemovedTextDBs();
    EXPECT_EQ(Names(Manager()), (std::vector<std::string>{"Default", "New"}));
    // Saving clears the unsaved state but also creates the file, so the second check keeps the
    // database for that reason.
    EXPECT_TRUE(Manager().SaveAllTextDBs());
    Manager().CheckForRemovedTextDBs();
    EXPECT_EQ(Names(Manager()), (std::vector<std::string>{"Default", "New"}));
}

TEST_F(TextDatabaseManagerTest, SaveAllWritesChangedDatabases)
{
    Manager().GetTextDatabase("U")->SetText("OnlyU", "changed");
    Manager().GetTextDatabase("New")->SetText("Key", "value");
    // Changes the file after "Default" was loaded as U's fallback. "Default" has no edits of its
    // own, so if it were saved anyway its four original lines would replace this text.
    Write("Text Database.txt", "untouched");
    EXPECT_TRUE(Manager().SaveAllTextDBs());
    // Only the edited key changes; the other line is written back as it was.
    EXPECT_EQ(AssetTest::ReadFile(mRoot.PathOf("Text Database (U).txt")), "Hello=Hallo\nOnlyU=changed\n");
    EXPECT_EQ(AssetTest::ReadFile(mRoot.PathOf("Text Database (New).txt")), "Key=value\n");
    EXPECT_EQ(AssetTest::ReadFile(mRoot.PathOf("Text Database.txt")), "untouched");
}

TEST_F(TextDatabaseManagerTest, ResetAllForgetsDatabasesAndRemappings)
{
    Manager().SetCurrentTextDatabase("T");
    // Both are taken before the reset, because the built-in database and the switch frame have to
    // survive it.
    Handle<TextDatabase> builtIn = Manager().GetBuiltInTextDatabase();
    int32_t switchFrame = Manager().GetSwitchFrame();
    Manager().ResetAllTextDBs();
    EXPECT_EQ(Manager().GetTextDatabaseList(), nullptr);
    // The name goes back to "Default" although no database is loaded at this point.
    EXPECT_STREQ(Manager().GetCurrentTextDatabaseName(), "Default");
    EXPECT_EQ(Remapped("logo.png"), "logo.png");
    EXPECT_EQ(Manager().GetSwitchFrame(), switchFrame);

    // Reloaded lazily, from the files as they are now.
    Write("Text Database.txt", "Hello=Hi again\n");
    // The text asset behind the database is still held by the asset database, so it must read the
    // new file before the manager loads from it again.
    mRoot.Assets().RefreshAsset("Text Database.txt");
    EXPECT_STREQ(mRoot.Root().GetTextDatabase()->GetText("Hello"), "Hi again");
    EXPECT_TRUE(Manager().GetBuiltInTextDatabase().Equal(builtIn));
}

TEST_F(TextDatabaseManagerTest, ShutdownClearsTheRemappings)
{
    Manager().SetCurrentTextDatabase("T");
    ASSERT_EQ(Remapped("logo.png"), "logo_t.png");
    // The remappings are kept by the asset database, which outlives the manager, so the manager
    // has to take them out as it goes.
    mRoot.Root().Release<KS::TextDatabaseManager>();
    EXPECT_EQ(Remapped("logo.png"), "logo.png");
}

TEST(TextDatabaseManagerRoot, NoManagerMeansNoDatabase)
{
    TextRoot root(KS::AppRoot::kModePlayer, false);
    // The root answers with an empty handle when it has no manager, so callers have to check it
    // before use.
    EXPECT_FALSE(root.Root().GetTextDatabase().Valid());
}

} // namespace

/*
 * Checks the asset database's registry, path rules and immediate operations, mostly through a
 * TestRoot over a temporary folder. Tests register or load assets, then look at the handles the
 * database returns, at the files on disk and at the paths the RecordingStorage has touched. Loads
 * here are blocking or synchronous, and frames are stepped just to deliver events and log lines.
 * The key an asset is registered under and the path it reports can differ in their slashes, and
 * several tests depend on that. The closing tests cover borrowing between databases, the registry
 * of asset kinds and the changed event.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/AssetChangedEvent.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetKindRegistry.h"
#include "assets/AssetTestSupport.h"
#include "core/TempFolder.h"

using namespace AssetTest;

namespace {

// Sets the process-wide internal directory for one test.
class InternalDirectory {
public:
    explicit InternalDirectory(const std::string& directory) { KS::AssetDatabase::SetInternalAssetDirectory(directory.c_str()); }
    // The directory is static and would otherwise carry over into later tests of the same process.
    ~InternalDirectory() { KS::AssetDatabase::SetInternalAssetDirectory(""); }
};

// Members are built in order and destroyed in reverse, so the folder exists before the root that
// points into it and is removed after it.
class AssetDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    std::string Folder() const { return mFolder.Path() + "/"; }
    bool Write(const std::string& name, const std::string& content) const { return WriteFile(mFolder / name, content); }

    LogCapture mLog;
    TempFolder mFolder;
    TestRoot mRoot{mFolder.Path() + "/", false};
    KS::AssetDatabase* mDatabase = mRoot.Database();
};

// A storage on a full disk: every save fails.
class FullDiskStorage : public RecordingStorage {
public:
    bool Save(const char* path, const uint8_t* bytes, uint64_t length) override
    {
        (void)path;
        (void)bytes;
        (void)length;
        return false;
    }
};

TEST(AssetSaveFailure, DesignerLogNamesTheFileInProjectTerms)
{
    LogCapture log;
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    // The empty job handle leaves the root with jobs of its own; the last argument puts the
    // failing storage in place of the usual one.
    TestRoot root(folder.Path() + "/", false, {}, Create<FullDiskStorage>(0));
    KS::DebugManager* debugLog = root.KeepDebugLog(folder / "debug");
    KS::Handle<TextFileAsset> notes = root.Database()->GetOrCreateAsset<TextFileAsset>("Texts/notes.txt");
    notes->SetContent("changed");
    KS::Handle<KS::StorageInterface> storage(root.Storage());
    struct Case {
        const char* label;
        std::function<bool()> save;
        std::string line;
    };
    // The expected lines name the files relative to the project, without the temporary folder. The
    // asset saves through the database, the project through the storage it is given.
    const Case cases[] = {
        {"asset", [&] { return root.Database()->SaveAsset(notes); },
         "Error: ** \"Texts/notes.txt\" could not be saved; the file on disk was left as it was."},
        {"project", [&] { return root.GetProject()->Save((folder / "Game.ksp").c_str(), storage, 0); },
         "Error: ** The project file \"Game.ksp\" could not be saved; the file on disk was left as it was."},
    };
    for (const Case& c : cases) {
        const int before = debugLog->GetTotalLogCount();
        EXPECT_FALSE(c.save()) << c.label;
        root.Frame();  // failures off the main thread reach the log through a job
        ASSERT_EQ(debugLog->GetTotalLogCount(), before + 1) << c.label;
        std::string line = debugLog->GetLogTextAbsolute(before);
        // Searches within the line and does not compare it whole, so text around the message does
        // not matter.
        EXPECT_NE(line.find(c.line), std::string::npos) << line;
    }
}

TEST(AssetDatabasePaths, ConvertBetweenRelativeAndAbsolute)
{
    InternalDirectory internal("/App/Resources/Assets/");
    TestRoot root("/P/", false);
    KS::AssetDatabase* database = root.Database();
    struct Case {
        const char* path;
        const char* absolute;
    };
    // The internal prefix counts only at the very start, so "x/__Internal/a.png" is an ordinary
    // project path. A colon after one letter makes a path absolute, even without a slash as in
    // "a:b", and absolute paths pass through unchanged.
    const Case cases[] = {
        {"__Internal/Fonts/a.ttf", "/App/Resources/Assets/Fonts/a.ttf"},
        {"x/__Internal/a.png", "/P/x/__Internal/a.png"},
        {"C:/x.png", "C:/x.png"},
        {"a:b", "a:b"},
        {"/tmp/x.png", "/tmp/x.png"},
        {"/P/img.png", "/P/img.png"},
        {"img.png", "/P/img.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(database->ConvertToAbsolutePath(c.path), c.absolute) << c.path;
    }
    EXPECT_EQ(database->ConvertToRelativePath("/P/img.png"), "img.png");
    // The root is removed only from the front of a path, so "/P/" further inside does not count.
    EXPECT_EQ(database->ConvertToRelativePath("/Q/P/img.png"), "/Q/P/img.png");
    // Backslashes are kept, which is why registry keys can contain them.
    EXPECT_EQ(database->ConvertToRelativePath("Art\\a.png"), "Art\\a.png");
    EXPECT_EQ(database->ConvertToRelativePath(nullptr), "");

    // Has to stay the last step, as the conversions above need the root. With no root both
    // directions return their input, while internal paths still resolve, because their directory
    // is not part of the project.
    database->mRootFolder.clear();
    EXPECT_EQ(database->ConvertToAbsolutePath("img.png"), "img.png");
    EXPECT_EQ(database->ConvertToRelativePath("/P/img.png"), "/P/img.png");
    EXPECT_EQ(database->ConvertToAbsolutePath("__Internal/a.png"), "/App/Resources/Assets/a.png");
}

TEST(AssetDatabasePaths, ClassifiesPaths)
{
    EXPECT_TRUE(KS::AssetDatabase::IsInternalPath("__Internal/b"));
    EXPECT_FALSE(KS::AssetDatabase::IsInternalPath("a/__Internal/b"));
    // A null path is accepted and belongs to neither class.
    EXPECT_FALSE(KS::AssetDatabase::IsInternalPath(nullptr));
    EXPECT_TRUE(KS::AssetDatabase::IsAbsolutePath("/x"));
    EXPECT_TRUE(KS::AssetDatabase::IsAbsolutePath("a:b"));
    EXPECT_FALSE(KS::AssetDatabase::IsAbsolutePath("x/y"));
    EXPECT_FALSE(KS::AssetDatabase::IsAbsolutePath(""));
    EXPECT_FALSE(KS::AssetDatabase::IsAbsolutePath(nullptr));
}

TEST(AssetDatabasePaths, RemapsExactSources)
{
    TestRoot root("/P/", false);
    KS::AssetDatabase* database = root.Database();
    database->RemapFilePath("a.png", "b.png");
    // A second remap of the same source replaces the first, so c.png wins.
    database->RemapFilePath("a.png", "c.png");
    database->RemapFilePath("d.png", "e.png");
    EXPECT_EQ(database->GetRemappedPath("a.png"), "c.png");
    // The source is matched with regard to case; a path without a remap comes back as it is.
    EXPECT_EQ(database->GetRemappedPath("A.png"), "A.png");
    database->RemovePathRemapping("a.png");
    EXPECT_EQ(database->GetRemappedPath("a.png"), "a.png");
    EXPECT_EQ(database->GetRemappedPath("d.png"), "e.png");
    database->ClearAllPathRemapping();
    EXPECT_EQ(database->GetRemappedPath("d.png"), "d.png");
}

TEST_F(AssetDatabaseTest, RegistersUnderTheRelativeKey)
{
    KS::Handle<TextFileAsset> hero = Create<TextFileAsset>(mRoot.Pool());
    // The key keeps the backslash while the asset's path gets a slash. A lookup has to use the
    // key's own spelling, so the slash form finds nothing.
    mDatabase->AddAsset(hero, "Art\\hero.png");
    EXPECT_STREQ(hero->GetPath(), "Art/hero.png");
    EXPECT_TRUE(mDatabase->GetAsset("Art\\hero.png").Equal(hero));
    EXPECT_FALSE(mDatabase->GetAsset("Art/hero.png").Valid());

    KS::Handle<TextFileAsset> first = Create<TextFileAsset>(mRoot.Pool());
    KS::Handle<TextFileAsset> second = Create<TextFileAsset>(mRoot.Pool());
    // The absolute path is cut down to the key "a.txt", so the next call meets the same key and
    // the second asset takes the first one's place. Lookups shorten their path in the same way.
    mDatabase->AddAsset(first, (Folder() + "a.txt").c_str());
    EXPECT_STREQ(first->GetPath(), "a.txt");
    mDatabase->AddAsset(second, "a.txt");
    EXPECT_TRUE(mDatabase->GetAsset((Folder() + "a.txt").c_str()).Equal(second));

    std::vector<KS::Handle<KS::Asset>> all;
    mDatabase->GetAllAssets(all);
    // Three assets were added, but the first was displaced, which leaves two. They come sorted by
    // key, and "A" comes before "a".
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].Equal(hero));  // "Art\\hero.png" sorts before "a.txt"
    EXPECT_TRUE(all[1].Equal(second));
}

TEST_F(AssetDatabaseTest, TypedAccessNeverGivesTheWrongClass)
{
    ASSERT_TRUE(Write("a.txt", "alpha"));
    KS::Handle<TextFileAsset> created = mDatabase->GetOrCreateAsset<TextFileAsset>("a.txt");
    ASSERT_TRUE(created.Valid());
    EXPECT_FALSE(created->Loaded());
    // The key is taken, so even CreateAsset returns the existing asset and makes no new one.
    EXPECT_TRUE(mDatabase->CreateAsset<TextFileAsset>("a.txt").Equal(created));
    EXPECT_TRUE(mDatabase->GetAsset<TextFileAsset>("a.txt").Equal(created));
    EXPECT_FALSE(mDatabase->GetAsset<KeepingAsset>("a.txt").Valid());
    // The asset is a plain TextFileAsset and cannot be had as the derived class. The other
    // direction works, as b.txt shows below.
    EXPECT_FALSE(mDatabase->GetAsset<DerivedTextAsset>("a.txt").Valid());

    // Asked for as the wrong class: no handle, but the asset's own load still runs.
    EXPECT_FALSE(mDatabase->LoadAsset<KeepingAsset>("a.txt", true).Valid());
    EXPECT_EQ(created->Content(), "alpha");

    KS::Handle<DerivedTextAsset> derived = mDatabase->GetOrCreateAsset<DerivedTextAsset>("b.txt");
    EXPECT_TRUE(mDatabase->GetAsset<TextFileAsset>("b.txt").Equal(derived));
}

TEST_F(AssetDatabaseTest, AddressableStringsAreNeverAssets)
{
    // Strings such as "text:greeting" or "list:items[1][1]" name values and not files. They are
    // refused before anything is registered or the storage is asked, which the two checks at the
    // end confirm.
    EXPECT_FALSE(mDatabase->GetAsset("text:greeting").Valid());
    EXPECT_FALSE(mDatabase->LoadAsset<TextFileAsset>("list:items[1][1]", true).Valid());
    EXPECT_FALSE(mDatabase->GetOrCreateAsset<TextFileAsset>("text:x").Valid());
    EXPECT_FALSE(mDatabase->GetOrCreateAsset<TextFileAsset>(nullptr).Valid());
    std::vector<KS::Handle<KS::Asset>> all;
    mDatabase->GetAllAssets(all);
    EXPECT_TRUE(all.empty());
    EXPECT_TRUE(mRoot.Storage()->Touched().empty());
}

TEST_F(AssetDatabaseTest, RenameMovesTheEntryAndDisplacesTheTarget)
{
    KS::Handle<TextFileAsset> moved = Create<TextFileAsset>(mRoot.Pool());
    KS::Handle<TextFileAsset> target = mDatabase->GetOrCreateAsset<TextFileAsset>("b.txt");
    // Registered under "Old\\a.txt", while its path reads "Old/a.txt".
    mDatabase->AddAsset(moved, "Old\\a.txt");
    // An unrelated asset under the slash form of the old key must survive the rename.
    KS::Handle<TextFileAsset> bystander = mDatabase->GetOrCreateAsset<TextFileAsset>("Old/a.txt");

    // The old entry has to be found by its key. Removing it by the asset's path would hit the
    // bystander, whose key is exactly that path.
    mDatabase->RenameAsset(moved, "b.txt");
    EXPECT_STREQ(moved->GetPath(), "b.txt");
    EXPECT_TRUE(mDatabase->GetAsset("b.txt").Equal(moved));
    EXPECT_FALSE(mDatabase->GetAsset("Old\\a.txt").Valid());
    EXPECT_TRUE(mDatabase->GetAsset("Old/a.txt").Equal(bystander));
    std::vector<KS::Handle<KS::Asset>> all;
    mDatabase->GetAllAssets(all);
    EXPECT_EQ(all.size(), 2u);  // target is no longer registered
    // Renaming an empty handle must do nothing; the call is here to show that it returns.
    mDatabase->RenameAsset(KS::Handle<KS::Asset>(), "c.txt");
}

TEST_F(AssetDatabaseTest, FlushDropsOnlyAssetsNothingElseHolds)
{
    ASSERT_TRUE(Write("held.txt", "h"));
    KS::Handle<TextFileAsset> held = mDatabase->LoadAsset<TextFileAsset>("held.txt", true);
    // The returned handle is thrown away, so the registry alone holds this asset and the flush may
    // drop it.
    mDatabase->GetOrCreateAsset<TextFileAsset>("dropped.txt");
    // The same trap as with the rename: this asset's path, "Dir/flushed.txt", is the key of the
    // next one. Dropping by path would lose the asset that is still held and keep the one that is
    // not.
    mDatabase->AddAsset(Create<TextFileAsset>(mRoot.Pool()), "Dir\\flushed.txt");
    KS::Handle<TextFileAsset> slashed = mDatabase->GetOrCreateAsset<TextFileAsset>("Dir/flushed.txt");

    mDatabase->FlushAssets();
    EXPECT_TRUE(mDatabase->GetAsset("held.txt").Equal(held));
    // A held asset keeps its content too; the flush does not unload it.
    EXPECT_TRUE(held->Loaded());
    EXPECT_FALSE(mDatabase->GetAsset("dropped.txt").Valid());
    EXPECT_FALSE(mDatabase->GetAsset("Dir\\flushed.txt").Valid());
    EXPECT_TRUE(mDatabase->GetAsset("Dir/flushed.txt").Equal(slashed));
}

TEST_F(AssetDatabaseTest, ReleaseDiscardsButKeepsTheRegistration)
{
    ASSERT_TRUE(Write("a.txt", "alpha"));
    KS::Handle<TextFileAsset> asset = mDatabase->LoadAsset<TextFileAsset>("a.txt", true);
    // The content goes, but the entry and the handle stay valid, so the same asset can be loaded
    // again.
    mDatabase->ReleaseAsset(asset);
    EXPECT_FALSE(asset->Loaded());
    EXPECT_TRUE(mDatabase->GetAsset("a.txt").Equal(asset));
    // An empty handle is accepted and ignored.
    mDatabase->ReleaseAsset(KS::Handle<KS::Asset>());
}

TEST_F(AssetDatabaseTest, BlockingLoadReadsTheRemappedFileAndSendsNoEvent)
{
    ASSERT_TRUE(Write("a.txt", "own"));
    ASSERT_TRUE(Write("b.txt", "replacement"));
    mDatabase->RemapFilePath("a.txt", "b.txt");
    KS::Handle<TextFileAsset> asset = mDatabase->GetOrCreateAsset<TextFileAsset>("a.txt");
    // Listens before the load, so an event would be counted if one were sent.
    KS::Handle<CountingReceiver> receiver = mRoot.Listen(asset);

    EXPECT_TRUE(mDatabase->LoadAsset<TextFileAsset>("a.txt", true).Equal(asset));
    EXPECT_EQ(asset->Content(), "replacement");
    // The asset's own file is not even opened; b.txt is the one path the storage saw.
    EXPECT_EQ(mRoot.Storage()->Touched(), std::vector<std::string>{Folder() + "b.txt"});
    // Steps the frames in which an event would arrive, since checking the count right away would
    // prove nothing.
    mRoot.FinishLoading();
    EXPECT_EQ(receiver->mCount, 0);
    // Already loaded: nothing is read again.
    mDatabase->LoadAssetData(asset, true);
    EXPECT_EQ(asset->mDecodeCount.load(), 1);
}

TEST_F(AssetDatabaseTest, AssetsThatKeepTheirBytesOwnThem)
{
    ASSERT_TRUE(Write("k.bin", "kept"));
    // The content is read after the load has returned, so the asset must hold the bytes itself and
    // not point into a buffer of the load.
    KS::Handle<KeepingAsset> kept = mDatabase->LoadAsset<KeepingAsset>("k.bin", true);
    ASSERT_TRUE(kept->Loaded());
    EXPECT_EQ(kept->Content(), "kept");
}

TEST_F(AssetDatabaseTest, FailedBlockingReadLeavesTheFailedState)
{
    KS::Handle<TextFileAsset> missing = mDatabase->LoadAsset<TextFileAsset>("missing.txt", true);
    // A failed load still gives a registered asset. Callers have to ask the asset whether it is
    // loaded, as a valid handle does not tell.
    ASSERT_TRUE(missing.Valid());
    EXPECT_TRUE(missing->IsLoadFailed());
    EXPECT_FALSE(missing->Loaded());
    EXPECT_FALSE(missing->IsLoadPending());
    EXPECT_EQ(LogCapture::Count("Loading of asset failed: missing.txt"), 1);
}

TEST_F(AssetDatabaseTest, SynchronousDatabaseLoadsAtOnce)
{
    ASSERT_TRUE(Write("a.txt", "alpha"));
    // From here on the database ignores the request not to block.
    mDatabase->SetSynchronous(true);
    KS::Handle<TextFileAsset> asset = mDatabase->LoadAsset<TextFileAsset>("a.txt", false);
    EXPECT_EQ(asset->Content(), "alpha");
    KS::Handle<CountingReceiver> receiver = mRoot.Listen(asset);
    mRoot.FinishLoading();
    EXPECT_EQ(receiver->mCount, 0);
    // Started lists reads begun by the loader job, so an empty list shows that the load did not go
    // through the queue.
    EXPECT_TRUE(mRoot.Storage()->Started().empty());
}

TEST_F(AssetDatabaseTest, ImportSettingsApplyBeforeABlockingDecode)
{
    ASSERT_TRUE(Write("a.txt", "alpha"));
    KS::Handle<TagSettings> settings = Create<TagSettings>(mRoot.Pool());
    settings->mTag = "smooth";
    // Set under the same path the asset is loaded by, and before the load, as the decode takes its
    // settings from there.
    mRoot.GetProject()->SetImportSettingsForFile("a.txt", settings);
    KS::Handle<TextFileAsset> asset = mDatabase->LoadAsset<TextFileAsset>("a.txt", true);
    EXPECT_EQ(asset->mDecodedWith, "smooth");
    // The database hands out the same settings object and no copy; a file without settings gives
    // an empty handle.
    EXPECT_TRUE(mDatabase->GetImportSettings("a.txt").Equal(settings));
    EXPECT_FALSE(mDatabase->GetImportSettings("b.txt").Valid());
}

TEST_F(AssetDatabaseTest, RefreshReloadsFailsOrOnlyAnnounces)
{
    ASSERT_TRUE(Write("a.txt", "first"));
    KS::Handle<TextFileAsset> loaded = mDatabase->LoadAsset<TextFileAsset>("a.txt", true);
    KS::Handle<TextFileAsset> idle = mDatabase->GetOrCreateAsset<TextFileAsset>("idle.txt");
    KS::Handle<CountingReceiver> loadedReceiver = mRoot.Listen(loaded);
    KS::Handle<CountingReceiver> idleReceiver = mRoot.Listen(idle);

    // Changing the file alone has no effect on the loaded asset, which keeps "first" until it is
    // refreshed.
    ASSERT_TRUE(Write("a.txt", "second"));
    mDatabase->RefreshAsset("a.txt");
    // The reload has finished when RefreshAsset returns, while its event arrives with the next
    // frame.
    EXPECT_EQ(loaded->Content(), "second");
    // An asset that was not loaded stays so, but its listeners are told that the file has changed.
    mDatabase->RefreshAsset("idle.txt");
    EXPECT_FALSE(idle->Loaded());
    mRoot.Frame();
    EXPECT_EQ(loadedReceiver->mCount, 1);
    EXPECT_EQ(idleReceiver->mCount, 1);

    // With the file gone the refresh discards the old content and marks the asset as failed. The
    // event is sent all the same, unlike after a failed queued load, so that users of the old
    // content learn of it.
    std::filesystem::remove(mFolder / "a.txt");
    mDatabase->RefreshAsset("a.txt");
    EXPECT_FALSE(loaded->Loaded());
    EXPECT_TRUE(loaded->IsLoadFailed());
    mRoot.Frame();
    EXPECT_EQ(loadedReceiver->mCount, 2);
    // Refreshing a path that no asset is registered under has no effect.
    mDatabase->RefreshAsset("unregistered.txt");
}

TEST_F(AssetDatabaseTest, SaveWritesTheAssetsOwnFile)
{
    KS::Handle<TextFileAsset> asset = mDatabase->GetOrCreateAsset<TextFileAsset>("img.txt");
    // Gives the asset content without loading it, as no img.txt exists yet.
    asset->SetContent("saved");
    EXPECT_TRUE(mDatabase->SaveAsset(asset));
    EXPECT_EQ(ReadFile(mFolder / "img.txt"), "saved");
    // A plain save tells the asset that it is not writing for an export; the flag passed to
    // WriteAssetToDisk below reaches it in the same way.
    EXPECT_FALSE(asset->mLastForExport);
    EXPECT_EQ(mRoot.Storage()->Touched(), std::vector<std::string>{Folder() + "img.txt"});

    // The export goes through the storage handed in, so the path shows up there and not in the
    // database's own list.
    KS::Handle<RecordingStorage> other = Create<RecordingStorage>(mRoot.Pool());
    EXPECT_TRUE(mDatabase->WriteAssetToDisk(asset, (mFolder / "export.txt").c_str(), true, other));
    EXPECT_TRUE(asset->mLastForExport);
    EXPECT_EQ(other->Touched(), std::vector<std::string>{mFolder / "export.txt"});
    EXPECT_EQ(ReadFile(mFolder / "export.txt"), "saved");

    EXPECT_FALSE(mDatabase->SaveAsset(KS::Handle<KS::Asset>()));
    EXPECT_FALSE(mDatabase->WriteAssetToDisk(KS::Handle<KS::Asset>(), "x", false, other));
    // The base kind has no bytes to write, which the storage refuses.
    KS::Handle<KeepingAsset> empty = mDatabase->GetOrCreateAsset<KeepingAsset>("empty.bin");
    EXPECT_FALSE(mDatabase->SaveAsset(empty));
    // The refused save must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(mFolder / "empty.bin"));
}

TEST_F(AssetDatabaseTest, ExistenceAsksTheStorage)
{
    ASSERT_TRUE(Write("a.txt", "alpha"));
    EXPECT_TRUE(mDatabase->AssetExists("a.txt"));
    EXPECT_FALSE(mDatabase->AssetExists("b.txt"));
    // Being registered is not enough: this asset exists in the database, but no file does.
    mDatabase->GetOrCreateAsset<TextFileAsset>("c.txt");
    EXPECT_FALSE(mDatabase->AssetExists("c.txt"));
}

TEST(AssetDatabaseFallback, PlayerBorrowsOnlySharableEditorAssets)
{
    LogCapture log;
    TempFolder folder;
    ASSERT_TRUE(folder.Valid() && WriteFile(folder / "scene.txt", "editor scene"));
    TestRoot editor(folder.Path() + "/", false);
    TestRoot player(folder.Path() + "/", false);
    // Lookups that find nothing in the player's registry now go on to the editor's.
    player.Database()->SetFallbackDatabase(editor.DatabaseHandle());
    KS::Handle<TextFileAsset> shared = editor.Database()->GetOrCreateAsset<TextFileAsset>("shared.txt");
    KS::Handle<PoolBoundAsset> scene = editor.Database()->GetOrCreateAsset<PoolBoundAsset>("scene.txt");

    EXPECT_TRUE(player.Database()->GetAsset("shared.txt").Equal(shared));
    EXPECT_TRUE(player.Database()->GetOrCreateAsset<TextFileAsset>("shared.txt").Equal(shared));
    // The editor has this asset, but the kind is bound to its pool, so it is not lent out and the
    // player sees nothing.
    EXPECT_FALSE(player.Database()->GetAsset("scene.txt").Valid());

    // As nothing can be borrowed, the player creates its own asset in its own pool and reads the
    // file itself.
    KS::Handle<PoolBoundAsset> own = player.Database()->LoadAsset<PoolBoundAsset>("scene.txt", true);
    ASSERT_TRUE(own.Valid());
    EXPECT_FALSE(own.Equal(scene));
    EXPECT_EQ(own->GetPool(), player.Pool());
    EXPECT_EQ(own->Content(), "editor scene");
    // Once the player has its own, that one is found.
    EXPECT_TRUE(player.Database()->GetAsset("scene.txt").Equal(own));

    // Borrowed, not registered: the player's own registry holds only its scene.
    std::vector<KS::Handle<KS::Asset>> registered;
    player.Database()->GetAllAssets(registered);
    EXPECT_EQ(registered.size(), 1u);
}

TEST(AssetKinds, FileTypeCreatesTheRegisteredClass)
{
    LogCapture log;
    TestRoot root("/P/", false);
    ASSERT_TRUE(KS::AssetKindRegistry::Register<TextFileAsset>(KS::FileType::TEXT));
    // Only a pool is passed in, yet the asset lands in the database of the root that the pool
    // belongs to.
    KS::Handle<KS::Asset> created = KS::GetOrCreateAssetByType("notes.txt", KS::FileType::TEXT, root.Pool());
    EXPECT_TRUE(KS::HandleCast<TextFileAsset>(created).Valid());
    EXPECT_TRUE(root.Database()->GetAsset<TextFileAsset>("notes.txt").Equal(created));
    EXPECT_FALSE(created->Loaded());
    // Registering null takes the class away again. The registry is shared by the whole process, so
    // leaving it set would affect other tests.
    ASSERT_TRUE(KS::AssetKindRegistry::Register(KS::FileType::TEXT, nullptr));

    // The asset is still registered under this name, but without a class for its type the call
    // gives no handle.
    EXPECT_FALSE(KS::GetOrCreateAssetByType("notes.txt", KS::FileType::TEXT, root.Pool()).Valid());
    EXPECT_FALSE(KS::GetOrCreateAssetByType("game.ksp", KS::FileType::PROJECT, root.Pool()).Valid());
    // Registration itself refuses these types, and the return value is the only sign of it.
    EXPECT_FALSE(KS::AssetKindRegistry::Register<TextFileAsset>(KS::FileType::PROJECT));
    EXPECT_FALSE(KS::AssetKindRegistry::Register<TextFileAsset>(KS::FileType::OTHER));
    EXPECT_FALSE(KS::AssetKindRegistry::Register<TextFileAsset>(KS::FileType::FileType(11)));
}

TEST(AssetChangedEvent, IdentifiesItsAsset)
{
    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::AssetChangedEvent> event = Create<KS::AssetChangedEvent>(pool);
    // Without an asset the identifier is 0. With one it is the asset's unique ID, so changes of
    // different assets can be told apart.
    EXPECT_EQ(event->GetEventIdentifier(), 0u);
    KS::Handle<TextFileAsset> asset = Create<TextFileAsset>(pool);
    event->SetAsset(asset);
    EXPECT_EQ(event->GetEventIdentifier(), asset.GetUniqueID());
}

} // namespace

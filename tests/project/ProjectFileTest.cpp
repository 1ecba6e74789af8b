/*
 * Checks what a project file keeps, refuses and repairs, and how save game slots behave on disk.
 * Round-trip tests save one Game and load the file into a second one, so a matching value can only
 * have come from the file. The tests of short, odd or legacy records build an archive entry by
 * entry, write it with WriteArchive and load that. Save game tests make a new manager whenever
 * they need one that has read no slot yet. Storage made in SetUp is shared by all of them and
 * records the paths written through it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../core/TempFolder.h"
#include "../support/TestRootBuilder.h"
#include "assets/AsepriteAssetImportSettings.h"
#include "assets/AudioSetAssetImportSettings.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImageAssetImportSettings.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/GenericStorage.h"
#include "core/StringObject.h"
#include "core/TypeMap.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "network/NetworkSync.h"
#include "project/AchievementManager.h"
#include "project/Project.h"
#include "project/SaveGameManager.h"

namespace {

using KS::ExportPackageList;

// Counts every object a file makes through its type id.
class CountedObject : public KS::Object {
public:
    // Static because the factory is a plain function that gets nothing but a pool. A test that
    // reads the count has to set it to zero first.
    static inline int sCreated = 0;
    static KS::Object* Factory(int32_t pool)
    {
        ++sCreated;
        return KS::ObjectTracker::GetInstance()->CreateObject<CountedObject>(pool);
    }
};

// Records every path written, then writes it.
class RecordingStorage : public KS::GenericStorage {
public:
    bool Save(const char* path, const uint8_t* bytes, uint64_t length) override
    {
        // Recorded before the write is tried, so a write that fails is listed too.
        saved.emplace_back(path);
        return KS::GenericStorage::Save(path, bytes, length);
    }
    std::vector<std::string> saved;
};

// Adds a 32-bit value as an entry, low byte first. A size below 4 stores only the leading bytes
// and so makes a record that is too short: 0x41400000 with size 2 stores 00 00. The size must not
// exceed 4, the length of the local buffer.
int32_t AddWord(KS::Archive& archive, int32_t type, int32_t parent, uint32_t word, size_t size = 4)
{
    uint8_t bytes[4];
    KS::StoreLittleEndian32(bytes, word);
    return archive.Add(type, parent, bytes, size, true);
}

// The 64-bit counterpart of AddWord, with a size of at most 8: the value 11 with size 4 stores 0B
// 00 00 00.
int32_t AddWide(KS::Archive& archive, int32_t type, int32_t parent, uint64_t value, size_t size = 8)
{
    uint8_t bytes[8];
    KS::StoreLittleEndian64(bytes, value);
    return archive.Add(type, parent, bytes, size, true);
}

int32_t AddByte(KS::Archive& archive, int32_t type, int32_t parent, uint8_t value)
{
    return archive.Add(type, parent, &value, 1, true);
}

// Adds an entry that counts for its type and as a parent for others, not for its one-byte payload.
// A parent of -1 places an entry at the top level.
int32_t AddMarker(KS::Archive& archive, int32_t type, int32_t parent)
{
    return archive.Add(type, parent, "", 1, true);
}

// A root holding a project and its achievements, over a temporary folder.
class ProjectFileTest : public ::testing::Test {
protected:
    // A complete root that a test can create a second time as the target of a load. The builder
    // has to be declared first, because the initialisers of the other members use it.
    struct Game {
        TestRootBuilder builder;
        KS::Handle<KS::Project> project = builder.Add<KS::Project>();
        KS::Handle<KS::AchievementManager> achievements = builder.Add<KS::AchievementManager>();
    };

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a folder to write into.
        ASSERT_TRUE(mFolder.Valid());
        mStorage = mGame.builder.Make<RecordingStorage>();
    }

    KS::Handle<KS::Archive> NewArchive() const { return mGame.builder.Make<KS::Archive>(); }

    // Encodes the archive and writes it with a plain stream, so the recording storage does not
    // list it. A file of the same name is replaced, which lets loops reuse one name.
    std::string WriteArchive(const std::string& name, const KS::Handle<KS::Archive>& archive)
    {
        KS::ByteBuffer bytes;
        EXPECT_TRUE(archive->EncodeBuffer(bytes));
        const std::string path = mFolder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()), std::streamsize(bytes.Size()));
        return path;
    }

    TempFolder mFolder;
    Game mGame;
    KS::Handle<RecordingStorage> mStorage;
};

TEST_F(ProjectFileTest, ImportSettingsOfAnotherRegisteredTypeAreRefused)
{
    constexpr int32_t kComponentType = 'TCMP';
    // The type is known to the type map but is no kind of import settings. Its factory counts, so
    // the test can tell an object that was made and thrown away from one that was not made.
    KS::TypeMap::RegisterType(kComponentType, &CountedObject::Factory);
    CountedObject::sCreated = 0;

    KS::Handle<KS::Archive> archive = NewArchive();
    int32_t list = AddMarker(*archive, 'IMPT', -1);
    // The stored size includes the terminator: "Images/Refused.png" has 18 characters, so 19
    // bytes.
    int32_t refused = archive->Add('IPTH', list, "Images/Refused.png", 19, true);
    AddMarker(*archive, kComponentType, refused);
    int32_t kept = archive->Add('IPTH', list, "Images/Kept.png", 16, true);
    int32_t settings = AddMarker(*archive, 'IAIS', kept);
    // This single byte becomes mSmoothScaling, which shows that the entry after the refused one is
    // still read in full.
    AddByte(*archive, 'SCAL', settings, 1);
    archive->Add('IPTH', list, "Images/Bare.png", 16, true);  // no settings under it
    const std::string path = WriteArchive("Imports.ksp", archive);

    ASSERT_TRUE(mGame.project->Load(path.c_str(), mStorage));
    EXPECT_EQ(CountedObject::sCreated, 0) << "nothing of the other type is made";
    EXPECT_FALSE(mGame.project->GetImportSettingsForFile("Images/Refused.png").Valid());
    EXPECT_FALSE(mGame.project->GetImportSettingsForFile("Images/Bare.png").Valid());
    KS::Handle<KS::AssetImportSettings> loaded = mGame.project->GetImportSettingsForFile("Images/Kept.png");
    ASSERT_TRUE(loaded.Valid());
    auto* image = dynamic_cast<KS::ImageAssetImportSettings*>(loaded.Get());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->mSmoothScaling);

    // The type map is shared by the whole process, so the registration is taken back before other
    // tests load files.
    KS::TypeMap::RegisterType(kComponentType, nullptr);
}

TEST_F(ProjectFileTest, EveryImportSettingsKindSurvivesSaveAndLoad)
{
    KS::Handle<KS::ImageAssetImportSettings> image = mGame.builder.Make<KS::ImageAssetImportSettings>();
    image->mSmoothScaling = true;
    image->mRemoveAlphaFringing = true;
    KS::Handle<KS::FlipbookAssetImportSettings> flipbook = mGame.builder.Make<KS::FlipbookAssetImportSettings>();
    // 12.75 has an exact float form, so the loaded value can be compared for equality.
    flipbook->mFramesPerSecond = 12.75f;
    flipbook->mLoop = true;
    flipbook->mRemoveAlphaFringing = true;
    KS::Handle<KS::AsepriteAssetImportSettings> aseprite = mGame.builder.Make<KS::AsepriteAssetImportSettings>();
    aseprite->mImportEveryTopLevelGroup = true;
    KS::Handle<KS::AudioSetAssetImportSettings> audio = mGame.builder.Make<KS::AudioSetAssetImportSettings>();
    audio->SetAudioSetAssetPath("Sounds/Rain.aset");  // this root has no asset database to load it
    mGame.project->SetImportSettingsForFile("Images/Hero.png", image);
    mGame.project->SetImportSettingsForFile("Anim/Walk.flip", flipbook);
    mGame.project->SetImportSettingsForFile("Sprites/Hero.aseprite", aseprite);
    mGame.project->SetImportSettingsForFile("Sounds/Rain.aset", audio);
    const std::string path = mFolder / "Imports.ksp";
    // The last argument is the id of an export target; 0 names none and writes the whole project.
    ASSERT_TRUE(mGame.project->Save(path.c_str(), mStorage, 0));

    Game other;
    ASSERT_TRUE(other.project->Load(path.c_str(), mStorage));
    // The cast checks the kind as well as the values: it gives null if the file brought back
    // settings of another type.
    auto* loadedImage =
        dynamic_cast<KS::ImageAssetImportSettings*>(other.project->GetImportSettingsForFile("Images/Hero.png").Get());
    ASSERT_NE(loadedImage, nullptr);
    EXPECT_TRUE(loadedImage->mSmoothScaling);
    EXPECT_TRUE(loadedImage->mRemoveAlphaFringing);
    auto* loadedFlipbook =
        dynamic_cast<KS::FlipbookAssetImportSettings*>(other.project->GetImportSettingsForFile("Anim/Walk.flip").Get());
    ASSERT_NE(loadedFlipbook, nullptr);
    EXPECT_EQ(loadedFlipbook->mFramesPerSecond, 12.75f);
    EXPECT_TRUE(loadedFlipbook->mLoop);
    EXPECT_TRUE(loadedFlipbook->mRemoveAlphaFringing);
    auto* loadedAseprite = dynamic_cast<KS::AsepriteAssetImportSettings*>(
        other.project->GetImportSettingsForFile("Sprites/Hero.aseprite").Get());
    ASSERT_NE(loadedAseprite, nullptr);
    EXPECT_TRUE(loadedAseprite->mImportEveryTopLevelGroup);
    auto* loadedAudio = dynamic_cast<KS::AudioSetAssetImportSettings*>(
        other.project->GetImportSettingsForFile("Sounds/Rain.aset").Get());
    ASSERT_NE(loadedAudio, nullptr);
    EXPECT_STREQ(loadedAudio->GetAudioSetAssetPath(), "Sounds/Rain.aset");
}

TEST_F(ProjectFileTest, ShortImportSettingsRecordsLoadWithDefaults)
{
    KS::Handle<KS::Archive> archive = NewArchive();
    int32_t list = AddMarker(*archive, 'IMPT', -1);
    // The inner call adds the path entry first and returns its id, which becomes the parent of the
    // settings entry.
    int32_t flipbook = AddMarker(*archive, 'FAIS', archive->Add('IPTH', list, "Walk.flip", 10, true));
    // The two bytes stored are both zero. Taking them as a value would give a wrong speed, so the
    // record is passed over and the default of 30 stays.
    AddWord(*archive, 'FBSP', flipbook, 0x41400000u, 2);  // half of 12.0
    archive->Add('FBLP', flipbook, nullptr, 0, true);
    int32_t image = AddMarker(*archive, 'IAIS', archive->Add('IPTH', list, nullptr, 0, true));  // no path
    archive->Add('SCAL', image, nullptr, 0, true);
    // Even a settings entry with no payload at all creates settings of its type; the entry's type
    // is enough.
    archive->Add('IAIS', archive->Add('IPTH', list, "Empty.png", 10, true), nullptr, 0, true);
    const std::string path = WriteArchive("ShortImports.ksp", archive);

    ASSERT_TRUE(mGame.project->Load(path.c_str(), mStorage));
    auto* walk = dynamic_cast<KS::FlipbookAssetImportSettings*>(mGame.project->GetImportSettingsForFile("Walk.flip").Get());
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->mFramesPerSecond, 30.0f);
    EXPECT_FALSE(walk->mLoop);
    auto* unnamed = dynamic_cast<KS::ImageAssetImportSettings*>(mGame.project->GetImportSettingsForFile("").Get());
    ASSERT_NE(unnamed, nullptr) << "a path entry without payload names the path \"\"";
    EXPECT_FALSE(unnamed->mSmoothScaling);
    EXPECT_NE(dynamic_cast<KS::ImageAssetImportSettings*>(mGame.project->GetImportSettingsForFile("Empty.png").Get()),
              nullptr);
}

TEST_F(ProjectFileTest, SharedSessionVariablesAndListsHaveTheirOwnEntry)
{
    // Adds a network component to the root. The base part, with its builder, is constructed before
    // this member, so the initialiser can use it.
    struct NetworkGame : Game {
        KS::Handle<KS::NetworkSync> sync = builder.Add<KS::NetworkSync>();
    };
    NetworkGame game;
    const uint64_t score = game.sync->GetVariables()->Create("score", 7.0);
    const uint64_t players = game.sync->GetLists()->CreateList();
    game.sync->GetLists()->SetListName(players, "Players");
    // Goes into the project's own database, so that the load can show whether the two sets of
    // variables get mixed up.
    game.project->mVariables->Create("lives", 3.0);
    const std::string path = mFolder / "Shared.ksp";
    ASSERT_TRUE(game.project->Save(path.c_str(), mStorage, 0));

    KS::ByteBuffer bytes;
    ASSERT_TRUE(mStorage->Load(path.c_str(), bytes));
    KS::Handle<KS::Archive> archive = NewArchive();
    ASSERT_TRUE(archive->DecodeBuffer(std::move(bytes)));
    // At least five, since more entries may follow; only the first five and their order are fixed
    // here.
    ASSERT_GE(archive->GetChildCount(-1), 5);
    const int32_t expected[] = {'VRDB', 'SYSV', 'LIST', 'NSYN', 'SCRN'};
    for (int32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(archive->GetChildType(-1, n), expected[n]) << n;
    }
    int32_t shared = archive->FindChildIDByType('NSYN', -1);
    // The shared variables and lists reuse the types 'VRDB' and 'LIST', and only their place under
    // 'NSYN' tells them from the project's own entries at the top level.
    ASSERT_EQ(archive->GetChildCount(shared), 2);
    EXPECT_EQ(archive->GetChildType(shared, 0), 'VRDB');
    EXPECT_EQ(archive->GetChildType(shared, 1), 'LIST');

    NetworkGame other;
    ASSERT_TRUE(other.project->Load(path.c_str(), mStorage));
    ASSERT_TRUE(other.sync->GetVariables()->Exists(score));
    EXPECT_EQ(other.sync->GetVariables()->Get(score), 7.0);
    EXPECT_STREQ(other.sync->GetLists()->GetListName(players), "Players");
    EXPECT_FALSE(other.project->mVariables->Exists(score)) << "the project keeps its own variables";
    EXPECT_TRUE(other.project->mVariables->Exists("lives"));
    EXPECT_FALSE(other.sync->GetVariables()->Exists("lives"));

    // Reset has to reach into the network component too and drop the shared variables and lists,
    // while the system variable for the player slot must exist afterwards.
    other.project->Reset();
    EXPECT_FALSE(other.sync->GetVariables()->Exists(score));
    EXPECT_EQ(other.sync->GetLists()->GetList(players), nullptr);
    EXPECT_TRUE(other.project->mSystemVariables->Exists(KS::PROJ_NETWORK_PLAYER_SLOT_VAR_NAME));
}

TEST_F(ProjectFileTest, ShortChannelRecordsAreSkippedAndKeepDefaults)
{
    KS::Handle<KS::Archive> archive = NewArchive();
    int32_t list = AddMarker(*archive, 'CHAL', -1);
    // The slots run from 0 to 127, so 128 and 200 lie outside, and 0xFFFFFFFF would be -1 as a
    // signed index. The two cases for slot 3 have a valid number but a record of 2 bytes or none.
    const struct {
        uint32_t index;
        size_t size;
    } refused[] = {{128, 4}, {200, 4}, {0xFFFFFFFFu, 4}, {3, 2}, {3, 0}};
    for (const auto& channel : refused) {
        int32_t entry = AddMarker(*archive, 'CHAE', list);
        // Size 0 stands for a channel entry with no index record under it at all.
        if (channel.size > 0) {
            AddWord(*archive, 'CHNI', entry, channel.index, channel.size);
        }
        // Each refused channel gets a proper name, so the index is the only reason to skip it.
        KS::CopyStringToArchive(archive, 'CHNN', "Refused", entry);
    }
    int32_t shortColor = AddMarker(*archive, 'CHAE', list);
    AddWord(*archive, 'CHNI', shortColor, 5);
    // A colour is four floats, 16 bytes. With only half of them the channel is kept and its colour
    // stays at the default, 1 in all four parts; taking the zeros would show as black or
    // transparent.
    AddWide(*archive, 'CHNC', shortColor, 0);  // 8 of the 16 bytes
    KS::CopyStringToArchive(archive, 'CHNN', "Five", shortColor);
    int32_t last = AddMarker(*archive, 'CHAE', list);
    // The highest slot, with neither colour nor name: it loads as active and its name is the empty
    // string.
    AddWord(*archive, 'CHNI', last, 127);
    AddMarker(*archive, 'MISC', list);  // not a channel
    const std::string path = WriteArchive("Channels.ksp", archive);

    ASSERT_TRUE(mGame.project->Load(path.c_str(), mStorage));
    // The order follows the file, and the refused entries leave no gaps in it.
    EXPECT_EQ(mGame.project->mChannelOrder, (std::vector<int32_t>{5, 127}));
    EXPECT_FALSE(mGame.project->IsChannelActive(3));
    ASSERT_TRUE(mGame.project->IsChannelActive(5));
    float rgba[4] = {};
    mGame.project->GetChannelColor(5, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), (std::vector<float>{1, 1, 1, 1}));
    ASSERT_TRUE(mGame.project->GetChannelName(5).Valid());
    EXPECT_STREQ(mGame.project->GetChannelName(5)->CString(), "Five");
    EXPECT_TRUE(mGame.project->IsChannelActive(127));
    EXPECT_STREQ(mGame.project->GetChannelName(127)->CString(), "");
}

TEST_F(ProjectFileTest, LastChannelIndexOutsideTheSlotsOrShortIsNotTaken)
{
    // A full record outside 0 to 127 gives 0, and uint32_t(-3) checks that a value negative as a
    // signed number is caught as well. A record of 2 bytes is not read at all, so the project
    // keeps what it had, 9.
    const struct {
        uint32_t stored;
        size_t size;
        int32_t expected;
    } cases[] = {{42, 4, 42}, {127, 4, 127}, {128, 4, 0}, {500, 4, 0}, {uint32_t(-3), 4, 0}, {42, 2, 9}};
    for (const auto& test : cases) {
        // Preset to a value other than 0, so that an index reset to 0 can be told from one left
        // alone.
        mGame.project->mLastChannelIndex = 9;
        KS::Handle<KS::Archive> archive = NewArchive();
        AddWord(*archive, 'NIDX', -1, test.stored, test.size);
        const std::string path = WriteArchive("Last.ksp", archive);
        ASSERT_TRUE(mGame.project->Load(path.c_str(), mStorage));
        EXPECT_EQ(mGame.project->mLastChannelIndex, test.expected) << test.stored << " in " << test.size;
    }
    // A channel added after a refused index lands inside the slots.
    int32_t added = mGame.project->AddChannel();
    EXPECT_GE(added, 0);
    EXPECT_LT(added, KS::Project::kChannelCount);
}

TEST_F(ProjectFileTest, ShortTargetAndAchievementRecordsKeepDefaults)
{
    KS::Handle<KS::Archive> archive = NewArchive();
    int32_t targets = AddMarker(*archive, 'EPRT', -1);
    // Four of the eight bytes would still spell out 11, so it is the length that has to rule this
    // target out.
    AddWide(*archive, 'EPKG', targets, 11, 4);  // too short to be an id
    AddWide(*archive, 'EPKG', targets, 0);      // no target has id 0
    int32_t target = AddWide(*archive, 'EPKG', targets, 12);
    AddWord(*archive, 'EPTY', target, ExportPackageList::kWeb, 2);
    // 480 is 0x1E0 and would fit into the three bytes stored, yet the record must be refused for
    // its length and the id stay 0.
    AddWord(*archive, 'STID', target, 480, 3);
    AddWord(*archive, 'IMAX', target, 512, 1);
    int32_t achievements = AddMarker(*archive, 'ACHM', -1);
    // The eight bytes hold a complete 77, but the record needs more, so the id is not taken from
    // them.
    int32_t achievement = AddWide(*archive, 'ACH1', achievements, 77, 8);  // shorter than a record
    AddWord(*archive, 'TYPE', achievement, KS::AchievementManager::PERCENTAGE, 2);
    KS::CopyStringToArchive(archive, 'ACHN', "Gold", achievement);
    const std::string path = WriteArchive("ShortTargets.ksp", archive);

    ASSERT_TRUE(mGame.project->Load(path.c_str(), mStorage));
    const auto& loaded = mGame.project->mExportPackages.GetAll();
    // Of the three targets in the file only the one with id 12 is left. Its own short records do
    // not remove it; they leave their fields at the defaults.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].id, 12u);
    EXPECT_EQ(loaded[0].type, ExportPackageList::kWindows);
    EXPECT_EQ(loaded[0].steamAppID, 0u);
    EXPECT_EQ(loaded[0].qualitySettings.maxImageDimension, 0);
    // The record is unreadable, so the achievement comes back with a fresh variable and the default type.
    ASSERT_EQ(mGame.achievements->GetAchievementCount(), 1);
    uint64_t id = mGame.achievements->GetAchievement(0);
    EXPECT_NE(id, 77u);
    EXPECT_STREQ(mGame.achievements->GetAchievementName(id), "Gold");
    EXPECT_EQ(mGame.achievements->GetAchievementType(id), KS::AchievementManager::ALL_OR_NOTHING);
    // An achievement's id is also the id of a variable in the project, so the fresh id must exist
    // there.
    EXPECT_TRUE(mGame.project->mVariables->Exists(id));
}

TEST_F(ProjectFileTest, ChannelsTargetsClocksAndAchievementsSurviveSaveAndLoad)
{
    KS::Project& project = *mGame.project;
    // New channels take the index after the last one, so 99 leads to 100 and then 101.
    project.mLastChannelIndex = 99;
    const int32_t first = project.AddChannel();
    const int32_t second = project.AddChannel();
    ASSERT_EQ(first, 100);
    ASSERT_EQ(second, 101);
    // Quarters and eighths have exact float forms, so the comparison after loading can be exact.
    const float color[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    project.SetChannelColor(first, color);
    project.SetChannelName(second, "Ambience");
    float secondColor[4] = {};
    // The second channel's colour is not set here; the one AddChannel gave it is read back and has
    // to survive like a chosen one.
    project.GetChannelColor(second, secondColor);
    // Empties the list first, so that it holds just the two targets made below, in that order.
    project.mExportPackages.Clear();
    uint64_t web = project.mExportPackages.CreateNewExportPackage();
    project.mExportPackages.SetExportPackageType(web, ExportPackageList::kWeb);
    project.mExportPackages.SetExportPackageName(web, "Browser");
    // The two values are clampImages and maxImageDimension.
    project.mExportPackages.SetExportPackageQualitySettings(web, KS::ExportQualitySettings{true, 2048});
    project.mExportPackages.SetExternalDeploymentAddress(web, "lantern-moth");
    project.mExportPackages.SetExportPackageStartScenePath(web, "Rooms/Hall.sne");
    uint64_t desktop = project.mExportPackages.CreateNewExportPackage();
    project.mExportPackages.SetExportPackageType(desktop, ExportPackageList::kLinux);
    project.mExportPackages.SetExportPackageSteamAppID(desktop, 480);
    project.mExportPackages.SetExportPackageSignEnabled(desktop, true);
    project.mExportPackages.SetExportPackageNotarizeEnabled(desktop, true);
    project.mExportPackages.SetExportPackageSigningIdentity(desktop, "Developer ID");
    project.mExportPackages.SetExportPackageNotarizationProfile(desktop, "notary");
    project.AddClock("Slow", 0.5f);
    project.AddClock("Fast", 3.0f);
    uint64_t gold = mGame.achievements->CreateNewAchievement("Gold", KS::AchievementManager::PERCENTAGE);
    // The value is kept in the project variable with the achievement's id, where the last check of
    // this test finds it as 0.5.
    mGame.achievements->SetAchievementValue(gold, 0.5f);
    uint64_t silver = mGame.achievements->CreateNewAchievement("Silver", KS::AchievementManager::INCREMENTAL);
    const std::string path = mFolder / "Full.ksp";
    ASSERT_TRUE(project.Save(path.c_str(), mStorage, 0));

    Game other;
    ASSERT_TRUE(other.project->Load(path.c_str(), mStorage));
    EXPECT_EQ(other.project->mChannelOrder, (std::vector<int32_t>{first, second}));
    float rgba[4] = {};
    other.project->GetChannelColor(first, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), std::vector<float>(color, color + 4));
    other.project->GetChannelColor(second, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), std::vector<float>(secondColor, secondColor + 4));
    ASSERT_TRUE(other.project->GetChannelName(second).Valid());
    EXPECT_STREQ(other.project->GetChannelName(second)->CString(), "Ambience");
    // The first channel was not renamed, so the name given by AddChannel has to come back.
    EXPECT_STREQ(other.project->GetChannelName(first)->CString(), "New Custom Channel");
    EXPECT_EQ(other.project->mLastChannelIndex, project.mLastChannelIndex);

    const auto& targets = other.project->mExportPackages.GetAll();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].id, web);
    EXPECT_EQ(targets[0].type, ExportPackageList::kWeb);
    EXPECT_STREQ(targets[0].name->CString(), "Browser");
    EXPECT_TRUE(targets[0].qualitySettings.clampImages);
    EXPECT_EQ(targets[0].qualitySettings.maxImageDimension, 2048);
    EXPECT_STREQ(other.project->mExportPackages.GetExternalDeploymentAddress(web), "lantern-moth");
    EXPECT_STREQ(other.project->mExportPackages.GetExportPackageStartScenePath(web), "Rooms/Hall.sne");
    EXPECT_EQ(targets[1].id, desktop);
    EXPECT_EQ(targets[1].type, ExportPackageList::kLinux);
    EXPECT_EQ(targets[1].steamAppID, 480u);
    EXPECT_TRUE(targets[1].signEnabled);
    EXPECT_TRUE(targets[1].notarizeEnabled);
    EXPECT_STREQ(other.project->mExportPackages.GetExportPackageSigningIdentity(desktop), "Developer ID");
    EXPECT_STREQ(other.project->mExportPackages.GetExportPackageNotarizationProfile(desktop), "notary");

    // Two clocks were added, and the project has one besides them. All three are compared by
    // position, so their order has to survive too.
    ASSERT_EQ(other.project->mClocks.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(other.project->mClocks[n].id, project.mClocks[n].id) << n;
        EXPECT_EQ(other.project->mClocks[n].timeScale, project.mClocks[n].timeScale) << n;
        EXPECT_STREQ(other.project->mClocks[n].name->CString(), project.mClocks[n].name->CString()) << n;
    }

    ASSERT_EQ(other.achievements->GetAchievementCount(), 2);
    // Achievements keep their ids and their order, because the ids also name the variables that
    // hold their values.
    EXPECT_EQ(other.achievements->GetAchievement(0), gold);
    EXPECT_EQ(other.achievements->GetAchievement(1), silver);
    EXPECT_STREQ(other.achievements->GetAchievementName(silver), "Silver");
    EXPECT_EQ(other.achievements->GetAchievementType(gold), KS::AchievementManager::PERCENTAGE);
    EXPECT_EQ(other.achievements->GetAchievementType(silver), KS::AchievementManager::INCREMENTAL);
    EXPECT_EQ(other.project->mVariables->Get(gold), 0.5);
}

TEST_F(ProjectFileTest, AnExportCopyHoldsOnlyItsTargetWithoutSigning)
{
    ExportPackageList& list = mGame.project->mExportPackages;
    list.Clear();
    uint64_t kept = list.CreateNewExportPackage();
    list.SetExportPackageSignEnabled(kept, true);
    list.SetExportPackageSigningIdentity(kept, "Developer ID");
    list.SetExternalDeploymentAddress(kept, "lantern-moth");
    list.SetExportPackageStartScenePath(kept, "Meadow.sne");
    // A second target that must not turn up in the copy.
    list.CreateNewExportPackage();
    const std::string path = mFolder / "Export.ksp";
    // Passing a target's id writes a copy for that target alone. Signing choice, signing identity
    // and deployment address are left out of it, while the id and the start scene stay.
    ASSERT_TRUE(mGame.project->Save(path.c_str(), mStorage, kept));

    Game other;
    ASSERT_TRUE(other.project->Load(path.c_str(), mStorage));
    const auto& targets = other.project->mExportPackages.GetAll();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].id, kept);
    EXPECT_FALSE(targets[0].signEnabled);
    EXPECT_STREQ(other.project->mExportPackages.GetExportPackageSigningIdentity(kept), "");
    EXPECT_STREQ(other.project->mExportPackages.GetExternalDeploymentAddress(kept), "");
    EXPECT_STREQ(other.project->mExportPackages.GetExportPackageStartScenePath(kept), "Meadow.sne")
        << "the played export starts on its target's scene";
}

TEST_F(ProjectFileTest, ALegacyFileWithoutTargetsGetsWindowsAndWeb)
{
    // The Steam id sits at the top level in such a file and goes to the Windows target only; the
    // web target gets 0 in both cases.
    const struct {
        bool steam;
        uint32_t expectedSteam;
    } cases[] = {{true, 480}, {false, 0}};
    for (const auto& test : cases) {
        KS::Handle<KS::Archive> archive = NewArchive();
        // An archive of no entries at all is no project file.
        AddWord(*archive, 'NIDX', -1, 0);
        if (test.steam) {
            AddWord(*archive, 'STID', -1, 480);
        }
        const std::string path = WriteArchive("Legacy.ksp", archive);
        ASSERT_TRUE(mGame.project->Load(path.c_str(), mStorage));
        // Both cases load into the same project. The second one still finds two targets, now with
        // a Steam id of 0, so a load replaces the earlier list and does not add to it.
        const auto& targets = mGame.project->mExportPackages.GetAll();
        ASSERT_EQ(targets.size(), 2u);
        EXPECT_EQ(targets[0].type, ExportPackageList::kWindows);
        EXPECT_STREQ(targets[0].name->CString(), "Windows");
        EXPECT_EQ(targets[0].steamAppID, test.expectedSteam);
        EXPECT_EQ(targets[1].type, ExportPackageList::kWeb);
        EXPECT_STREQ(targets[1].name->CString(), "Web");
        EXPECT_EQ(targets[1].steamAppID, 0u);
        EXPECT_TRUE(targets[1].qualitySettings.clampImages);
        EXPECT_EQ(targets[1].qualitySettings.maxImageDimension, 1024);
        EXPECT_NE(targets[0].id, targets[1].id);
        EXPECT_NE(targets[0].id, 0u);
    }
}

TEST_F(ProjectFileTest, LegacyTargetTypesAreConverted)
{
    // Types 0 to 3 each have a counterpart. An unknown 9 and a missing record both become Windows,
    // and where both records exist, 'EPTY' decides: legacy 1 with kLinux gives kLinux and not
    // kWeb.
    const struct {
        int32_t legacy;  // -1: no 'TYPE' entry
        int32_t current;  // -1: no 'EPTY' entry
        int32_t expected;
    } cases[] = {
        {0, -1, ExportPackageList::kWindows},     {1, -1, ExportPackageList::kWeb},
        {2, -1, ExportPackageList::kConsole},     {3, -1, ExportPackageList::kKestrineHub},
        {9, -1, ExportPackageList::kWindows},     {-1, -1, ExportPackageList::kWindows},
        {1, ExportPackageList::kLinux, ExportPackageList::kLinux},  // the current entry wins
    };
    KS::Handle<KS::Archive> archive = NewArchive();
    int32_t list = AddMarker(*archive, 'EPRT', -1);
    for (size_t n = 0; n < std::size(cases); ++n) {
        // Ids start at 100 because a target with id 0 is skipped on load, which would shift the
        // positions compared below.
        int32_t entry = AddWide(*archive, 'EPKG', list, 100 + n);
        if (cases[n].legacy >= 0) {
            AddWord(*archive, 'TYPE', entry, uint32_t(cases[n].legacy));
        }
        if (cases[n].current >= 0) {
            AddWord(*archive, 'EPTY', entry, uint32_t(cases[n].current));
        }
    }
    const std::string path = WriteArchive("LegacyTypes.ksp", archive);
    ASSERT_TRUE(mGame.project->Load(path.c_str(), mStorage));
    const auto& targets = mGame.project->mExportPackages.GetAll();
    ASSERT_EQ(targets.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n) {
        EXPECT_EQ(targets[n].id, 100 + n);
        EXPECT_EQ(targets[n].type, cases[n].expected) << "legacy " << cases[n].legacy;
    }
}

// Save games -------------------------------------------------------------------

class SaveGameTest : public ProjectFileTest {
protected:
    // Each manager starts without knowledge of any slot, so what it reports must come from the
    // file it reads. Without a folder, the call that sets the path is left out completely.
    KS::Handle<KS::SaveGameManager> NewManager(bool withFolder)
    {
        KS::Handle<KS::SaveGameManager> manager = mGame.builder.Make<KS::SaveGameManager>();
        manager->SetStorage(mStorage);
        if (withFolder) {
            manager->SetSaveGamePath(mSaves.c_str());
        }
        return manager;
    }
    void SetUp() override
    {
        // The base part makes the storage that NewManager hands to its managers, so it runs first.
        ProjectFileTest::SetUp();
        mSaves = mFolder / "Saves";
        std::filesystem::create_directory(mSaves);
    }
    int32_t Pool() const { return mGame.builder.Pool(); }

    std::string mSaves;
};

TEST_F(SaveGameTest, SlotFilesStayInTheSaveFolderWhateverTheTitle)
{
    // The title goes into the name of the slot file, so these try parent steps with both kinds of
    // slash, a plain subfolder, an absolute path and no title at all.
    const char* titles[] = {"../../Escape", "Lantern/Moth", "..\\..\\Escape", "..", "/etc/passwd", ""};
    for (const char* title : titles) {
        mGame.project->mTitle->Set(title);
        KS::Handle<KS::SaveGameManager> manager = NewManager(true);
        // Emptied for each title, so that exactly one entry stands for the one Save below.
        mStorage->saved.clear();
        manager->Save(4, KS::SaveGameManager::kSaveVariables, Pool());
        ASSERT_EQ(mStorage->saved.size(), 1u) << title;
        // Resolves parent steps and links on both sides, so the real folders are compared and not
        // their spelling.
        const std::filesystem::path written = std::filesystem::weakly_canonical(mStorage->saved[0]);
        EXPECT_EQ(written.parent_path(), std::filesystem::weakly_canonical(mSaves)) << title;
        EXPECT_TRUE(std::filesystem::exists(written)) << title;
    }
    std::vector<std::filesystem::path> outside;
    // The check above sees only the recorded path. This one looks at the folder itself, where
    // nothing but "Saves" may lie.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path())) {
        if (entry.path().filename() != "Saves") {
            outside.push_back(entry.path());
        }
    }
    EXPECT_TRUE(outside.empty());
}

TEST_F(SaveGameTest, WithoutASaveFolderSlotsAreRefused)
{
    mGame.project->mVariables->Create("Score", 3.0);
    // Covers a null path, an empty one and a path that was not set at all. The cast gives the list
    // one element type, which a bare nullptr beside string literals would not.
    for (const char* folder : {static_cast<const char*>(nullptr), "", "unset"}) {
        KS::Handle<KS::SaveGameManager> manager = NewManager(false);
        // Null is replaced by "" before the comparison, because a std::string must not be built
        // from a null pointer.
        if (std::string(folder != nullptr ? folder : "") != "unset") {
            manager->SetSaveGamePath(folder);
        }
        mStorage->saved.clear();
        // An empty path is the sign that there is no slot file. The four calls after it then have
        // to return without writing anything through the storage.
        EXPECT_EQ(manager->GetSlotFilePath(0, Pool()), "") << (folder != nullptr ? folder : "null");
        manager->Save(0, KS::SaveGameManager::kSaveVariables, Pool());
        manager->Load(0, Pool());
        manager->Delete(0, Pool());
        manager->ClearAllSaveData(Pool());
        EXPECT_TRUE(mStorage->saved.empty()) << (folder != nullptr ? folder : "null");
        EXPECT_EQ(manager->GetMetaData(0).type, -1);
    }
}

TEST_F(SaveGameTest, SlotsAreWrittenRestoredAsAMergeAndCleared)
{
    KS::VariableDatabase& variables = *mGame.project->mVariables;
    mGame.project->mTitle->Set("Lantern Moth");
    uint64_t score = variables.Create("Score", 3.0);
    KS::Handle<KS::SaveGameManager> writer = NewManager(true);
    writer->Save(1, KS::SaveGameManager::kSaveVariables, Pool());
    writer->Save(2, KS::SaveGameManager::kSaveVariables, Pool());
    const std::string slot1 = writer->GetSlotFilePath(1, Pool());
    // The name is made of the title, the slot number and the ending: slot 1 of "Lantern Moth" is
    // "Lantern Moth Slot 1.save".
    EXPECT_EQ(slot1, mSaves + "/Lantern Moth Slot 1.save");
    ASSERT_TRUE(std::filesystem::exists(slot1));

    // Changed after saving, so that a restore has something to undo: the score goes from 10 back
    // to 3, while the bonus, unknown to the save, keeps its value.
    variables.UpdateValue(score, 10.0);
    uint64_t bonus = variables.Create("Bonus", 1.0);  // not in the save
    KS::Handle<KS::SaveGameManager> reader = NewManager(true);
    // The type -1 means that the manager has no data for the slot. A new manager reports it even
    // for a slot whose file exists, until the slot is read.
    EXPECT_EQ(reader->GetMetaData(1).type, -1) << "not read yet";
    reader->Restore(1, Pool());
    EXPECT_EQ(variables.Get(score), 3.0);
    EXPECT_EQ(variables.Get(bonus), 1.0);
    KS::SaveGameManager::MetaData meta = reader->GetMetaData(1);
    EXPECT_EQ(meta.type, KS::SaveGameManager::kSaveVariables);
    EXPECT_GT(meta.time, 0);
    // Restoring a slot without a file must leave it at -1 and do no more.
    reader->Restore(7, Pool());  // no such slot
    EXPECT_EQ(reader->GetMetaData(7).type, -1);

    reader->Delete(1, Pool());
    EXPECT_EQ(reader->GetMetaData(1).type, -1);
    variables.UpdateValue(score, 20.0);
    // The manager that deleted the slot would answer from its own state, so another one reads the
    // file to show that the data is gone from disk too.
    KS::Handle<KS::SaveGameManager> again = NewManager(true);
    again->Restore(1, Pool());
    EXPECT_EQ(again->GetMetaData(1).type, -1) << "the slot file was emptied";
    // The score was set to 20 just before, so an unchanged 20 proves that the emptied file
    // restored nothing.
    EXPECT_EQ(variables.Get(score), 20.0);

    // Slot 2 was never read by this manager: its file becomes one zero byte.
    again->ClearAllSaveData(Pool());
    // The older manager is used here only to get the path. Clearing leaves the file in place, so
    // its size can be checked.
    EXPECT_EQ(std::filesystem::file_size(writer->GetSlotFilePath(2, Pool())), 1u);
    KS::Handle<KS::SaveGameManager> last = NewManager(true);
    // A file of one byte has to be read as an empty slot: no metadata appears and the score stays
    // at 20.
    last->Restore(2, Pool());
    EXPECT_EQ(last->GetMetaData(2).type, -1);
    EXPECT_EQ(variables.Get(score), 20.0);
}

} // namespace

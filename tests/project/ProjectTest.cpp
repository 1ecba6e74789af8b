/*
 * Checks that a KS::Project keeps its settings, texts, clocks, variables, lists, channels and
 * export targets intact when it is saved, loaded, reset or duplicated. The fixture gives each test
 * a pool, a new project and a storage over a temporary folder. Most file tests either save through
 * the project and inspect the result, or build an archive by hand, encode it to disk and pass its
 * path to Load. The copy tests change one side after Duplicate and read the other, so a shared
 * object would show up as an unwanted change.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "../core/TempFolder.h"
#include "../support/TestRootBuilder.h"
#include "project/Project.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "data/ListDatabase.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"

namespace {

// GoogleTest builds a new instance for each TEST_F, so changes to mProject don't carry over to the
// next test. The ObjectTracker behind it is a singleton shared by the whole process, which is why
// each test works in a pool created for it.
class ProjectTest : public ::testing::Test {
protected:
    // The folder is checked first because a fatal failure in SetUp makes GoogleTest skip the test
    // body, which would otherwise work with unset handles. The pool must exist before the two
    // objects that are created in it.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        mPool = KS::ObjectTracker::GetInstance()->CreatePool();
        mProject = KS::ObjectTracker::GetInstance()->CreateObject<KS::Project>(mPool);
        // Held through the interface type because that is what Project's Load and Save are given.
        mStorage = KS::ObjectTracker::GetInstance()->CreateObject<KS::GenericStorage>(mPool);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        std::string path = mFolder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can load the path. Binary mode keeps newline bytes in archive data from
        // being translated on Windows. Writing to an existing name replaces the old content, which
        // lets a loop reuse one file name.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    KS::Handle<KS::Archive> NewArchive() const
    {
        return KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(mPool);
    }

    // Encodes the archive and passes its bytes to WriteFile with an explicit length, because
    // encoded data holds zero bytes that would end a C string early. A failed encoding is reported
    // with EXPECT, since the ASSERT macros can only be used in functions that return void.
    std::string WriteArchive(const std::string& name, const KS::Handle<KS::Archive>& archive)
    {
        KS::ByteBuffer bytes;
        EXPECT_TRUE(archive->EncodeBuffer(bytes));
        std::string path = WriteFile(name, std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
        return path;
    }

    // The saved file read back as an archive.
    KS::Handle<KS::Archive> ReadArchive(const std::string& path)
    {
        KS::ByteBuffer bytes;
        EXPECT_TRUE(mStorage->Load(path.c_str(), bytes));
        KS::Handle<KS::Archive> archive = NewArchive();
        // Decoding consumes the buffer by move, so bytes must not be used after this call.
        EXPECT_TRUE(archive->DecodeBuffer(std::move(bytes)));
        return archive;
    }

    TempFolder mFolder;
    int32_t mPool = 0;
    KS::Handle<KS::Project> mProject;
    KS::Handle<KS::StorageInterface> mStorage;
};

TEST_F(ProjectTest, NewProjectHasTheDocumentedSettings)
{
    EXPECT_EQ(mProject->mStageWidth, 1024);
    EXPECT_EQ(mProject->mStageHeight, 768);
    EXPECT_EQ(mProject->mOriginLocation, KS::Project::kOriginCenter);
    EXPECT_EQ(mProject->mResizeBehavior, KS::Project::kPreserveAspect);
    EXPECT_EQ(mProject->mGridUnits, 50);
    EXPECT_EQ(mProject->mRulerUnits, 100);
    EXPECT_FALSE(mProject->mAntiAliasing);
    EXPECT_TRUE(mProject->mAnalyticsEnabled);
    EXPECT_STREQ(mProject->mTitle->CString(), "");
    EXPECT_STREQ(mProject->GetStartScenePath(), "");
    // A fatal check, because the next lines index the vector and would be undefined on an empty
    // one. A new project already holds one clock, with id 0.
    ASSERT_EQ(mProject->mClocks.size(), 1u);
    EXPECT_EQ(mProject->mClocks[0].id, 0u);
    EXPECT_STREQ(mProject->mClocks[0].name->CString(), "Default");
}

TEST_F(ProjectTest, UnreadableFilesLeaveTheProjectAsItWas)
{
    // 300 differs from the default width of 1024, so a Load that reset the project before noticing
    // the unreadable file would be caught.
    mProject->mStageWidth = 300;
    const std::string emptyFile = WriteFile("empty.ksp", "");
    // The three paths cover different failures: no such file, a file of zero bytes, and a
    // directory where a file is expected.
    for (const std::string& path : {mFolder / "missing.ksp", emptyFile, mFolder.Path()}) {
        EXPECT_FALSE(mProject->Load(path.c_str(), mStorage)) << path;
        EXPECT_EQ(mProject->mStageWidth, 300) << path;
    }
    // A null path and an empty storage handle must give false rather than be dereferenced.
    EXPECT_FALSE(mProject->Load(nullptr, mStorage));
    EXPECT_FALSE(mProject->Load(emptyFile.c_str(), KS::Handle<KS::StorageInterface>()));
}

// Half a project is no project: a file that is no archive, or a saved one cut
// short, is refused whole rather than loaded as a new or a partial project.
TEST_F(ProjectTest, BytesThatAreNoArchiveOrAreCutShortDoNotLoad)
{
    KS::Handle<KS::Archive> archive = NewArchive();
    KS::CopyStringToArchive(archive, 'TITL', "Lantern Moth", -1);
    // Two little-endian 32-bit values, ruler units first: 64 for the ruler and 32 for the grid.
    const uint8_t grid[8] = {64, 0, 0, 0, 32, 0, 0, 0};
    archive->Add('GRID', -1, grid, sizeof grid, true);
    KS::ByteBuffer bytes;
    ASSERT_TRUE(archive->EncodeBuffer(bytes));
    const std::string whole(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    // Loading the intact bytes first proves that the archive itself is acceptable, so the refusals
    // below come from the damage alone.
    ASSERT_TRUE(mProject->Load(WriteFile("Whole.ksp", whole).c_str(), mStorage)) << "the file before it is damaged";
    EXPECT_STREQ(mProject->mTitle->CString(), "Lantern Moth");

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a magic alone", "KSAR"},
        {"text", "This is no project file, only words that are long enough to fill a header."},
        {"the header alone", whole.substr(0, 12)},
        {"cut inside the entry table", whole.substr(0, 40)},
        {"cut inside the data", whole.substr(0, whole.size() - 3)},
    };
    // Both values are set again in each round, so one case can't hide behind the result of the one
    // before. A grid of 7 is neither the 32 in the file nor the default 50, so it reveals a
    // partial load as well as a reset.
    for (const auto& test : cases) {
        mProject->mTitle->Set("Before");
        mProject->mGridUnits = 7;
        EXPECT_FALSE(mProject->Load(WriteFile("Damaged.ksp", test.bytes).c_str(), mStorage)) << test.name;
        EXPECT_STREQ(mProject->mTitle->CString(), "Before") << test.name;
        EXPECT_EQ(mProject->mGridUnits, 7) << test.name;
    }
}

TEST_F(ProjectTest, ANewProjectIsSavedWithItsSettingsEntriesInOrder)
{
    const std::string path = mFolder / "New.ksp";
    ASSERT_TRUE(mProject->Save(path.c_str(), mStorage, 0));
    KS::Handle<KS::Archive> archive = ReadArchive(path);
    // The order is part of the check, because children are compared by position. These are
    // multi-character literals, plain integers to the compiler, which is why they fit in an
    // int32_t array.
    const int32_t expected[] = {'VRDB', 'SYSV', 'LIST', 'SCRN', 'GRID', 'ANTI', 'AENA',
                                'MCPE', 'MCPP', 'ACHM', 'TLST', 'NIDX', 'EPRT'};
    // Must be fatal: the loop runs to the archive's own count and would read past the end of
    // expected if the archive had more entries.
    ASSERT_EQ(archive->GetChildCount(-1), int32_t(std::size(expected)));
    for (int32_t n = 0; n < archive->GetChildCount(-1); ++n) {
        EXPECT_EQ(archive->GetChildType(-1, n), expected[n]) << n;
    }
    const auto* screen = static_cast<const uint8_t*>(archive->GetAtIndex('SCRN', 0));
    // Four 32-bit values make 16 bytes. Checking the length first keeps the reads at offsets 0 to
    // 12 inside the entry.
    ASSERT_EQ(archive->GetLength(archive->GetID('SCRN', 0)), 16u);
    EXPECT_EQ(KS::LoadLittleEndian32(screen), 1024u);
    EXPECT_EQ(KS::LoadLittleEndian32(screen + 4), 768u);
    EXPECT_EQ(KS::LoadLittleEndian32(screen + 8), 1u);
    EXPECT_EQ(KS::LoadLittleEndian32(screen + 12), 3u);
    const auto* grid = static_cast<const uint8_t*>(archive->GetAtIndex('GRID', 0));
    EXPECT_EQ(KS::LoadLittleEndian32(grid), 100u);  // ruler first
    EXPECT_EQ(KS::LoadLittleEndian32(grid + 4), 50u);
    EXPECT_EQ(*static_cast<const uint8_t*>(archive->GetAtIndex('ANTI', 0)), 0);
    EXPECT_EQ(*static_cast<const uint8_t*>(archive->GetAtIndex('AENA', 0)), 1);
    EXPECT_EQ(*static_cast<const uint8_t*>(archive->GetAtIndex('MCPE', 0)), 0);
    EXPECT_EQ(KS::LoadLittleEndian32(static_cast<const uint8_t*>(archive->GetAtIndex('MCPP', 0))), 8080u);
    EXPECT_EQ(KS::LoadLittleEndian32(static_cast<const uint8_t*>(archive->GetAtIndex('NIDX', 0))), 0u);
    // These entries are written even when they have nothing below them. The new project does have
    // its default clock, so an empty TLST also shows that this clock is left out of the file.
    for (int32_t marker : {'TLST', 'ACHM', 'EPRT'}) {
        EXPECT_EQ(archive->GetChildCount(archive->GetID(marker, 0)), 0) << marker;
    }
    // System variables use the same VRDB entry type as the project's own, and only the SYSV parent
    // tells them apart. Being nested, this VRDB isn't counted among the top-level children above.
    int32_t system = archive->GetID('SYSV', 0);
    ASSERT_EQ(archive->GetChildCount(system), 1);
    EXPECT_EQ(archive->GetChildType(system, 0), 'VRDB');
}

// Reset treats the two databases differently: project variables are dropped, while system
// variables stay and keep their current values. Load in turn replaces system values with those
// from the file and fills in whatever the file lacks.
TEST_F(ProjectTest, SystemVariablesAlwaysExistAndOutliveAReset)
{
    const struct {
        const char* name;
        double value;
    } expected[] = {{"time", 0.0},   {"deltaTime", 0.0}, {"realTime", 0.0},
                    {"mouseX", 0.0}, {"mouseY", 0.0},    {"networkPlayerSlot", -1.0}};
    EXPECT_EQ(mProject->mVariables->GetSourceTag(), KS::VariableSource::kProject);
    EXPECT_EQ(mProject->mSystemVariables->GetSourceTag(), KS::VariableSource::kSystem);
    mProject->mVariables->Create("Score", 3.0);
    // 12 differs from the starting value 0, so finding it after Reset proves that the variable was
    // kept and not created anew.
    mProject->mSystemVariables->UpdateValue(mProject->mSystemVariables->GetIdentifier("mouseX"), 12.0);
    mProject->Reset();
    EXPECT_FALSE(mProject->mVariables->Exists("Score"));
    for (const auto& variable : expected) {
        EXPECT_TRUE(mProject->mSystemVariables->Exists(variable.name)) << variable.name;
    }
    EXPECT_EQ(mProject->mSystemVariables->Get("mouseX"), 12.0);

    // A file whose system variables lack some gets them back with their starting values.
    KS::Handle<KS::Archive> archive = NewArchive();
    int32_t system = archive->Add('SYSV', -1, "", 1, true);
    KS::Handle<KS::VariableDatabase> partial =
        KS::ObjectTracker::GetInstance()->CreateObject<KS::VariableDatabase>(mPool);
    partial->Create("time", 5.0);
    // Passing system as the parent places the database under SYSV, the layout that Save produces.
    partial->Serialize(archive, system, false);
    const std::string path = WriteArchive("System.ksp", archive);
    ASSERT_TRUE(mProject->Load(path.c_str(), mStorage));
    EXPECT_EQ(mProject->mSystemVariables->Get("time"), 5.0);
    // Only time was in the file, so it has 5. The others must be back at their starting values:
    // mouseX, still 12 before this load, is expected to read 0, and networkPlayerSlot -1.
    for (const auto& variable : expected) {
        ASSERT_TRUE(mProject->mSystemVariables->Exists(variable.name)) << variable.name;
        if (std::string(variable.name) != "time") {
            EXPECT_EQ(mProject->mSystemVariables->Get(variable.name), variable.value) << variable.name;
        }
    }
}

// The settings changed here differ from their defaults, so a value that was not written or not
// read would show up as the default in the loaded project. The company is left unset on purpose to
// cover a text that has no entry.
TEST_F(ProjectTest, SettingsAndClocksSurviveSaveAndLoad)
{
    mProject->mStageWidth = 1280;
    mProject->mStageHeight = 720;
    mProject->mOriginLocation = KS::Project::kOriginBottomLeft;
    mProject->mResizeBehavior = KS::Project::kStretchToFill;
    mProject->mTitle->Set("Lantern Moth");
    mProject->mCopyright->Set("(c) the makers");
    mProject->mStartScenePath->Set("Scenes/Start.sne");
    mProject->mGridUnits = 32;
    mProject->mRulerUnits = 64;
    mProject->mAntiAliasing = true;
    mProject->mAnalyticsEnabled = false;
    KS::Project::ClockRecord clock;
    clock.name = KS::StringObject::CreateFromCString("Slow", mPool);
    // The id fills all eight bytes with different values, so a cut to 32 bits or a swapped byte
    // order would be noticed. The scale 0.5 is exact in binary, which allows the plain equality
    // check after loading.
    clock.id = 0x1122334455667788u;
    clock.timeScale = 0.5f;
    mProject->mClocks.push_back(clock);
    // The returned id is used again on the loaded project, so variable ids as well as names and
    // values must survive the file.
    uint64_t score = mProject->mVariables->Create("Inventory/Coins", 42.0);
    const std::string path = mFolder / "Saved.ksp";
    ASSERT_TRUE(mProject->Save(path.c_str(), mStorage, 0));

    // A second project is used so that the expected values can only have come from the file, not
    // from what was set above.
    KS::Handle<KS::Project> loaded = KS::ObjectTracker::GetInstance()->CreateObject<KS::Project>(mPool);
    ASSERT_TRUE(loaded->Load(path.c_str(), mStorage));
    EXPECT_EQ(loaded->mStageWidth, 1280);
    EXPECT_EQ(loaded->mStageHeight, 720);
    EXPECT_EQ(loaded->mOriginLocation, KS::Project::kOriginBottomLeft);
    EXPECT_EQ(loaded->mResizeBehavior, KS::Project::kStretchToFill);
    EXPECT_STREQ(loaded->mTitle->CString(), "Lantern Moth");
    EXPECT_STREQ(loaded->mCompany->CString(), "");  // not written, so the default stays
    EXPECT_STREQ(loaded->mCopyright->CString(), "(c) the makers");
    EXPECT_STREQ(loaded->GetStartScenePath(), "Scenes/Start.sne");
    EXPECT_EQ(loaded->mGridUnits, 32);
    EXPECT_EQ(loaded->mRulerUnits, 64);
    EXPECT_TRUE(loaded->mAntiAliasing);
    EXPECT_FALSE(loaded->mAnalyticsEnabled);
    // The default clock is not in the file; it comes back from the reset.
    ASSERT_EQ(loaded->mClocks.size(), 2u);
    EXPECT_EQ(loaded->mClocks[0].id, 0u);
    EXPECT_EQ(loaded->mClocks[1].id, 0x1122334455667788u);
    EXPECT_EQ(loaded->mClocks[1].timeScale, 0.5f);
    EXPECT_STREQ(loaded->mClocks[1].name->CString(), "Slow");
    EXPECT_EQ(loaded->mVariables->Get(score), 42.0);
    EXPECT_STREQ(loaded->mVariables->GetName(score), "Inventory/Coins");
    EXPECT_TRUE(loaded->mSystemVariables->Exists("networkPlayerSlot"));
}

// Damage inside single entries is handled differently from a damaged archive: Load still succeeds,
// and an entry too short for its fields leaves the default in place.
TEST_F(ProjectTest, ShortEntriesAreSkippedAndTextsNeverReadPastTheirEnd)
{
    KS::Handle<KS::Archive> archive = NewArchive();
    // 12 bytes are four short of the 16 that a full SCRN entry takes, so the width must stay 1024
    // instead of being read from the bytes present.
    const uint8_t shortScreen[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    archive->Add('SCRN', -1, shortScreen, sizeof shortScreen, true);
    // The length 12 covers just the letters and leaves out the terminating zero, so the reader has
    // to stop at the entry's length.
    archive->Add('TITL', -1, "Unterminated", 12, true);
    archive->Add('GRID', -1, shortScreen, 4, true);
    int32_t clocks = archive->Add('TLST', -1, "", 1, true);
    // The buffer is reused for all three TMID entries. The first is expected to load as 99
    // although the buffer is set to 0 before encoding, so the archive must hold its own bytes by
    // then.
    uint8_t id[8];
    KS::StoreLittleEndian64(id, 99);
    archive->Add('TMID', clocks, id, sizeof id, true);  // no scale and no name
    archive->Add('TMID', clocks, id, 4, true);           // too short to be an id
    KS::StoreLittleEndian64(id, 0);
    archive->Add('TMID', clocks, id, sizeof id, true);  // the default clock is never read
    const std::string path = WriteArchive("Damaged.ksp", archive);

    ASSERT_TRUE(mProject->Load(path.c_str(), mStorage));
    EXPECT_EQ(mProject->mStageWidth, 1024);
    EXPECT_EQ(mProject->mGridUnits, 50);
    EXPECT_STREQ(mProject->mTitle->CString(), "Unterminated");
    // Of the three TMID entries only the first counts: the second is too short and the third has
    // id 0. With the default clock from the reset that makes two. Clock 99 has no scale or name
    // entry, so it gets 1.0 and an empty text.
    ASSERT_EQ(mProject->mClocks.size(), 2u);
    EXPECT_EQ(mProject->mClocks[1].id, 99u);
    EXPECT_EQ(mProject->mClocks[1].timeScale, 1.0f);
    EXPECT_STREQ(mProject->mClocks[1].name->CString(), "");
}

TEST_F(ProjectTest, LoadingOrResettingLeavesTheTextsOfACopyAlone)
{
    // This copy lives in the same pool as the original, so a difference in pools can't be what
    // keeps their texts apart.
    KS::Handle<KS::Project> copy = mProject->Duplicate(mPool);
    KS::Handle<KS::Archive> archive = NewArchive();
    KS::CopyStringToArchive(archive, 'TITL', "From the file", -1);
    const std::string path = WriteArchive("Titled.ksp", archive);
    ASSERT_TRUE(mProject->Load(path.c_str(), mStorage));
    EXPECT_STREQ(mProject->mTitle->CString(), "From the file");
    EXPECT_STREQ(copy->mTitle->CString(), "");

    // The second copy is taken after the load and goes to another pool. It must own a title there,
    // since the original's title is emptied by the Reset that follows.
    const int32_t playerPool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::Project> player = mProject->Duplicate(playerPool);
    ASSERT_TRUE(player->mTitle.Valid());
    EXPECT_EQ(player->mTitle->GetPool(), playerPool);
    mProject->Reset();
    EXPECT_STREQ(mProject->mTitle->CString(), "");
    EXPECT_STREQ(player->mTitle->CString(), "From the file");
}

TEST_F(ProjectTest, SaveReportsAStorageThatCannotWrite)
{
    // Save has to pass on the failure of a file that can't be opened, here because its folder
    // doesn't exist. A null path and an empty storage handle are likewise answered with false.
    EXPECT_FALSE(mProject->Save((mFolder / "no-such-folder/Game.ksp").c_str(), mStorage, 0));
    EXPECT_FALSE(mProject->Save(nullptr, mStorage, 0));
    EXPECT_FALSE(mProject->Save((mFolder / "Game.ksp").c_str(), KS::Handle<KS::StorageInterface>(), 0));
}

TEST_F(ProjectTest, DuplicateCopiesTheSettingsIntoAnotherPool)
{
    mProject->mStageHeight = 600;
    mProject->mOriginLocation = KS::Project::kOriginBottomLeft;
    mProject->mAntiAliasing = true;
    mProject->mStartScenePath->Set("Scenes/Start.sne");
    KS::Project::ClockRecord clock;
    clock.id = 77;
    clock.timeScale = 2.0f;
    mProject->mClocks.push_back(clock);

    // The id stays valid in the copy, where it is used to change the value. Lives goes from 3 to 1
    // there and must still be 3 in the original.
    uint64_t lives = mProject->mVariables->Create("Lives", 3.0);

    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::Project> copy = mProject->Duplicate(pool);
    ASSERT_TRUE(copy.Valid());
    // The game changes its own copy of the variables, never the editor's.
    ASSERT_FALSE(copy->mVariables.Equal(mProject->mVariables));
    EXPECT_EQ(copy->mVariables->GetPool(), pool);
    copy->mVariables->UpdateValue(lives, 1.0);
    EXPECT_EQ(mProject->mVariables->Get(lives), 3.0);
    EXPECT_EQ(copy->mSystemVariables->GetSourceTag(), KS::VariableSource::kSystem);
    EXPECT_EQ(copy->GetPool(), pool);
    EXPECT_EQ(copy->mStageHeight, 600);
    EXPECT_EQ(copy->mOriginLocation, KS::Project::kOriginBottomLeft);
    EXPECT_TRUE(copy->mAntiAliasing);
    EXPECT_STREQ(copy->GetStartScenePath(), "Scenes/Start.sne");
    // Equal compares which object the handles refer to, not the text. The paths read the same, yet
    // they must be separate strings.
    EXPECT_FALSE(copy->mStartScenePath.Equal(mProject->mStartScenePath)) << "the copy keeps texts of its own";
    ASSERT_EQ(copy->mClocks.size(), 2u);
    EXPECT_EQ(copy->mClocks[1].id, 77u);
    EXPECT_EQ(copy->mClocks[1].timeScale, 2.0f);
}

// A play-mode copy's export targets hold strings of the copy's pool: set or
// renamed there, they leave the editor's targets alone.
TEST_F(ProjectTest, DuplicateGivesTheExportTargetsStringsOfTheCopysPool)
{
    // A reference, so the calls below change the project's own list and not a local copy of it.
    KS::ExportPackageList& targets = mProject->mExportPackages;
    const uint64_t named = targets.CreateNewExportPackage();
    targets.SetExportPackageName(named, "Desktop");
    targets.SetExportPackageSigningIdentity(named, "Studio");
    targets.SetExportPackageNotarizationProfile(named, "Notary");
    targets.SetExportPackageStartScenePath(named, "Scenes/Demo.sne");
    targets.SetExternalDeploymentAddress(named, "studio/game");
    targets.SetExportPackageType(named, KS::ExportPackageList::kWeb);
    targets.SetExportPackageQualitySettings(named, KS::ExportQualitySettings{true, 512});
    // This target gets no texts, which covers the copying of unset handles next to the filled ones
    // of the first target.
    const uint64_t bare = targets.CreateNewExportPackage();

    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::Project> copy = mProject->Duplicate(pool);
    KS::ExportPackageList& copied = copy->mExportPackages;
    ASSERT_EQ(copied.GetAll().size(), 2u);
    using Field = KS::Handle<KS::StringObject> KS::ExportPackageList::ExportPackage::*;
    // Pointers to members let one loop run the same checks on all five texts of both targets. A
    // new text field of ExportPackage has to be added here to be covered.
    const Field fields[] = {&KS::Project::ExportPackage::name, &KS::Project::ExportPackage::signingIdentity,
                            &KS::Project::ExportPackage::notarizationProfile,
                            &KS::Project::ExportPackage::startScenePath,
                            &KS::Project::ExportPackage::externalDeploymentAddress};
    for (size_t target = 0; target < 2; ++target) {
        for (Field field : fields) {
            const KS::Handle<KS::StringObject>& original = targets.GetAll()[target].*field;
            const KS::Handle<KS::StringObject>& text = copied.GetAll()[target].*field;
            // An unset text must stay unset in the copy instead of becoming an empty string. The
            // check is fatal because the block below uses both handles once text is valid.
            ASSERT_EQ(text.Valid(), original.Valid());
            if (text.Valid()) {
                EXPECT_EQ(text->GetPool(), pool);
                EXPECT_STREQ(text->CString(), original->CString());
            }
        }
    }
    // Ids are the same in both lists, so named and bare address the matching targets in the copy.
    // Renaming the first covers replacing a text, and naming the second covers creating one where
    // there was none.
    copied.SetExportPackageName(named, "Web");
    copied.SetExportPackageName(bare, "Console");
    EXPECT_STREQ(targets.GetExportPackageName(named), "Desktop");
    EXPECT_EQ(targets.GetExportPackageName(bare), nullptr);
    EXPECT_EQ(copied.GetAll()[1].name->GetPool(), pool) << "a text first set in the copy is made in its pool";
    EXPECT_EQ(copied.GetExportPackageType(named), KS::ExportPackageList::kWeb);
    EXPECT_EQ(copied.GetExportPackageQualitySettings(named).maxImageDimension, 512);
}

// The order matters: the list is saved while it has its row, then copied, then cleared in the
// copy, and only afterwards reset and loaded in the original. The same id must find the list in
// the copy and again after loading.
TEST_F(ProjectTest, ListsAreSavedLoadedCopiedAndResetWithTheProject)
{
    EXPECT_EQ(mProject->mLists->GetSourceTag(), KS::VariableSource::kProject);
    uint64_t id = mProject->mLists->CreateList();
    mProject->mLists->SetListName(id, "Inventory");
    mProject->mLists->Push(id, KS::ListDatabase::ListItem::Text("Sword", mPool));
    const std::string path = mFolder / "Lists.ksp";
    ASSERT_TRUE(mProject->Save(path.c_str(), mStorage, 0));

    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::Project> copy = mProject->Duplicate(pool);
    ASSERT_FALSE(copy->mLists.Equal(mProject->mLists));
    EXPECT_EQ(copy->mLists->GetPool(), pool);
    EXPECT_STREQ(copy->mLists->GetListName(id), "Inventory");
    copy->mLists->ClearList(id);  // the game changes its own copy
    EXPECT_EQ(mProject->mLists->GetListRowCount(id), 1);

    mProject->Reset();
    // Confirms that the list is really gone, so the name and item read after Load must come from
    // the file.
    EXPECT_EQ(mProject->mLists->GetList(id), nullptr);
    ASSERT_TRUE(mProject->Load(path.c_str(), mStorage));
    EXPECT_STREQ(mProject->mLists->GetListName(id), "Inventory");
    EXPECT_STREQ(mProject->mLists->Get(id, 0, 0).text->CString(), "Sword");
}

// Uses the project registered in the editor root instead of mProject, because the clocks are
// passed to the TimeManager found through the project's root.
TEST_F(ProjectTest, ClocksReachTheTimeManagerOfTheProjectsRoot)
{
    KS::Handle<KS::AppRoot> root = KS::GetEditorRoot(true);
    ASSERT_TRUE(root.Valid());
    KS::Handle<KS::Project> project = root->Get<KS::Project>();
    KS::Project::ClockRecord clock;
    clock.id = 1234;
    clock.timeScale = 0.25f;
    project->mClocks.push_back(clock);

    // Adding to mClocks alone isn't what the test relies on: this call is the step that hands the
    // records to the TimeManager.
    project->SyncClocksToTimeManager();
    ASSERT_TRUE(root->Get<KS::TimeManager>()->HasClock(1234));
    EXPECT_EQ(root->Get<KS::TimeManager>()->GetClock(1234).scale, 0.25f);

    // Resetting works on both sides without another sync: the project is back to its one default
    // clock, and the TimeManager has dropped 1234 and also keeps one.
    project->ResetClocks();
    EXPECT_EQ(project->mClocks.size(), 1u);
    EXPECT_FALSE(root->Get<KS::TimeManager>()->HasClock(1234));
    EXPECT_EQ(root->Get<KS::TimeManager>()->GetClockCount(), 1u);
}

// The endpoint set by the user is returned only once the root has a transport mode set. Without a
// root, or with a root whose mode was not set, the answer stays "5000" whatever endpoint was
// stored.
TEST_F(ProjectTest, APlaytestJoinsTheLocalPortUnlessTheRootHasATransport)
{
    mProject->SetEditorPlaytestPeerEndpoint("192.168.1.20:7000");
    EXPECT_STREQ(mProject->GetActiveJoinEndpoint(), "5000") << "a pool without a root has no transport";
    TestRootBuilder builder(KS::AppRoot::kModeEditor);
    KS::Handle<KS::Project> project = builder.Add<KS::Project>();
    project->SetEditorPlaytestPeerEndpoint("192.168.1.20:7000");
    EXPECT_STREQ(project->GetActiveJoinEndpoint(), "5000");
    builder.Root().SetPlayerTransportMode(1);
    EXPECT_STREQ(project->GetActiveJoinEndpoint(), "192.168.1.20:7000");
    // With the transport still on, an empty handle must give an empty string, so callers can use
    // the result without a null check.
    project->mPlaytestPeerEndpoint = KS::Handle<KS::StringObject>();
    EXPECT_STREQ(project->GetActiveJoinEndpoint(), "");
}

TEST_F(ProjectTest, ChannelNamesAreKeptPerSlotCopiedAndDroppedByReset)
{
    mProject->SetChannelName(0, "Unused");  // a channel not in use takes no name
    EXPECT_FALSE(mProject->GetChannelName(0).Valid());
    // 0 and 127 are the first and last valid channels. Adding a channel gives it a default name,
    // and only then does SetChannelName take effect on it.
    mProject->AddChannelToIndex(0);
    mProject->AddChannelToIndex(127);
    EXPECT_STREQ(mProject->GetChannelName(0)->CString(), "New Custom Channel");
    mProject->SetChannelName(0, "Hero");
    mProject->SetChannelName(127, "Door");
    mProject->SetChannelName(127, "Gate");  // renames in place
    // The values just outside the range 0 to 127. Setting a name there is ignored, and asking for
    // one gives an empty handle.
    for (int32_t outside : {-1, 128}) {
        mProject->SetChannelName(outside, "Nowhere");
        EXPECT_FALSE(mProject->GetChannelName(outside).Valid()) << outside;
    }
    // Channel 5 was not added, and a null name must not bring it into use.
    mProject->SetChannelName(5, nullptr);
    EXPECT_FALSE(mProject->GetChannelName(5).Valid());
    ASSERT_TRUE(mProject->GetChannelName(127).Valid());
    EXPECT_STREQ(mProject->GetChannelName(127)->CString(), "Gate");

    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::Project> copy = mProject->Duplicate(pool);
    ASSERT_TRUE(copy->GetChannelName(0).Valid());
    EXPECT_STREQ(copy->GetChannelName(0)->CString(), "Hero");
    EXPECT_EQ(copy->GetChannelName(0)->GetPool(), pool);
    copy->SetChannelName(127, "Hatch");  // renaming in the copy leaves the original alone
    EXPECT_STREQ(mProject->GetChannelName(127)->CString(), "Gate");

    // Reset takes both channels out of use in the original, while the copy made before it keeps
    // its names.
    mProject->Reset();
    for (int32_t index : {0, 127}) {
        EXPECT_FALSE(mProject->GetChannelName(index).Valid()) << index;
    }
    EXPECT_TRUE(copy->GetChannelName(0).Valid());
}

} // namespace

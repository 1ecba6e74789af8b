/*
 * Checks the commands that make, describe, read and update the import settings a project keeps for
 * its asset files. A command gets a file path, and SettingsOf asks the project for the settings
 * under the same path, so a test sees the stored object and not only the command's answer. Updates
 * go by way of field cells: GetImportSettingFields hands out an array, the test edits values in
 * it, and UpdateImportSettingFields carries them into the settings and, for a loaded image, into a
 * reload.
 */
#include "api/ImportSettingsCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PictureFolder.h"
#include "api/HostInterface.h"
#include "assets/AsepriteAssetImportSettings.h"
#include "assets/AssetDatabase.h"
#include "assets/AudioSetAssetImportSettings.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImageAsset.h"
#include "assets/ImageAssetImportSettings.h"
#include "core/FieldInstance.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"
#include "support/RecordingAnalytics.h"

namespace {

using KS::Handle;

// An editor root over a project folder holding "hero.png", usage events recorded.
class ImportSettingsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mEvents = RecordingAnalytics::Install(mRoot);
        mFolder.WritePicture("hero.png", 3, 2);
    }
    Handle<KS::AssetImportSettings> SettingsOf(const char* path) const
    {
        return mRoot.Root().Get<KS::Project>()->GetImportSettingsForFile(path);
    }
    // Gives 0 for an invalid handle, so a comparison with a four-character type fails cleanly
    // instead of following an empty handle.
    static int32_t TypeOf(const Handle<KS::AssetImportSettings>& settings)
    {
        return settings.Valid() ? settings->GetTypeIdentifier() : 0;
    }

    // Declared before mFolder, whose initializer takes it; members are built in this order and
    // destroyed in reverse.
    EditorTestRoot mRoot;
    PictureFolder mFolder{mRoot, "import-settings"};
    Handle<RecordingAnalytics> mEvents;
};

TEST_F(ImportSettingsCommandsTest, EachKindIsMadeOnceAndSettingsOfAnotherKindStay)
{
    struct Case {
        void (*add)(const char*);
        int32_t type;
        std::vector<std::string> events;
    };
    // Flipbook settings log the same event name as image settings, and Aseprite settings log none.
    const Case cases[] = {
        {AddImageImportSettings, 'IAIS', {"Project_add_image_import_settings"}},
        {AddFlipbookImportSettings, 'FAIS', {"Project_add_image_import_settings"}},
        {AddAsepriteImportSettings, 'AAIS', {}},
    };
    for (const Case& test : cases) {
        // The type number keeps the paths apart, and the common ending ".any" shows that the
        // command, not the file extension, decides the kind.
        const std::string path = "Art/file" + std::to_string(test.type) + ".any";
        SCOPED_TRACE(path);
        test.add(path.c_str());
        test.add(path.c_str());
        EXPECT_EQ(TypeOf(SettingsOf(path.c_str())), test.type);
        EXPECT_EQ(mEvents->Take(), test.events) << "logged only when made";
        EXPECT_FALSE(SettingsOf(("./" + path).c_str()).Valid()) << "keyed by the path as given";
    }
    // The first command to reach a path fixes its kind: the image and audio set commands find
    // flipbook settings there and leave them.
    AddFlipbookImportSettings("walk.flip");
    AddImageImportSettings("walk.flip");
    AddAudioSetImportSettings("walk.flip");
    EXPECT_EQ(TypeOf(SettingsOf("walk.flip")), 'FAIS');
}

TEST_F(ImportSettingsCommandsTest, AudioSetSettingsPointAtTheirFileEachTime)
{
    AddAudioSetImportSettings("Sounds/steps.aset");
    Handle<KS::AssetImportSettings> settings = SettingsOf("Sounds/steps.aset");
    ASSERT_EQ(TypeOf(settings), 'ASIS');
    // static_cast checks nothing at run time, so the type is asserted before it.
    auto& audioSet = static_cast<KS::AudioSetAssetImportSettings&>(*settings);
    EXPECT_STREQ(audioSet.GetAudioSetAssetPath(), "Sounds/steps.aset");
    AddAudioSetImportSettings("Sounds/steps.aset");
    EXPECT_EQ(SettingsOf("Sounds/steps.aset").Get(), settings.Get()) << "the same settings, pointed again";
    EXPECT_TRUE(mEvents->Take().empty());
}

TEST_F(ImportSettingsCommandsTest, AFileWithoutSettingsHasNoDescriptionNoCellsAndTakesNoUpdate)
{
    AddImageImportSettings("hero.png");
    FieldInstance* cells = GetImportSettingFields("hero.png");
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(GetImportSettingDescription("none.png"), nullptr);
    EXPECT_EQ(GetImportSettingFields("none.png"), nullptr);
    EXPECT_EQ(GetImportSettingFields(nullptr), nullptr);
    // Real cells with an unknown path, then a known path with null cells, so each call has just
    // one reason to be refused.
    UpdateImportSettingFields("none.png", cells);
    UpdateImportSettingFields("hero.png", nullptr);
    EXPECT_FALSE(SettingsOf("none.png").Valid());
    EXPECT_STREQ(GetImportSettingDescription("hero.png")->name, "Image Import Settings");
}

// The cells of one field table written into settings of another are refused.
TEST_F(ImportSettingsCommandsTest, CellsOfAnotherKindChangeNoSetting)
{
    AddImageImportSettings("hero.png");
    AddFlipbookImportSettings("walk.flip");
    FieldInstance* image = GetImportSettingFields("hero.png");
    ASSERT_NE(image, nullptr);
    // Both cells get nonzero values, so a copy by position would have something to leave in the
    // flipbook's frame rate or flags.
    image[0].value.intValue = 1;
    image[1].value.boolValue = 1;
    UpdateImportSettingFields("walk.flip", image);
    const auto& flipbook = static_cast<const KS::FlipbookAssetImportSettings&>(*SettingsOf("walk.flip"));
    EXPECT_EQ(flipbook.mFramesPerSecond, KS::FlipbookAssetImportSettings::kDefaultFramesPerSecond);
    EXPECT_FALSE(flipbook.mLoop);
    EXPECT_FALSE(flipbook.mRemoveAlphaFringing);
}

// Smooth scaling of a loaded image applies and loads the file again; the
// picture was redrawn on disk meanwhile, so the reload shows in its size.
TEST_F(ImportSettingsCommandsTest, SmoothScalingOfALoadedImageReloadsIt)
{
    Handle<KS::ImageAsset> hero = mRoot.Root().Get<KS::AssetDatabase>()->LoadAsset<KS::ImageAsset>("hero.png", true);
    ASSERT_TRUE(hero.Valid() && hero->Loaded());
    // Pins the width of the first picture; the 5 expected at the end can then only come from the
    // second one.
    ASSERT_EQ(hero->GetWidth(), 3);
    mFolder.WritePicture("hero.png", 5, 4);
    AddImageImportSettings("hero.png");
    FieldInstance* cells = GetImportSettingFields("hero.png");
    ASSERT_NE(cells, nullptr);
    // Cell 0 of an image's table is smooth scaling, as the check of mSmoothScaling after the
    // update shows.
    cells[0].value.boolValue = 1;
    UpdateImportSettingFields("hero.png", cells);
    EXPECT_TRUE(static_cast<const KS::ImageAssetImportSettings&>(*SettingsOf("hero.png")).mSmoothScaling);
    EXPECT_EQ(hero->GetWidth(), 5) << "loaded again";
}

// An image not loaded keeps the values for its later load and is not read now.
TEST_F(ImportSettingsCommandsTest, AnUnloadedImageIsNotLoadedByAnUpdate)
{
    AddImageImportSettings("hero.png");
    FieldInstance* cells = GetImportSettingFields("hero.png");
    ASSERT_NE(cells, nullptr);
    cells[0].value.boolValue = 1;
    UpdateImportSettingFields("hero.png", cells);
    Handle<KS::Asset> hero = mRoot.Root().Get<KS::AssetDatabase>()->GetAsset("hero.png");
    // Passes both when the database has no such asset and when it has one that is not loaded.
    EXPECT_FALSE(hero.Valid() && hero->Loaded());
    EXPECT_TRUE(static_cast<const KS::ImageAssetImportSettings&>(*SettingsOf("hero.png")).mSmoothScaling);
}

} // namespace

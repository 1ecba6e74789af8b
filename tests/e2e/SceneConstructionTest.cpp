#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "api/CommandContext.h"
#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "components/ParticleComponent.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/EditorTestRoot.h"
#include "support/SceneScreenshotFixture.h"

namespace {

namespace fs = std::filesystem;
using KS::GameObject;
using KS::Handle;

// The sample's start scene opened in the editor of a copy of the sample
// project that holds a snippet of its gem.
class SceneConstructionTest : public SceneScreenshotFixture {
protected:
    void SetUp() override
    {
        SceneScreenshotFixture::SetUp();
        // The editor's own font, for the Add menu's text box, as a host sets it.
        mInternal = KS::AssetDatabase::GetInternalAssetDirectory();
        SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
        mProject = fs::temp_directory_path() /
                   ("scene-construction-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(mProject);
        fs::copy(KS_SAMPLE_PROJECT, mProject, fs::copy_options::recursive);
        EditorTestRoot maker;
        ASSERT_TRUE(maker.LoadProject((mProject / "Sample.ksp").string()));
        ASSERT_TRUE(maker.LoadScene((mProject / "Start.sne").string()));
        const std::vector<uint64_t> gem = maker.IdsOfObjectsNamed({"Gem"});
        ASSERT_TRUE(SaveObjectToSnippet(gem.front(), "Snippets/"));
    }
    void TearDown() override
    {
        SceneScreenshotFixture::TearDown();
        SetInternalAssetDirectoryPath(mInternal.c_str());
        fs::remove_all(mProject);
    }
    static std::string SavedScene()
    {
        Handle<KS::Scene> scene = KS::GetEditorRoot(false)->Get<KS::SceneManager>()->GetCurrentScene();
        const KS::ByteBuffer bytes = scene->Serialize(false)->Encode();
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    }
    // The selection made of the objects of these ids.
    static void SelectOnly(const std::vector<uint64_t>& ids)
    {
        ClearSelected();
        for (uint64_t id : ids) {
            AddSelected(id);
        }
    }

    fs::path mProject;
    std::string mInternal;
};

// What the stage's drops and the Add menu call, with components added and two
// snapshots recorded, drawn; then every step undone gives the scene as opened.
TEST_F(SceneConstructionTest, DropsAddMenuObjectsAndComponentsDrawAndUndoToTheOpenedScene)
{
    ASSERT_TRUE(LoadScene((mProject / "Sample.ksp").string(), "Start.sne"));
    KS::GetEditorRoot(false)->Get<KS::AssetDatabase>()->SetSynchronous(true);
    RunFrames(2);
    const std::string opened = SavedScene();

    // Drops, at stage points less half the stage.
    AddImageToScene("Images/Lantern.png", -330, 170);
    const uint64_t lantern = GetSelectedID(0);
    AddSoundToScene("Sounds/Click.wav", 300, 250);
    AddSnippetToScene("Snippets/Gem.snip", -120, -40);
    const uint64_t gem = GetSelectedID(0);
    AddFontToScene("Fonts/DejaVuSans.ttf", 120, 260);
    // The Add menu.
    AddButtonToScene(330, -250);
    AddFontToScene(nullptr, 180, -90);
    CreateRegion();
    CreateClipView();
    const uint64_t empty = CreateEmptyGameObject();
    ASSERT_NE(empty, 0u);
    AddRenderEffectObject();
    AddParticleEmitterObject();
    // A fixed seed for a fixed picture: emitters seed themselves from the clock.
    Handle<GameObject> emitter = KS::Command::Resolve<GameObject>(GetSelectedID(0));
    ASSERT_TRUE(emitter.Valid());
    emitter->GetComponent<KS::ParticleComponent>()->SeedRandom(7);

    SelectOnly({lantern, gem});
    AddOutlineComponent();
    AddTagComponent();
    SelectOnly({gem});
    AddPhysicsComponent(1);
    SelectOnly({empty});
    AddPathComponent();

    RunFrames(2);
    for (int shot = 0; shot < 2; ++shot) {
        const std::vector<uint8_t> image = Image();
        ASSERT_FALSE(image.empty());
        RecordSnapshot(image.data(), ImageWidth(), ImageHeight(), false, 4, -1);
    }
    ASSERT_EQ(GetSnapshotCount(), 2);
    ClearSelected();
    RunFrames(3);
    EXPECT_TRUE(MatchesGolden(GoldenPath("e2e", "scene_construction.png")));

    int undone = 0;
    while (GetLastUndoOperation() != nullptr) {
        Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 17);
    EXPECT_EQ(GetSnapshotCount(), 0);
    EXPECT_EQ(EditorTestRoot::Difference(opened, SavedScene()), "");
}

} // namespace

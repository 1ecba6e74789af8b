/*
 * Takes an object through a snippet file and back: an editor root saves it, then a played game
 * removes the original and creates an instance from the file. The result is held against
 * start_scene.png, the golden image that the untouched start scene is also tested with. Saving
 * writes into the project folder, so the fixture works on a temporary copy of the sample.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "KSBuildPaths.h"
#include "api/SnippetCommands.h"
#include "assets/AssetDatabase.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SnippetAsset.h"
#include "support/EditorTestRoot.h"
#include "support/SceneScreenshotFixture.h"

namespace {

namespace fs = std::filesystem;
using KS::GameObject;
using KS::Handle;

class SnippetScreenshotTest : public SceneScreenshotFixture {
protected:
    void SetUp() override
    {
        SceneScreenshotFixture::SetUp();
        mProject = fs::temp_directory_path() / ("snippet-screenshot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // A folder left by an earlier run with the same seed has to go first: copying onto
        // existing files without an overwrite option throws.
        fs::remove_all(mProject);
        fs::copy(KS_SAMPLE_PROJECT, mProject, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        SceneScreenshotFixture::TearDown();
        fs::remove_all(mProject);
    }
    // Gives the first object in the scene's order with exactly this name, passing over objects
    // that have none, or a null handle when nothing matches.
    static Handle<GameObject> Find(const Handle<KS::Scene>& scene, const char* name)
    {
        for (const Handle<GameObject>& object : scene->GetObjects()) {
            if (object->GetName().Valid() && object->GetName()->Compare(name) == 0) {
                return object;
            }
        }
        return Handle<GameObject>();
    }
    fs::path mProject;
};

// The sample's gem saved as a snippet in the editor, then in the played start
// scene put in the original's place from the snippet file: a second and a
// half in, the scene draws as it does with the original.
TEST_F(SnippetScreenshotTest, ASavedObjectSpawnedInAPlayedGameDrawsAsTheOriginal)
{
    {
        // The editor root lives in this block alone, so it is destroyed before PlayScene starts
        // the game.
        EditorTestRoot editor;
        ASSERT_TRUE(editor.LoadProject((mProject / "Sample.ksp").string()));
        ASSERT_TRUE(editor.LoadScene((mProject / "Start.sne").string()));
        Handle<GameObject> gem = Find(editor.Scene(), "Gem");
        ASSERT_TRUE(gem.Valid());
        ASSERT_TRUE(SaveObjectToSnippet(gem->GetUniqueID(), "Snippets/"));
    }
    ASSERT_TRUE(fs::is_regular_file(mProject / "Snippets" / "Gem.snip"));

    ASSERT_TRUE(PlayScene((mProject / "Sample.ksp").string(), "Start.sne"));
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    Handle<GameObject> original = Find(scene, "Gem");
    ASSERT_TRUE(original.Valid());
    const int32_t layer = original->GetLayer();
    scene->RemoveObject(original);
    Handle<KS::SnippetAsset> snippet =
        KS::RootServices::Current().Get<KS::AssetDatabase>()->LoadAsset<KS::SnippetAsset>("Snippets/Gem.snip", true);
    ASSERT_TRUE(snippet.Valid() && snippet->Loaded());
    Handle<GameObject> spawned = snippet->CreateInstance(scene, "");
    ASSERT_TRUE(spawned.Valid());
    EXPECT_GT(spawned->GetLayer(), layer) << "an instance is placed above the scene's layers";
    // The scene is animated, so the frame count must equal that of the start scene's own test: 90
    // frames of a 60th, 1.5 s.
    RunFrames(90);
    ASSERT_TRUE(Find(scene, "Gem").Valid());
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "start_scene.png")));
}

} // namespace

/*
 * Calls the host interface the way an editor front end would and judges the outcome by files on
 * disk, by the scene path reported back and by the serialized scene. The fixture points the asset
 * database at a temporary folder, so a path built from that folder lies inside the project and a
 * second temporary folder stands for everywhere else. The commands are free functions that find
 * their root themselves, so the fixture's root has to be alive and current while they run. Whether
 * a save or copy happened is read from file contents, not just from a return value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../core/TempFolder.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "components/HitRegionComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"
#include "core/Region.h"
#include "data/TextDatabase.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

// The project and scene file commands on an editor root whose project
// folder is a temporary one.
namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller. Binary mode keeps the bytes exactly as they were written.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ProjectCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        // The root folder is stored with a trailing '/', which Path() does not supply. Paths under
        // it can then be cut down to relative ones such as "Rooms/Hall.sne".
        mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = mFolder.Path() + "/";
    }

    // The number of the current scene's "New Scene <n>" name; 0 for another name.
    static int SceneNumber()
    {
        const char* path = GetCurrentSceneFilePath();
        int number = 0;
        // sscanf returns 1 only once the literal text matched and a number followed. "New Scene 3"
        // gives 3, while "Saved.sne" fails at the first letters and gives 0, as does a null path.
        return path != nullptr && std::sscanf(path, "New Scene %d", &number) == 1 ? number : 0;
    }

    // Declared before the root so that it is destroyed after it: the folder still exists while the
    // root shuts down.
    TempFolder mFolder;
    EditorTestRoot mRoot;
};

// Only the step between two numbers is checked, so the counter may start anywhere above 0. If the
// first scene is number 3, the next must be 4, even though the scene in between no longer carries
// a numbered name.
TEST_F(ProjectCommandsTest, NewScenesCountOnAlsoAfterASaveUnderAnotherName)
{
    NewScene();
    const int first = SceneNumber();
    ASSERT_GT(first, 0);
    EXPECT_EQ(GetCurrentSceneObjectCount(), 0);
    ASSERT_TRUE(SaveSceneToPath((mFolder / "Saved.sne").c_str()));
    EXPECT_STREQ(GetCurrentSceneFilePath(), "Saved.sne");
    NewScene();
    EXPECT_EQ(SceneNumber(), first + 1);
}

// Save-as takes the path inside the project as the scene's own, relative; an
// empty path saves at that path again; a play copy leaves it alone.
TEST_F(ProjectCommandsTest, SaveAsNamesTheSceneAndAPlayCopyDoesNot)
{
    EXPECT_FALSE(SaveScene((mFolder / "None.sne").c_str(), false)) << "no current scene";
    EXPECT_FALSE(SaveSceneToPath((mFolder / "None.sne").c_str()));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "None.sne"));
    NewScene();
    mRoot.AddObject("Lamp", 10.0f, 20.0f);
    KS::Handle<KS::TextDatabase> texts = mRoot.Root().GetTextDatabase();
    ASSERT_TRUE(texts.Valid());
    // Makes the text database dirty, so that its dirty flag tells a real save from a play copy
    // further down.
    texts->SetText("greeting", "Hello");
    ASSERT_TRUE(texts->IsDirty());
    ASSERT_TRUE(SaveScene((mFolder / "Copy.sne").c_str(), true));
    EXPECT_TRUE(texts->IsDirty()) << "a play copy saves no text database";
    // The folder has to exist first, because a save does not create missing folders; the failing
    // save below relies on that.
    std::filesystem::create_directories(mFolder / "Rooms");
    ASSERT_TRUE(SaveSceneToPath((mFolder / "Rooms/Hall.sne").c_str()));
    EXPECT_STREQ(GetCurrentSceneFilePath(), "Rooms/Hall.sne");
    const std::string saved = ReadFile(mFolder / "Rooms/Hall.sne");
    // Difference gives an empty string for equal input, so a failure prints where the live scene
    // and the file part ways.
    EXPECT_EQ(EditorTestRoot::Difference(mRoot.SerializedScene(), saved), "");
    EXPECT_FALSE(texts->IsDirty()) << "a scene's save saves its text databases";

    // The extra object changes what the scene serializes to. Without it a save that wrote nothing
    // would leave the same bytes and go unnoticed.
    mRoot.AddObject("Chair", 0.0f, 0.0f);
    ASSERT_TRUE(SaveSceneToPath(""));
    EXPECT_STREQ(GetCurrentSceneFilePath(), "Rooms/Hall.sne");
    EXPECT_NE(ReadFile(mFolder / "Rooms/Hall.sne"), saved);

    TempFolder elsewhere;
    ASSERT_TRUE(SaveScene((elsewhere / "playerScene.sne").c_str(), true));
    EXPECT_STREQ(GetCurrentSceneFilePath(), "Rooms/Hall.sne");
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "playerScene.sne"));

    // A failed save leaves the file that was there, and the scene keeps naming it.
    const std::string before = ReadFile(mFolder / "Rooms/Hall.sne");
    EXPECT_FALSE(SaveSceneToPath((mFolder / "Missing/Folder/Hall.sne").c_str()));
    EXPECT_STREQ(GetCurrentSceneFilePath(), "Rooms/Hall.sne");
    EXPECT_EQ(ReadFile(mFolder / "Rooms/Hall.sne"), before);
    mRoot.AddObject("Table", 0.0f, 0.0f);
    ASSERT_TRUE(SaveSceneToPath(""));
    EXPECT_NE(ReadFile(mFolder / "Rooms/Hall.sne"), before) << "a plain save still goes to the former file";
}

// Grid and viewport are first moved away from their defaults (10 instead of 50, 320x200 instead of
// 1024x768), since a reset that did nothing would otherwise pass.
TEST_F(ProjectCommandsTest, NewProjectBringsBackANewProjectsSettings)
{
    ProjectInfo info{};
    // Filled from the project before editing, so the fields this test does not touch are handed
    // back with their current values.
    GetProjectInfo(&info);
    info.title = "Old";
    info.gridUnits = 10;
    SetProjectInfo(&info);
    SetViewportSize(320, 200);
    NewProject();
    GetProjectInfo(&info);
    EXPECT_STREQ(info.title, "");
    EXPECT_EQ(info.gridUnits, 50);
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    ASSERT_TRUE(SaveProject((mFolder / "Game.ksp").c_str()));
    EXPECT_FALSE(SaveProject((mFolder / "Missing/Game.ksp").c_str()));
}

// A dropped file is copied under its own name into a folder of the project,
// with or without a trailing '/'; what would write outside the project, a
// name that is none and a source that never ends are refused.
TEST_F(ProjectCommandsTest, CopyFileToProjectWritesOnlyRegularFilesInsideTheProject)
{
    TempFolder outside;
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the copy reads them.
    std::ofstream(outside / "hero.png") << "pixels";
    std::filesystem::create_directories(mFolder / "Art");
    CopyFileToProject((outside / "hero.png").c_str(), (mFolder / "Art").c_str());
    EXPECT_EQ(ReadFile(mFolder / "Art/hero.png"), "pixels");
    std::ofstream(outside / "hero.png") << "new pixels";
    CopyFileToProject((outside / "hero.png").c_str(), (mFolder / "Art/").c_str());
    EXPECT_EQ(ReadFile(mFolder / "Art/hero.png"), "new pixels");
    // A default-constructed iterator marks the end, so the distance is the number of entries in
    // the folder: hero.png alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder / "Art"), {}), 1) << "no temporary file left";

    // Its own destination stays as it is.
    CopyFileToProject((mFolder / "Art/hero.png").c_str(), (mFolder / "Art").c_str());
    // Opening the destination for writing before reading the source would have emptied this file.
    EXPECT_EQ(ReadFile(mFolder / "Art/hero.png"), "new pixels");

    // The link sits inside the project but leads out of it, so a check on the path's text alone
    // would accept "Escape/sub".
    std::filesystem::create_directory_symlink(outside.Path(), mFolder / "Escape");
    // Opening a pipe that has no writer blocks, so a copy that does not check the file type first
    // would hang here instead of failing.
    ASSERT_EQ(mkfifo((outside / "pipe.png").c_str(), 0600), 0);
    // The target folder really exists, so the refusals below cannot come from a folder that is
    // simply missing.
    std::filesystem::create_directories(outside / "sub");
    // Each row pairs a call with the path a naive copy would produce by joining folder, '/' and
    // the source's last name. For the climbing row, "Art/../.." is the parent of the project
    // folder, so the file would land beside the project. With an empty folder the join gives
    // "/hero.png", at the file system's root.
    const struct {
        const char* name;
        std::string source;
        std::string folder;
        std::string written;  // where a wrong copy would land
    } refused[] = {
        {"a folder outside", outside / "hero.png", outside / "sub", outside / "sub/hero.png"},
        {"a link out", outside / "hero.png", mFolder / "Escape/sub", outside / "sub/hero.png"},
        {"'..' climbing out", outside / "hero.png", mFolder / "Art/../..", mFolder.Path() + "/../hero.png"},
        {"a name of '..'", outside / "sub/..", mFolder / "Art", mFolder / "Art/.."},
        {"an empty name", outside / "sub/", mFolder / "Art", mFolder / "Art/"},
        {"a pipe", outside / "pipe.png", mFolder / "Art", mFolder / "Art/pipe.png"},
        {"a folder as source", outside / "sub", mFolder / "Art", mFolder / "Art/sub"},
        {"no folder", outside / "hero.png", "", "/hero.png"},
    };
    for (const auto& test : refused) {
        CopyFileToProject(test.source.c_str(), test.folder.c_str());
        struct stat status {};
        // Some of these paths, such as "Art/.." or "outside/sub", already exist as folders, so
        // existence alone proves nothing. Only a regular file counts as a copy that got through.
        const bool regular = ::stat(test.written.c_str(), &status) == 0 && S_ISREG(status.st_mode);
        EXPECT_FALSE(regular) << test.name;
    }
    // Also catches leftovers under names the table does not list, such as a partly written
    // temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder / "Art"), {}), 1) << "nothing else written";
}

// Every object gets the bounds kind that fits what it shows, once.
TEST_F(ProjectCommandsTest, MissingBoundingVolumesAreAddedOnce)
{
    ASSERT_TRUE(mRoot.SelectEmptyScene());
    KS::Handle<KS::GameObject> image = mRoot.AddObject("Image", 0.0f, 0.0f);
    image->AddComponent<KS::RenderImageComponent>();
    KS::Handle<KS::GameObject> text = mRoot.AddObject("Text", 0.0f, 0.0f);
    text->AddComponent<KS::TextComponent>();
    KS::Handle<KS::GameObject> shape = mRoot.AddObject("Shape", 0.0f, 0.0f);
    KS::Region bounds;
    bounds.points = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}};
    // Gives this object an outline of its own, a triangle. That is why it alone is expected to end
    // up with a hit region as well.
    shape->SetBounds(bounds);
    KS::Handle<KS::GameObject> plain = mRoot.AddObject("Plain", 0.0f, 0.0f);

    Hack_FixMissingBoundingVolumes();
    // An image component leads to mode 4 and a text component to mode 2. The other two objects get
    // mode 1, whether they have an outline or nothing at all.
    const struct {
        KS::Handle<KS::GameObject> object;
        int32_t mode;
        bool hitRegion;
    } expected[] = {{image, 4, false}, {text, 2, false}, {shape, 1, true}, {plain, 1, false}};
    for (const auto& test : expected) {
        KS::Handle<KS::RenderBoundsComponent> added = test.object->GetComponent<KS::RenderBoundsComponent>();
        ASSERT_TRUE(added.Valid()) << test.object->GetName()->CString();
        EXPECT_EQ(added->GetEditMode(), test.mode) << test.object->GetName()->CString();
        EXPECT_EQ(test.object->GetComponent<KS::HitRegionComponent>().Valid(), test.hitRegion);
    }
    // Comparing the whole serialized scene shows a duplicate component as well as a changed value,
    // which looking up a single component would miss.
    const std::string once = mRoot.SerializedScene();
    Hack_FixMissingBoundingVolumes();
    EXPECT_EQ(EditorTestRoot::Difference(once, mRoot.SerializedScene()), "");
}

} // namespace

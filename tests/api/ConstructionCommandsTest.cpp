/*
 * Runs the commands that put new objects into a scene, and those that delete objects or hand out
 * their image, against a project folder created on disk for each test. A build command leaves its
 * new object selected, so the tests reach the result through the selection. Undo and redo are
 * judged by comparing the whole serialized scene with text saved before and after the command.
 * Further tests cover paths leading out of the project, missing files, stale ids and sprite
 * animations that arrive from a background load.
 */
#include "api/ConstructionCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../assets/AsepriteTestSupport.h"
#include "api/CommandContext.h"
#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/LoadImageAsset.h"
#include "assets/FontAsset.h"
#include "assets/ImageAsset.h"
#include "components/ButtonComponent.h"
#include "components/ClipViewComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/HitRegionComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "components/SoundComponent.h"
#include "components/TextComponent.h"
#include "editor/Editor.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

namespace fs = std::filesystem;
using KS::GameObject;
using KS::Handle;

// A project on disk holding a 3 x 2 picture, a sound, an audio set named in
// upper case, a font and a snippet, beside a folder outside it that a link
// inside the project leads to.
class ConstructionCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder, so tests running at the same time in separate
        // processes do not share files.
        mTop = fs::temp_directory_path() /
               ("construction-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, since TearDown would not have run then.
        fs::remove_all(mTop);
        mProject = mTop / "Project";
        fs::create_directories(mProject / "Characters");
        fs::create_directories(mProject / "Sounds");
        fs::create_directories(mTop / "Outside");
        WritePicture(mProject / "Characters" / "hero.idle.png");
        WritePicture(mTop / "Outside" / "stolen.png");
        // The contents are no real audio or font. The tests check which assets and components a
        // command sets up, not what is decoded from them.
        std::ofstream(mProject / "Sounds" / "beep.wav") << "not a sound";
        std::ofstream(mProject / "Sounds" / "loud.ASET") << "not a sound";
        std::ofstream(mProject / "plain.ttf") << "not a font";
        std::ofstream(mTop / "Outside" / "x.ttf") << "not a font";
        // Paths through Escape look as if they stay inside the project, and only resolving the
        // link shows that they leave it.
        fs::create_directory_symlink(mTop / "Outside", mProject / "Escape");
        // Relative paths given to the commands start from this folder.
        mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = mProject.string() + "/";
        ASSERT_TRUE(SetDebugLogFile((mTop / "debug").c_str()));
        ASSERT_TRUE(mRoot.SelectEmptyScene());
    }
    // Runs before the members are destroyed, so the files go while mRoot is still alive.
    void TearDown() override { fs::remove_all(mTop); }

    void WritePicture(const fs::path& file) const
    {
        Handle<KS::ImageAsset> picture(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(mRoot.Pool()));
        uint8_t* pixels = new uint8_t[3 * 2 * 4];
        // Every byte is 90, alpha included. The image test reads 90 back from the first pixel,
        // where colour multiplied by alpha would give about 32 (90 * 90 / 255).
        std::memset(pixels, 90, 3 * 2 * 4);
        picture->SetRawData(pixels, 3, 2, 4);
        const KS::ByteBuffer png = picture->CompressPNG();
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the function returns.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.Data()), std::streamsize(png.Size()));
    }
    // The number of lines in the debug log, read before and after a command to see whether it
    // reported something.
    int DesignerLines() const
    {
        DebugLogInfo info{};
        GetDebugLogInfo(&info);
        return info.lineCount;
    }
    // The one selected object; null unless exactly one is selected.
    static Handle<GameObject> Selected()
    {
        if (GetSelectedCount() != 1) {
            return Handle<GameObject>();
        }
        return KS::Command::Resolve<GameObject>(GetSelectedID(0));
    }
    // Types in component order, so comparing with an expected list checks the order as well as the
    // set.
    static std::vector<int32_t> ComponentTypes(const GameObject& object)
    {
        std::vector<int32_t> types;
        for (const Handle<KS::GameComponent>& component : object.GetComponentList()) {
            types.push_back(component->GetTypeIdentifier());
        }
        return types;
    }
    static int32_t BoundsMode(const GameObject& object)
    {
        Handle<KS::RenderBoundsComponent> bounds = object.GetComponent<KS::RenderBoundsComponent>();
        // -1 stands for an object without a bounds component, as the sound's row in the build
        // table expects.
        return bounds.Valid() ? bounds->GetEditMode() : -1;
    }
    static std::string Name(const GameObject& object)
    {
        return object.GetName().Valid() ? object.GetName()->CString() : "";
    }
    // Runs the build; one new selected object with one step named stepName,
    // which undo takes away and redo brings back, byte for byte.
    Handle<GameObject> BuildUndoable(const std::function<void()>& build, const char* stepName)
    {
        // Both the text and the step count are taken before the build, so a scene that already
        // holds objects and steps does not matter.
        const std::string before = mRoot.SerializedScene();
        const int32_t steps = mRoot.Undo().GetCheckpointCount();
        build();
        Handle<GameObject> made = Selected();
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // Callers check the handle themselves.
        EXPECT_TRUE(made.Valid());
        EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
        EXPECT_STREQ(GetLastUndoOperation(), stepName);
        // Taken before the undo, as the state that redo must reproduce.
        const std::string after = mRoot.SerializedScene();
        Undo();
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
        Redo();
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
        // The handle dates from before the undo, yet callers go on using it. Redo therefore has to
        // bring back the same object and not a new copy.
        return made;
    }

    EditorTestRoot mRoot;
    fs::path mTop;
    fs::path mProject;
};

constexpr int32_t kImage = KS::RenderImageComponent::kTypeIdentifier;
constexpr int32_t kBounds = KS::RenderBoundsComponent::kTypeIdentifier;
constexpr int32_t kHit = KS::HitRegionComponent::kTypeIdentifier;

// Builds each kind of object in turn and compares it with its row: component order, bounds mode,
// number of bounds points, position and name.
TEST_F(ConstructionCommandsTest, EachBuildMakesTheTablesObjectAsOneUndoableStep)
{
    struct Case {
        const char* label;
        std::function<void()> build;
        const char* step;
        std::vector<int32_t> components;
        int32_t boundsMode;
        size_t boundsPoints;
        KS::Vector2 position;
        std::string name;
    };
    // An absolute path is accepted as long as it lies inside the project. The image row's lambda
    // holds this string by reference, so it must outlive the table.
    const std::string image = (mProject / "Characters" / "hero.idle.png").string();
    // No frame runs between build and checks, so the point counts are what the command itself
    // leaves: four for the region and the clipped view, none for the others. Those two also take
    // no position and are expected at (512, 342).
    const Case cases[] = {
        {"image", [&] { AddImageToScene(image.c_str(), 10, -20); }, "Add Image", {kImage, kBounds}, 4, 0, {10, -20},
         "hero.idle"},
        {"sound", [] { AddSoundToScene("Sounds/beep.wav", 5, 6); }, "Add Sound",
         {KS::SoundComponent::kTypeIdentifier}, -1, 0, {5, 6}, "beep"},
        {"region", [] { CreateRegion(); }, "Create Region", {kBounds, kHit}, 1, 4, {512, 342},
         "Untitled Game Object"},
        {"clipped view", [] { CreateClipView(); }, "Create Clipped View",
         {kBounds, kHit, KS::ClipViewComponent::kTypeIdentifier}, 1, 4, {512, 342}, "Untitled Game Object"},
        {"button", [] { AddButtonToScene(-3, 4); }, "Add Button", {kBounds, KS::ButtonComponent::kTypeIdentifier},
         2, 0, {-3, 4}, "Button"},
        {"text box", [] { AddFontToScene(nullptr, 7, 8); }, "Create Text Box",
         {KS::TextComponent::kTypeIdentifier, kBounds}, 2, 0, {7, 8}, "Text Box"},
        {"empty", [] { EXPECT_NE(CreateEmptyGameObject(), 0u); }, "Create Empty Object", {kBounds}, 1, 0, {0, 0},
         "Untitled Game Object"},
    };
    // The scene is not emptied between rows, so each undo must remove just its own object and
    // leave the earlier ones untouched.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        Handle<GameObject> made = BuildUndoable(test.build, test.step);
        ASSERT_TRUE(made.Valid());
        EXPECT_EQ(ComponentTypes(*made), test.components);
        EXPECT_EQ(BoundsMode(*made), test.boundsMode);
        EXPECT_EQ(made->GetBounds().points.size(), test.boundsPoints);
        EXPECT_EQ(made->GetLocalPosition().x, test.position.x);
        EXPECT_EQ(made->GetLocalPosition().y, test.position.y);
        EXPECT_EQ(Name(*made), test.name);
    }
}

// A new button shows its idle look where it is placed and names its three
// looks, and a new text box names its cursor: children of theirs showing the
// engine's own images, as one step undo takes away whole.
TEST_F(ConstructionCommandsTest, ButtonsAndTextBoxesNameTheChildrenTheyMade)
{
    // Must come before the builds: the children's images have __Internal/ paths and are expected
    // to be loaded as soon as the command returns.
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    struct Child {
        const char* name;
        const char* image;
        bool enabled;
    };
    const auto expectChild = [](const Handle<GameObject>& parent, const Handle<KS::GameObjectReference>& reference,
                                const Child& expected) {
        SCOPED_TRACE(expected.name);
        ASSERT_TRUE(reference.Valid());
        // Looks the child up through the parent's scene, so a reference to an object that never
        // entered the scene fails.
        Handle<GameObject> child = parent->GetScene()->FindObjectByReference(reference);
        ASSERT_TRUE(child.Valid()) << "the reference names an object";
        EXPECT_EQ(Name(*child), expected.name);
        EXPECT_TRUE(child->GetParent().Equal(parent));
        EXPECT_EQ(child->GetEnabledFlag(), expected.enabled);
        // The child sits at its parent's place: its origin has the same world x.
        EXPECT_EQ(child->LocalToWorldSpace(KS::Vector2::ZERO).x, parent->LocalToWorldSpace(KS::Vector2::ZERO).x);
        Handle<KS::RenderImageComponent> shown = child->GetComponent<KS::RenderImageComponent>();
        ASSERT_TRUE(shown.Valid() && shown->GetImage().Valid());
        EXPECT_STREQ(shown->GetImage()->GetPath(), expected.image);
        EXPECT_TRUE(shown->GetImage()->Loaded());
    };
    Handle<GameObject> button = BuildUndoable([] { AddButtonToScene(40, -30); }, "Add Button");
    ASSERT_TRUE(button.Valid());
    Handle<KS::ButtonComponent> looks = button->GetComponent<KS::ButtonComponent>();
    ASSERT_TRUE(looks.Valid());
    // Listed in the order of ButtonComponent::Look, because the loop uses one number for both the
    // look and its row. Only the idle look starts enabled.
    const Child buttonLooks[] = {{"Idle", "__Internal/ButtonIdle.png", true},
                                 {"Hover", "__Internal/ButtonHover.png", false},
                                 {"Down", "__Internal/ButtonDown.png", false}};
    for (int32_t look = 0; look < KS::ButtonComponent::kLookCount; ++look) {
        expectChild(button, looks->GetLook(KS::ButtonComponent::Look(look)), buttonLooks[look]);
    }
    // The selection must hold the box alone. Were the cursor child selected too, Selected() would
    // return null.
    Handle<GameObject> box = BuildUndoable([] { AddFontToScene(nullptr, 7, 8); }, "Create Text Box");
    ASSERT_TRUE(box.Valid());
    expectChild(box, box->GetComponent<KS::TextComponent>()->GetCursorObject(),
                {"Cursor", "__Internal/TextCursor.png", false});
    SetInternalAssetDirectoryPath("");
}

TEST_F(ConstructionCommandsTest, RegionsGetTheSquareAndTextBoxesTheirSettings)
{
    CreateRegion();
    // The corners in the order the command stores them, 400 units on a side and centred on the
    // object. The loop compares by index, so a different starting corner or direction fails.
    const std::vector<KS::Vector2> square = {{-200, -200}, {-200, 200}, {200, 200}, {200, -200}};
    ASSERT_TRUE(Selected().Valid());
    for (size_t i = 0; i < square.size(); ++i) {
        EXPECT_EQ(Selected()->GetBounds().points[i].x, square[i].x);
        EXPECT_EQ(Selected()->GetBounds().points[i].y, square[i].y);
    }
    AddFontToScene(nullptr, 0, 0);
    Handle<KS::TextComponent> text = Selected()->GetComponent<KS::TextComponent>();
    ASSERT_TRUE(text.Valid());
    // Without a font path the text box takes the editor's own font.
    EXPECT_TRUE(text->GetFont().Equal(mRoot.Root().Get<KS::Editor>()->GetEditorFont()));
    EXPECT_EQ(text->GetFontSize(), 36);
    EXPECT_EQ(text->GetTextBoxSize().x, 700.0f);
    EXPECT_EQ(text->GetTextBoxSize().y, 300.0f);
    EXPECT_EQ(text->GetTextKey(), "Lorem Ipsum");
    AddFontToScene("plain.ttf", 0, 0);
    // Wrapping one side in std::string makes this compare the text and not two pointers.
    EXPECT_EQ(Selected()->GetComponent<KS::TextComponent>()->GetFont()->GetPath(), std::string("plain.ttf"));
}

// The name is what follows the last slash, without its last extension: "hero.idle.png" keeps
// "hero.idle", while the dot in "a.b/c" belongs to the folder and "c" stays whole. A path ending
// in a slash and a null path both give an empty name.
TEST_F(ConstructionCommandsTest, FileNamesComeFromThePathsLastPart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Characters/hero.idle.png", "hero.idle"}, {"Characters/", ""}, {"plain", "plain"}, {"a.b/c", "c"},
        {nullptr, ""}};
    for (const auto& [path, name] : cases) {
        // Streaming a null char pointer is undefined, so the message uses the word "null" for it.
        EXPECT_EQ(KS::Command::FilenameFromPath(path), name) << (path != nullptr ? path : "null");
    }
}

// The extension is matched with its case: ".ASET" does not count as an audio set, and the
// component gets a single sound.
TEST_F(ConstructionCommandsTest, AnUpperCaseAsetIsASingleSound)
{
    AddSoundToScene("Sounds/loud.ASET", 0, 0);
    Handle<KS::SoundComponent> sound = Selected()->GetComponent<KS::SoundComponent>();
    ASSERT_TRUE(sound.Valid());
    EXPECT_TRUE(sound->GetSource().GetSound().Valid());
    EXPECT_FALSE(sound->GetSource().GetAudioSet().Valid());
}

// The object is still made and named after the path, and its component holds an image asset even
// though there is no file to load.
TEST_F(ConstructionCommandsTest, AMissingFileStillYieldsAnObject)
{
    AddImageToScene("Characters/none.png", 0, 0);
    ASSERT_TRUE(Selected().Valid());
    EXPECT_EQ(Name(*Selected()), "none");
    EXPECT_TRUE(Selected()->GetComponent<KS::RenderImageComponent>()->GetImage().Valid());
}

// Tries all four file commands with all six paths, 24 pairs in all. Each must leave the scene and
// the undo stack as they were and write one line to the log.
TEST_F(ConstructionCommandsTest, APathOutOfTheProjectBuildsNothingForEveryFileCommand)
{
    const std::string absolute = (mTop / "Outside" / "stolen.png").string();
    const std::string absoluteFont = (mTop / "Outside" / "x.ttf").string();
    const std::vector<std::function<void(const char*)>> commands = {
        [](const char* path) { AddImageToScene(path, 0, 0); },
        [](const char* path) { AddSoundToScene(path, 0, 0); },
        [](const char* path) { AddSnippetToScene(path, 0, 0); },
        [](const char* path) { AddFontToScene(path, 0, 0); },
    };
    // Three ways out of the project: absolute paths, climbing with "..", and going through the
    // link. Each command also meets files of a type that is not its own, so the place alone must
    // be enough for the refusal.
    const std::vector<std::string> paths = {absolute, absoluteFont, "../Outside/stolen.png", "../../x.ttf",
                                            "Escape/stolen.png", "Escape/x.ttf"};
    for (size_t c = 0; c < commands.size(); ++c) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(std::to_string(c) + " " + path);
            const std::string before = mRoot.SerializedScene();
            const int32_t steps = mRoot.Undo().GetCheckpointCount();
            const int lines = DesignerLines();
            commands[c](path.c_str());
            // Gives any work the command put off until the next frame the chance to show up in the
            // scene.
            mRoot.RunFrames(1);
            EXPECT_EQ(mRoot.SerializedScene(), before);
            EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
            EXPECT_EQ(DesignerLines(), lines + 1);
            // A refused path must not leave an asset registered under it either.
            EXPECT_FALSE(mRoot.Root().Get<KS::AssetDatabase>()->GetAsset(path.c_str()).Valid());
        }
    }
}

TEST_F(ConstructionCommandsTest, APlacedSnippetUndoesWholeAndRedoesTheSameObjects)
{
    Handle<GameObject> hero = mRoot.AddObject("Hero", 0, 0);
    mRoot.AddChild(hero, "Sword", 1, 1);
    ASSERT_TRUE(SaveObjectToSnippet(hero->GetUniqueID(), "hero.snip"));
    // The original goes once the snippet is saved, so the object count taken next includes neither
    // Hero nor Sword.
    ASSERT_TRUE(DeleteGameObject(hero->GetUniqueID()));
    const int32_t objects = mRoot.Scene()->GetObjectCount();
    Handle<GameObject> placed = BuildUndoable([] { AddSnippetToScene("hero.snip", 30, 40); }, "Place Snippet");
    ASSERT_TRUE(placed.Valid());
    EXPECT_EQ(Name(*placed), "Hero");
    EXPECT_EQ(placed->GetChildCount(), 1);
    EXPECT_EQ(placed->GetLocalPosition().x, 30.0f);
    // Two more: the hero and the sword below it.
    EXPECT_EQ(mRoot.Scene()->GetObjectCount(), objects + 2);
    // Held across the undo and redo to show that the same child returns under the same parent, not
    // a fresh one built from the snippet file.
    Handle<GameObject> sword = placed->GetChildren()[0];
    Undo();
    EXPECT_EQ(mRoot.Scene()->GetObjectCount(), objects);
    Redo();
    EXPECT_TRUE(placed->GetScene().Valid());
    EXPECT_TRUE(sword->GetParent().Equal(placed));
}

// Middle has a sibling on either side and a child of its own, so the undo must restore both its
// place among the siblings and the tree below it.
TEST_F(ConstructionCommandsTest, UndoingADeleteRestoresTheTreeUnderItsParentInPlace)
{
    Handle<GameObject> top = mRoot.AddObject("Top", 0, 0);
    mRoot.AddChild(top, "First", 0, 0);
    Handle<GameObject> middle = mRoot.AddChild(top, "Middle", 5, 5);
    mRoot.AddChild(middle, "Leaf", 1, 1);
    mRoot.AddChild(top, "Last", 0, 0);
    // Selected before the text is saved, so that the delete has a selection to clear.
    SetSelected(middle->GetUniqueID());
    const std::string before = mRoot.SerializedScene();
    ASSERT_TRUE(DeleteGameObject(middle->GetUniqueID()));
    EXPECT_STREQ(GetLastUndoOperation(), "Delete Object");
    EXPECT_EQ(GetSelectedCount(), 0);
    // First and Last stay; Leaf goes together with Middle.
    EXPECT_EQ(top->GetChildCount(), 2);
    const std::string after = mRoot.SerializedScene();
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    // Index 1 is between First at 0 and Last at 2. Appending the restored object to the end would
    // give 2.
    EXPECT_EQ(top->GetChildIndex(middle), 1);
    Redo();
    EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
}

// A refused delete returns false and changes neither the selection nor the undo stack.
TEST_F(ConstructionCommandsTest, AStaleIdDeletesNothingAndKeepsTheSelection)
{
    Handle<GameObject> kept = mRoot.AddObject("Kept", 0, 0);
    SetSelected(kept->GetUniqueID());
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    EXPECT_FALSE(DeleteGameObject(0));
    EXPECT_FALSE(DeleteGameObject(mRoot.Scene()->GetUniqueID()));  // live, but no object of the scene
    EXPECT_EQ(GetSelectedCount(), 1);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
}

TEST_F(ConstructionCommandsTest, TheImageIsHandedOutOnlyForAnObjectShowingOne)
{
    AddImageToScene("Characters/hero.idle.png", 0, 0);
    const unsigned char* pixels = nullptr;
    int32_t width = -1;
    int32_t height = -1;
    GetImageAsset(Selected()->GetUniqueID(), &pixels, &width, &height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 90);
    // Only the address matters: it shows whether the command wrote to the pointer.
    const unsigned char sentinel = 0;
    // Covers an id without an object and an object without an image. In both cases width and
    // height become 0 while the pixel pointer is left as it was, so callers must go by the size
    // and not test the pointer for null.
    for (uint64_t id : {uint64_t(0), CreateEmptyGameObject()}) {
        pixels = &sentinel;
        width = height = -1;
        GetImageAsset(id, &pixels, &width, &height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        EXPECT_EQ(pixels, &sentinel);
    }
}

// A two-frame sprite file in the project.
void WriteSprite(const fs::path& file)
{
    using namespace AsepriteTest;
    FileSpec spec;
    // Both frames hold a single pixel, in different colours. The layer is declared in the first
    // frame alone, and the second adds just another cel.
    spec.frames = {{Layer("Body"), Cel(0, 0, 0, 1, 1, Fill(1, 0xFF0000FFu))},
                   {Cel(0, 1, 0, 1, 1, Fill(1, 0xFF00FF00u))}};
    const std::vector<uint8_t> bytes = Build(spec);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(ConstructionCommandsTest, AnAsepriteImageGetsItsAnimationsLoadedOrStillLoading)
{
    WriteSprite(mProject / "Characters" / "loaded.aseprite");
    WriteSprite(mProject / "Characters" / "fresh.ase");
    // Loads one of the two files ahead, so the command meets one image that is ready and one it
    // has to request itself.
    ASSERT_TRUE(KS::LoadImageAsset("Characters/loaded.aseprite", true, mRoot.Pool())->Loaded());
    const std::pair<const char*, bool> cases[] = {{"Characters/loaded.aseprite", true}, {"Characters/fresh.ase", false}};
    for (const auto& [path, loaded] : cases) {
        SCOPED_TRACE(path);
        AddImageToScene(path, 0, 0);
        // The step exists as soon as the command returns, even if the sequences are handed to the
        // component some frames later.
        EXPECT_STREQ(GetLastUndoOperation(), "Add Image") << "recorded before the animations arrive";
        Handle<KS::FrameAnimationComponent> animation = Selected()->GetComponent<KS::FrameAnimationComponent>();
        ASSERT_TRUE(animation.Valid());
        EXPECT_EQ(ComponentTypes(*Selected()).back(), KS::FrameAnimationComponent::kTypeIdentifier);
        // A fresh file's load may finish on a worker before the command looks,
        // so only a loaded one is sure to have them at once.
        if (loaded) {
            EXPECT_GT(animation->GetSequenceCount(), 0) << "at once when loaded already";
        }
        // The background load lands within a few frames; each frame hands out what arrived.
        for (int frame = 0; frame < 2000 && animation->GetSequenceCount() == 0; ++frame) {
            mRoot.RunFrames(1);
        }
        // The wait ends after 2000 frames at most, so a load that never arrives fails here and
        // does not hang the test.
        EXPECT_GT(animation->GetSequenceCount(), 0);
    }
}

} // namespace

/*
 * Tests the commands that build flipbooks from pictures, place and recompress them, and create
 * audio sets, in a temporary project. A create command changes the scene at once, adding the
 * object, selection and undo step, while a job encodes the pictures and reports to the host's
 * progress bar. Tests therefore check the scene right after the call, then run frames until the
 * bar is hidden before looking at the asset. The progress recorder and the event recorder are
 * shared state, so tests clear them before counting again.
 */
#include "api/FlipbookCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PictureFolder.h"
#include "support/ProgressRecorder.h"
#include "api/AudioSetCommands.h"
#include "api/CommandContext.h"
#include "api/HostInterface.h"
#include "api/ImportSettingsCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "assets/AssetDatabase.h"
#include "assets/AudioSetAsset.h"
#include "assets/FlipbookAsset.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "components/FlipbookComponent.h"
#include "components/FlipbookLoaderJob.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/FlipbookFile.h"
#include "support/RecordingAnalytics.h"

namespace {

namespace fs = std::filesystem;
using KS::FlipbookAsset;
using KS::GameObject;
using KS::Handle;

// Given to the create commands and expected back from GetTolerance. The recompress tests use other
// values, so a rebuild can be told from the first build.
constexpr float kStageCompression = 0.7f;

// Frames "Walk/walk_00.png" ... of a test project, each a little larger than
// the one before, so every frame encodes differently.
std::vector<std::string> WriteWalk(const PictureFolder& folder, int count)
{
    fs::create_directories(folder.Path() / "Walk");
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[64];
        // Two digits keep the order by name equal to the frame order for up to 100 frames, which
        // the sorted path lists rely on.
        std::snprintf(name, sizeof(name), "Walk/walk_%02d.png", i);
        // Widths run from 16 for the first frame to 35 for the twentieth.
        folder.WritePicture(name, 16 + i, 12);
        paths.push_back(name);
    }
    return paths;
}

// The pointers borrow from the strings, so the path list must stay alive and unchanged while they
// are in use.
std::vector<const char*> Pointers(const std::vector<std::string>& paths)
{
    std::vector<const char*> pointers;
    for (const std::string& path : paths) {
        pointers.push_back(path.c_str());
    }
    return pointers;
}

// An editor root on worker threads over a project folder, with a host
// progress bar recording every call and its thread, and usage events recorded.
class FlipbookCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mEvents = RecordingAnalytics::Install(mRoot);
    }

    // Frames until the host's bar has closed (or a bound passes); the
    // publishing main-thread job runs within them.
    void RunUntilHidden(int hides = 1)
    {
        // The bound turns a bar that never closes into a failed check instead of a test that
        // hangs.
        for (int frame = 0; frame < 100000 && mProgress.Count(ProgressRecorder::kHide) < hides; ++frame) {
            mRoot.RunFrames(1);
        }
        // Two further frames give a surplus hide the chance to arrive, which the exact comparison
        // below then catches.
        mRoot.RunFrames(2);
        ASSERT_EQ(mProgress.Count(ProgressRecorder::kHide), hides);
    }
    // One show first, one hide last, statuses between on rising fractions,
    // all on the main thread; the status texts in order.
    std::vector<std::string> ExpectOneClosedBar() const
    {
        const std::vector<ProgressRecorder::Call> calls = mProgress.Calls();
        std::vector<std::string> texts;
        EXPECT_GE(calls.size(), 2u);
        // An ASSERT needs a function returning void, so the guard against reading the front and
        // back of an empty list is written out.
        if (calls.size() < 2) {
            return texts;
        }
        EXPECT_EQ(calls.front().kind, ProgressRecorder::kShow);
        EXPECT_EQ(calls.front().text, KS::FlipbookLoaderJob::kProgressTitle);
        EXPECT_EQ(calls.back().kind, ProgressRecorder::kHide);
        // Below any real fraction, so the first status may report 0. After it each must be
        // strictly greater; a repeated fraction fails.
        float fraction = -1.0f;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_TRUE(calls[i].onMainThread) << "call " << i;
            // The first and last calls were checked above and carry no status.
            if (i == 0 || i + 1 == calls.size()) {
                continue;
            }
            EXPECT_EQ(calls[i].kind, ProgressRecorder::kStatus) << "call " << i;
            EXPECT_GT(calls[i].fraction, fraction) << "call " << i;
            fraction = calls[i].fraction;
            texts.push_back(calls[i].text);
        }
        return texts;
    }
    static Handle<GameObject> Selected()
    {
        // An invalid handle is returned unless exactly one object is selected.
        return GetSelectedCount() == 1 ? KS::Command::Resolve<GameObject>(GetSelectedID(0)) : Handle<GameObject>();
    }
    static Handle<FlipbookAsset> ShownFlipbook(const Handle<GameObject>& object)
    {
        // Each missing link, whether object or component, ends in an invalid asset handle, so
        // callers need just one check.
        Handle<KS::FlipbookComponent> flipbook =
            object.Valid() ? object->GetComponent<KS::FlipbookComponent>() : Handle<KS::FlipbookComponent>();
        return flipbook.Valid() ? flipbook->GetAsset() : Handle<FlipbookAsset>();
    }
    // A built "Walk.flip" of three frames at 0.7, its progress calls cleared.
    Handle<FlipbookAsset> BuiltWalk()
    {
        const std::vector<std::string> paths = WriteWalk(mFolder, 3);
        std::vector<const char*> pointers = Pointers(paths);
        CreateAndAddFlipbookToScene(pointers.data(), int32_t(pointers.size()), 0, 0, kStageCompression);
        RunUntilHidden();
        // Without this the hide already counted would let the caller's next RunUntilHidden return
        // before its job had finished.
        mProgress.Clear();
        mEvents->Take();
        // The create command selects the object it adds, which is how the asset is found without
        // knowing its path.
        Handle<FlipbookAsset> asset = ShownFlipbook(Selected());
        EXPECT_TRUE(asset.Valid() && asset->Loaded());
        return asset;
    }
    // Reads the file and not the loaded asset, so a rebuild that changed only memory would be
    // noticed.
    float CompressionOnDisk(const char* name) const
    {
        return FlipbookCompressionOnDisk(mFolder.Path() / name, mRoot.Pool());
    }

    // Declared before the root, so it is destroyed after it and can still take calls made while
    // the root goes down. The folder is constructed from the root and has to follow it.
    ProgressRecorder mProgress;
    EditorTestRoot mRoot;
    PictureFolder mFolder{mRoot, "flipbook-commands"};
    Handle<RecordingAnalytics> mEvents;
};

TEST_F(FlipbookCommandsTest, TwentyImagesBecomeOneNamedFlipbookObjectWhileTheHostsBarRunsAndCloses)
{
    const std::vector<std::string> paths = WriteWalk(mFolder, 20);
    std::vector<const char*> pointers = Pointers(paths);
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();

    CreateAndAddFlipbookToScene(pointers.data(), int32_t(pointers.size()), 120, -40, kStageCompression);

    // No frame has run yet: the event, undo step, selection and components below are all the work
    // of the call itself.
    EXPECT_EQ(mEvents->Take(), std::vector<std::string>{"Scene_add_flipbook"});
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Add Flipbook");
    Handle<GameObject> object = Selected();
    ASSERT_TRUE(object.Valid());
    // The name is that of the first picture, without folder and extension.
    EXPECT_STREQ(object->GetName()->CString(), "walk_00");
    EXPECT_FLOAT_EQ(object->GetPosition().x, 120.0f);
    EXPECT_FLOAT_EQ(object->GetPosition().y, -40.0f);
    ASSERT_EQ(object->GetComponentList().size(), 3u);
    EXPECT_EQ(object->GetComponentList()[0]->GetTypeIdentifier(), KS::RenderImageComponent::kTypeIdentifier);
    EXPECT_EQ(object->GetComponentList()[1]->GetTypeIdentifier(), KS::RenderBoundsComponent::kTypeIdentifier);
    EXPECT_EQ(object->GetComponent<KS::RenderBoundsComponent>()->GetEditMode(), 4);
    EXPECT_EQ(object->GetComponentList()[2]->GetTypeIdentifier(), KS::FlipbookComponent::kTypeIdentifier);

    RunUntilHidden();
    Handle<FlipbookAsset> asset = ShownFlipbook(object);
    ASSERT_TRUE(asset.Valid() && asset->Loaded());
    EXPECT_EQ(asset->GetFrameCount(), 20u);
    EXPECT_FLOAT_EQ(asset->GetTolerance(), kStageCompression);
    EXPECT_TRUE(fs::exists(mFolder.Path() / asset->GetPath())) << asset->GetPath();

    const std::vector<std::string> texts = ExpectOneClosedBar();
    ASSERT_FALSE(texts.empty());
    size_t next = 0;
    for (const std::string& text : texts) {
        // The index never moves back, so statuses may skip or repeat inputs but not return to an
        // earlier one. Frame 5 after frame 0 passes; frame 0 after frame 5 runs the index to 20
        // and fails.
        while (next < paths.size() && paths[next] != text) {
            ++next;
        }
        EXPECT_LT(next, paths.size()) << "a status naming no later input: " << text;
    }

    // One undo must remove the object even though its flipbook has been built in the meantime.
    Undo();
    EXPECT_EQ(mRoot.SerializedScene(), before);
}

TEST_F(FlipbookCommandsTest, EveryEndingClosesTheBarOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> extra;  // written as junk, in this order before the frames
        size_t frames;
        const char* objectName;
    };
    // Sorted before the frames, as a folder listing would hand them over.
    const Case cases[] = {
        {"a damaged image among the frames", {"Walk/walk_01b.png"}, 3, "walk_00"},
        {"a sub-folder and a text file first", {"Walk/a_notes.txt", "Walk/a_sub"}, 3, "walk_00"},
        {"the first image unreadable", {"Walk/a_broken.png"}, 0, "a_broken"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each round expects exactly one hide, so the calls of the round before must go.
        mProgress.Clear();
        const std::vector<std::string> frames = WriteWalk(mFolder, 3);
        std::vector<std::string> paths;
        for (const std::string& junk : test.extra) {
            // A junk name without a dot stands for a folder; the others become files whose content
            // is plain text whatever their extension.
            if (junk.find('.') == std::string::npos) {
                fs::create_directories(mFolder.Path() / junk);
            } else {
                std::ofstream(mFolder.Path() / junk) << "not an image";
            }
            paths.push_back(junk);
        }
        for (const std::string& frame : frames) {
            paths.push_back(frame);
        }
        // Puts walk_01b.png between walk_01.png and walk_02.png, and the names starting with "a_"
        // ahead of the frames.
        std::sort(paths.begin(), paths.end());
        std::vector<const char*> pointers = Pointers(paths);
        CreateAndAddFlipbookToScene(pointers.data(), int32_t(pointers.size()), 0, 0, kStageCompression);
        Handle<GameObject> object = Selected();
        ASSERT_TRUE(object.Valid());
        EXPECT_STREQ(object->GetName()->CString(), test.objectName);
        RunUntilHidden();
        ExpectOneClosedBar();
        Handle<FlipbookAsset> asset = ShownFlipbook(object);
        ASSERT_TRUE(asset.Valid());
        // A flipbook that did not load counts as zero frames, which is what the unreadable first
        // image expects.
        EXPECT_EQ(asset->Loaded() ? asset->GetFrameCount() : 0u, test.frames);
        if (test.frames > 0) {
            EXPECT_GT(asset->GetWidth(), 0) << "never a 0 x 0 flipbook";
        }
        for (const std::string& junk : test.extra) {
            fs::remove_all(mFolder.Path() / junk);
        }
    }
}

TEST_F(FlipbookCommandsTest, AJobWhosePoolIsDeletedClosesTheBarOnce)
{
    {
        EditorTestRoot other;
        ASSERT_TRUE(other.SelectEmptyScene());
        PictureFolder folder(other, "flipbook-deleted-pool");
        fs::create_directories(folder.Path() / "Walk");
        std::vector<std::string> paths;
        for (int i = 0; i < 40; ++i) {
            // Counting from 100 gives every name three digits, so name order and number order
            // agree.
            paths.push_back("Walk/big_" + std::to_string(100 + i) + ".png");
            folder.WritePicture(paths.back().c_str(), 256, 256);
        }
        std::vector<const char*> pointers = Pointers(paths);
        CreateAndAddFlipbookToScene(pointers.data(), int32_t(pointers.size()), 0, 0, kStageCompression);
        EXPECT_EQ(mProgress.Count(ProgressRecorder::kShow), 1);
        // No frame has been run since the command, and the job publishes within frames, so the bar
        // must still be open here.
        EXPECT_EQ(mProgress.Count(ProgressRecorder::kHide), 0);
    }
    // The hide can only have come from taking the inner root down.
    EXPECT_EQ(mProgress.Count(ProgressRecorder::kHide), 1);
    EXPECT_EQ(mProgress.Calls().back().kind, ProgressRecorder::kHide);
    EXPECT_TRUE(mProgress.Calls().back().onMainThread);
}

TEST_F(FlipbookCommandsTest, NothingToBuildLogsTheEventAndQueuesNoJob)
{
    const std::vector<std::string> frames = WriteWalk(mFolder, 2);
    std::ofstream(mFolder.Path() / "Walk" / "notes.txt") << "text";
    // A text file and a folder: both exist in the project, but neither is an image.
    const char* onlyText[] = {"Walk/notes.txt", "Walk"};
    // Has an image's extension, so it is its place outside the project that rules it out.
    const char* outside[] = {"/etc/passwd.png"};
    std::vector<const char*> pointers = Pointers(frames);
    struct Case {
        const char* name;
        const char** paths;
        int32_t count;
    };
    const Case cases[] = {
        {"count 0", pointers.data(), 0},
        {"count below 0", pointers.data(), -3},
        {"null paths", nullptr, 2},
        {"no image among them", onlyText, 2},
        {"outside the project", outside, 1},
    };
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    const size_t objects = mRoot.Scene()->GetObjectCount();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CreateAndAddFlipbookToScene(test.paths, test.count, 0, 0, kStageCompression);
        CreateFlipbook(test.paths, test.count, kStageCompression);
        // One event from each of the two commands: the attempt is logged even when there is
        // nothing to build.
        EXPECT_EQ(mEvents->Take(), (std::vector<std::string>{"Scene_add_flipbook", "Scene_add_flipbook"}));
    }
    AddFlipbookToScene(nullptr, 0, 0);
    AddFlipbookToScene("/etc/outside.flip", 0, 0);
    // Gives a job queued by mistake the chance to show itself in the recorder.
    mRoot.RunFrames(2);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
    EXPECT_EQ(size_t(mRoot.Scene()->GetObjectCount()), objects);
    EXPECT_TRUE(mProgress.Calls().empty()) << "no job was queued";
}

TEST_F(FlipbookCommandsTest, RecompressRebuildsOnlyOnARealChange)
{
    Handle<FlipbookAsset> asset = BuiltWalk();
    ASSERT_TRUE(asset.Valid());
    const std::string file = asset->GetPath();
    // The recompress command takes the fringing choice from these settings, not from an argument.
    Handle<KS::FlipbookAssetImportSettings> settings =
        KS::FlipbookAssetImportSettings::ForFile(mRoot.Pool(), file.c_str());
    struct Case {
        const char* name;
        float change;  // added to the stored compression; -1 alone when absolute
        bool fringingChanged;
        bool rebuilds;
    };
    // The cases build on each other. The second raises 0.7 to 0.701, the third tries 0.701001 and
    // counts as unchanged, and the fourth rebuilds at nearly the same value because the fringing
    // differs. In the last, a compression of -1 is refused although the fringing differs too.
    const Case cases[] = {
        {"the stored value", 0.0f, false, false},
        {"0.001 apart", 0.001f, false, true},
        {"0.000001 apart", 0.000001f, false, false},
        {"0.000001 apart with the fringing changed", 0.000001f, true, true},
        {"-1, the answer before loading", -1.0f, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        mProgress.Clear();
        // Read anew in each round, since a case that rebuilds changes the stored value.
        const float stored = asset->GetTolerance();
        settings->mRemoveAlphaFringing = test.fringingChanged ? !asset->GetDilate() : asset->GetDilate();
        // A negative change is passed on as it stands; the others are added to the stored value.
        const float compression = test.change < 0.0f ? test.change : stored + test.change;
        RecompressFlipbook(file.c_str(), compression);
        // The bar is shown within the call itself, so a case without a rebuild can be judged
        // without running frames.
        EXPECT_EQ(mProgress.Count(ProgressRecorder::kShow), test.rebuilds ? 1 : 0);
        if (test.rebuilds) {
            RunUntilHidden();
            EXPECT_FLOAT_EQ(asset->GetTolerance(), compression);
            EXPECT_FLOAT_EQ(CompressionOnDisk(file.c_str()), compression);
            EXPECT_EQ(asset->GetDilate(), settings->mRemoveAlphaFringing);
        }
    }
    EXPECT_TRUE(mEvents->Take().empty()) << "no usage event";
    mProgress.Clear();
    RecompressFlipbook("Walk/unknown.flip", 0.2f);
    RecompressFlipbook(nullptr, 0.2f);
    EXPECT_TRUE(mProgress.Calls().empty());
}

TEST_F(FlipbookCommandsTest, ALaterApplyWinsOverAnEarlierOneStillEncoding)
{
    Handle<FlipbookAsset> asset = BuiltWalk();
    ASSERT_TRUE(asset.Valid());
    const std::string file = asset->GetPath();
    RecompressFlipbook(file.c_str(), 0.3f);
    // No frame runs between the two calls, so the first result cannot have been published yet.
    RecompressFlipbook(file.c_str(), 0.5f);
    RunUntilHidden();
    // Extra frames in which a late result of the first call would overwrite the second one and be
    // seen.
    mRoot.RunFrames(5);
    EXPECT_FLOAT_EQ(asset->GetTolerance(), 0.5f);
    EXPECT_FLOAT_EQ(CompressionOnDisk(file.c_str()), 0.5f);
    const std::vector<ProgressRecorder::Call> calls = mProgress.Calls();
    EXPECT_EQ(calls.back().kind, ProgressRecorder::kHide);
    // Two applies but a single hide: the bar closes once, after the one that counts.
    EXPECT_EQ(mProgress.Count(ProgressRecorder::kHide), 1);
}

TEST_F(FlipbookCommandsTest, AFlipbookFileIsPlacedAndItsCompressionReadOnceLoaded)
{
    Handle<FlipbookAsset> built = BuiltWalk();
    ASSERT_TRUE(built.Valid());
    // A value other than the 0.7 it was built with, so the numbers read below must come from the
    // recompressed file.
    RecompressFlipbook(built->GetPath(), 0.25f);
    RunUntilHidden();
    // Copied behind the database's back, which gives a valid flipbook file that it does not know
    // yet.
    fs::copy_file(mFolder.Path() / built->GetPath(), mFolder.Path() / "Copy.flip");

    EXPECT_FLOAT_EQ(GetFlipbookCompression(built->GetPath()), 0.25f) << "known and loaded";
    EXPECT_FLOAT_EQ(GetFlipbookCompression("Copy.flip"), -1.0f) << "unknown: its load starts";
    // The query above has already registered the asset, though it is not loaded yet.
    Handle<FlipbookAsset> copy = mRoot.Root().Get<KS::AssetDatabase>()->GetAsset<FlipbookAsset>("Copy.flip");
    ASSERT_TRUE(copy.Valid());
    float compression = -1.0f;
    // The command does not wait for the load, so a host has to ask again over the frames until the
    // answer is no longer -1.
    for (int frame = 0; frame < 100000 && compression < 0.0f; ++frame) {
        mRoot.RunFrames(1);
        compression = GetFlipbookCompression("Copy.flip");
    }
    EXPECT_FLOAT_EQ(compression, 0.25f);
    EXPECT_FLOAT_EQ(GetFlipbookCompression("/etc/outside.flip"), -1.0f);

    const std::string before = mRoot.SerializedScene();
    AddFlipbookToScene("Copy.flip", 10, 20);
    EXPECT_EQ(mEvents->Take(), std::vector<std::string>{"Scene_add_flipbook"});
    EXPECT_STREQ(GetLastUndoOperation(), "Add Flipbook");
    EXPECT_STREQ(Selected()->GetName()->CString(), "Copy");
    EXPECT_TRUE(ShownFlipbook(Selected()).Equal(copy)) << "the known flipbook is reused";
    Undo();
    EXPECT_EQ(mRoot.SerializedScene(), before);
}

TEST_F(FlipbookCommandsTest, ANewAudioSetEmptiesAndRewritesTheFile)
{
    KS::AssetDatabase& assets = *mRoot.Root().Get<KS::AssetDatabase>();
    fs::create_directories(mFolder.Path() / "Sounds");
    const char* made = CreateNewAudioSet("Sounds/steps.aset");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made, "Sounds/steps.aset");
    ASSERT_TRUE(fs::exists(mFolder.Path() / "Sounds" / "steps.aset"));
    // The size of a set without sounds, against which the filled and the emptied file are
    // measured.
    const auto emptySize = fs::file_size(mFolder.Path() / "Sounds" / "steps.aset");

    Handle<KS::AudioSetAsset> set = assets.GetAsset<KS::AudioSetAsset>("Sounds/steps.aset");
    ASSERT_TRUE(set.Valid());
    set->SetSoundPath(0, "Sounds/a.wav");
    set->SetSoundPath(1, "Sounds/b.wav");
    ASSERT_TRUE(assets.SaveAsset(set));
    ASSERT_GT(fs::file_size(mFolder.Path() / "Sounds" / "steps.aset"), emptySize);

    const std::string absolute = (mFolder.Path() / "Sounds" / "steps.aset").string();
    // An absolute path inside the project is accepted and answered in its relative form. The set
    // already in memory is emptied along with the file, so the handle held here sees it too.
    EXPECT_STREQ(CreateNewAudioSet(absolute.c_str()), "Sounds/steps.aset");
    EXPECT_TRUE(set->GetSoundPaths().empty());
    EXPECT_EQ(fs::file_size(mFolder.Path() / "Sounds" / "steps.aset"), emptySize) << "written again, empty";

    EXPECT_EQ(CreateNewAudioSet(nullptr), nullptr);
    EXPECT_EQ(CreateNewAudioSet(""), nullptr);
    const fs::path outside = fs::temp_directory_path() / "flipbook-commands-outside.aset";
    // Clears a file an earlier run might have left, without which the check that nothing was
    // written would prove nothing.
    fs::remove(outside);
    EXPECT_EQ(CreateNewAudioSet(outside.c_str()), nullptr);
    EXPECT_FALSE(fs::exists(outside)) << "a refused path writes nothing";
    EXPECT_TRUE(mEvents->Take().empty()) << "no usage event";
}

} // namespace

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "support/EditorTestRoot.h"
#include "support/RecordingAnalytics.h"

// A running game beside the editor: a player root holding a copy of the
// editor's project and scene, current while it lives.
class GameBeside {
public:
    explicit GameBeside(const EditorTestRoot& editor) : mBuilder(KS::AppRoot::kModePlayer)
    {
        mBuilder.Root().SetupForPlayerInEditor(KS::Handle<KS::AppRoot>(&editor.Root()));
        KS::Handle<KS::SceneAsset> asset = mBuilder.Make<KS::SceneAsset>();
        KS::ByteBuffer bytes = editor.Scene()->Serialize(false)->Encode();
        asset->DecodeRawData(bytes);
        KS::SceneManager& scenes = *mBuilder.Root().Get<KS::SceneManager>();
        scenes.ConstructScene(asset);
        scenes.SelectScene(asset);
        KS::PushCurrentPool(mBuilder.Pool());
    }
    ~GameBeside() { KS::PopCurrentPool(); }
    KS::Handle<KS::Scene> Scene() const { return mBuilder.Root().Get<KS::SceneManager>()->GetCurrentScene(); }
    KS::Project& Project() const { return *mBuilder.Root().Get<KS::Project>(); }

private:
    TestRootBuilder mBuilder;
};

// An editor root over a small scene for the data commands: "Hero" with a
// child "Sword", usage events recorded, and the game's data serialised as a
// save writes it: the scene file (its variables and lists, the objects' own)
// and the project's variables and lists.
class DataCommandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mEvents = RecordingAnalytics::Install(mRoot);
        mHero = mRoot.AddObject("Hero", 0, 0);
        mSword = mRoot.AddChild(mHero, "Sword", 10, 0);
    }

    KS::Project& Project() const { return *mRoot.Root().Get<KS::Project>(); }
    KS::VariableDatabase& SceneVariables() const { return *mRoot.Scene()->GetSceneVariables(); }
    KS::ListDatabase& SceneLists() const { return *mRoot.Scene()->GetListDatabase(); }

    std::string State() const
    {
        KS::Handle<KS::Archive> archive = mBuilder.Make<KS::Archive>();
        Project().mVariables->Serialize(archive, -1, false);
        Project().mSystemVariables->Serialize(archive, -1, false);
        Project().mLists->Serialize(archive, -1, false);
        KS::ByteBuffer bytes = archive->Encode();
        return mRoot.SerializedScene() + std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    }
    int32_t Steps() const { return mRoot.Undo().GetCheckpointCount(); }

    // A row of a table of changes, each checked by ExpectOneStepRoundTrip.
    struct StepCase {
        const char* what;
        std::function<void()> change;
        const char* step;
        std::vector<std::string> events;
    };

    // A command's step, checked as the editor lives it: one step of that
    // name, undo giving the state before byte for byte, redo the state after.
    // A change made at random may leave things as they were (mayStay).
    void ExpectOneStepRoundTrip(const std::function<void()>& change, const char* step,
                                const std::vector<std::string>& events, bool mayStay = false)
    {
        mEvents->Take();
        const std::string before = State();
        const int32_t current = mRoot.Undo().GetCurrentIndex();
        change();
        EXPECT_EQ(mEvents->Take(), events);
        const std::string after = State();
        EXPECT_TRUE(mayStay || after != before) << "the command changed nothing";
        ASSERT_EQ(mRoot.Undo().GetCurrentIndex(), current + 1);
        ASSERT_EQ(Steps(), current + 2) << "one step, the last";
        EXPECT_STREQ(mRoot.Undo().GetLastCheckpointName(), step);
        mRoot.Undo().CloseOpenCheckpoint();
        mRoot.Undo().UndoLastCheckpoint();
        EXPECT_EQ(EditorTestRoot::Difference(before, State()), "") << "undo";
        mRoot.Undo().RedoLastCheckpoint();
        EXPECT_EQ(EditorTestRoot::Difference(after, State()), "") << "redo";
    }

    // A hostile call: nothing changes, nothing is recorded.
    void ExpectNoChange(const std::function<void()>& call)
    {
        const std::string before = State();
        const int32_t steps = Steps();
        call();
        EXPECT_EQ(EditorTestRoot::Difference(before, State()), "");
        EXPECT_EQ(Steps(), steps);
    }

    using Game = GameBeside;

    EditorTestRoot mRoot;
    TestRootBuilder mBuilder;  // scratch objects
    KS::Handle<RecordingAnalytics> mEvents;
    KS::Handle<KS::GameObject> mHero;
    KS::Handle<KS::GameObject> mSword;
};

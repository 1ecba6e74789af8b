#pragma once

#include <gtest/gtest.h>

#include <string>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "core/Region.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "editor/UndoManager.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/StageInput.h"

// An editor root with an empty scene and the editor font, fed as a host
// feeds it: boxes to pick and drag, the editor's own managers at hand.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mRoot.RunFrames(1);
    }

    static KS::Region Square(float half)
    {
        KS::Region square;
        square.points = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        return square;
    }

    // A root object with square bounds of the half size about its position.
    KS::Handle<KS::GameObject> AddBox(const char* name, KS::Vector2 centre, float half = 10.0f) const
    {
        KS::Handle<KS::GameObject> box = mRoot.AddObject(name, centre.x, centre.y);
        box->SetBounds(Square(half));
        return box;
    }

    // A handle as the bounds editor makes them: never saved.
    KS::Handle<KS::GameObject> AddHandle(const char* name, KS::Vector2 centre, float half = 4.0f) const
    {
        KS::Handle<KS::GameObject> handle = AddBox(name, centre, half);
        handle->SetSaved(false);
        return handle;
    }

    KS::SelectionManager& Selection() const { return *mRoot.Root().Get<KS::SelectionManager>(); }
    KS::Editor& Stage() const { return *mRoot.Root().Get<KS::Editor>(); }
    KS::CameraManager& Camera() const { return *mRoot.Root().Get<KS::CameraManager>(); }
    KS::Vector2 ViewportCenter() const { return mRoot.Root().Get<KS::Device>()->GetViewportCenter(); }
    KS::Project& Project() const { return *mRoot.Root().Get<KS::Project>(); }
    KS::UndoManager& Undo() const { return mRoot.Undo(); }
    int32_t Steps() const { return Undo().GetCheckpointCount(); }
    std::string LastStep() const
    {
        const char* name = GetLastUndoOperation();
        return name != nullptr ? name : "";
    }
    static KS::Vector2 WorldPosition(const KS::Handle<KS::GameObject>& object)
    {
        return object->LocalToWorldSpace(KS::Vector2::ZERO);
    }

    // Undo gives back the scene as it was before the step, redo as it was after.
    void ExpectRoundTrip(const std::string& before, const std::string& after)
    {
        ::Undo();
        EXPECT_EQ("", EditorTestRoot::Difference(before, mRoot.SerializedScene())) << "after undo";
        ::Redo();
        EXPECT_EQ("", EditorTestRoot::Difference(after, mRoot.SerializedScene())) << "after redo";
    }

    // The current scene's processor of that name in that phase; a failure, and a stand-in, when it has none.
    template <typename T>
    T& SceneProcessor(KS::ComponentProcessor::ProcessPhase phase, const char* name) const
    {
        if (KS::Handle<KS::Scene> scene = mRoot.Scene(); scene.Valid()) {
            for (const auto& processor : *scene->GetProcessorsForPhase(phase)) {
                if (std::string(processor->GetName()) == name) {
                    return static_cast<T&>(*processor.Get());
                }
            }
        }
        ADD_FAILURE() << "no " << name;
        static T none;
        return none;
    }

    EditorTestRoot mRoot;
    StageInput mInput;
};

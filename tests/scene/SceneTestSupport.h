#pragma once

#include <functional>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/AssetTestSupport.h"
#include "project/Project.h"
#include "components/ScreenEffects.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "input/CameraManager.h"
#include "core/DebugManager.h"
#include "input/Device.h"
#include "core/EventManager.h"
#include "core/GenericStorage.h"
#include "input/InputManager.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "data/VariableDatabase.h"
#include "editor/Editor.h"
#include "editor/UndoManager.h"
#include "render/RenderContext.h"
#include "scene/ComponentProcessor.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/MarkerComponent.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "support/TestRootBuilder.h"

// Roots, processors and components shared by the scene tests.
namespace SceneTest {

using KS::ComponentProcessor;
using KS::GameObject;
using KS::Handle;
using KS::Scene;

// Fills the asset with a scene file holding nothing but its version, builds
// it and makes it the manager's current scene, as a host's scene switch does
// (under a fresh reference monitor); null when that fails.
inline Handle<Scene> SelectEmptyScene(const Handle<KS::SceneAsset>& asset, KS::SceneManager& manager)
{
    Handle<KS::Archive> file(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(asset->GetPool()));
    const uint8_t version[4] = {1, 0, 0, 0};
    file->Add('SVER', -1, version, sizeof(version), true);
    KS::ByteBuffer bytes = file->Encode();
    if (bytes.Empty()) {
        return Handle<Scene>();
    }
    asset->DecodeRawData(bytes);
    manager.ConstructScene(asset);
    manager.SelectScene(asset);
    return manager.GetCurrentScene();
}

using Marker = MarkerComponent;
constexpr int32_t kMarkerType = MarkerComponent::kType;
constexpr float kFixedDelta = 0.25f;

// Notes its label in a shared log each frame and runs an optional step.
class RecordingProcessor : public ComponentProcessor {
public:
    explicit RecordingProcessor(EmptyFrames emptyFrames = kRunsWithoutEntries) : ComponentProcessor(emptyFrames) {}
    void Process() override
    {
        if (mLog != nullptr) {
            mLog->push_back(mLabel);
        }
        if (mStep) {
            mStep();
        }
    }
    ProcessPhase GetProcessPhase() const override { return mPhase; }
    int32_t GetTypeIdentifier() const override { return mType; }
    const char* GetName() const override { return mLabel; }
    int32_t GetPhasePriority() const override { return mPriority; }

    ProcessPhase mPhase = kPhaseSimulation;
    int32_t mType = -1;
    int32_t mPriority = 100;
    const char* mLabel = "RecordingProcessor";  // a literal: the profiler keeps the pointer
    std::vector<std::string>* mLog = nullptr;
    std::function<void()> mStep;
};

// The same, passed over by a frame while it has no entries.
class IdleRecordingProcessor : public RecordingProcessor {
public:
    IdleRecordingProcessor() : RecordingProcessor(kIdleWithoutEntries) {}
};

// A root of the given mode in a pool of its own, with the managers a scene
// frame and a scene switch use; assets come from folder through a file
// storage, and jobs run inside JobManager::Update.
class SceneTestRoot {
public:
    explicit SceneTestRoot(int32_t mode, const std::string& folder = "") : mBuilder(mode)
    {
        mBuilder.Add<KS::TimeManager>()->SetFixedDelta(kFixedDelta);
        mBuilder.Add<KS::Device>();
        mBuilder.Add<KS::CameraManager>();
        mBuilder.Add<KS::InputManager>();
        mBuilder.Add<KS::Project>();
        mBuilder.Add<KS::RenderContext>();
        mBuilder.Add<KS::EventManager>();
        mBuilder.Add<KS::ScreenEffects>();
        mBuilder.Add<KS::JobManager, AssetTest::InlineJobManager>();
        mBuilder.AddStorage();
        mBuilder.AddAssetDatabase(folder.empty() ? folder : folder + "/");
        if (mode == KS::AppRoot::kModeEditor) {
            mBuilder.Add<KS::Editor>();
            mBuilder.Add<KS::UndoManager>();
        }
        mBuilder.Add<KS::SceneManager>();
        // The camera came before the project, whose origin places the view, as an app root's start resets it.
        Root().Get<KS::CameraManager>()->ResetPan();
    }

    int32_t Pool() const { return mBuilder.Pool(); }
    KS::AppRoot& Root() const { return mBuilder.Root(); }
    KS::SceneManager& Manager() const { return *Root().Get<KS::SceneManager>(); }
    KS::VariableDatabase& SystemVariables() const { return *Root().Get<KS::Project>()->mSystemVariables; }

    void GiveDebugManager() const { mBuilder.Add<KS::DebugManager>(); }

    template <typename T>
    Handle<T> Make() const
    {
        return mBuilder.Make<T>();
    }

    // A recording processor registered with the scene (whose phase lists are sorted again).
    template <typename Recorder = RecordingProcessor>
    Handle<Recorder> AddRecorder(Scene& scene, ComponentProcessor::ProcessPhase phase, int32_t priority,
                                 const char* label, std::vector<std::string>* log, int32_t type = -1) const
    {
        Handle<Recorder> processor = Make<Recorder>();
        processor->mPhase = phase;
        processor->mPriority = priority;
        processor->mLabel = label;
        processor->mLog = log;
        processor->mType = type;
        scene.RegisterProcessor(processor);
        scene.SortProcessors();
        return processor;
    }

    // The current scene, built from a scene file without objects as a host's
    // scene switch builds one (under a fresh reference monitor); null when that fails.
    Handle<Scene> MakeCurrentScene() const
    {
        return SelectEmptyScene(Root().Get<KS::AssetDatabase>()->GetOrCreateAsset<KS::SceneAsset>("Current.sne"), Manager());
    }

    // A new object added to the scene, carrying a marker when asked.
    Handle<GameObject> AddObject(Scene& scene, bool marked = false) const
    {
        Handle<GameObject> object = Make<GameObject>();
        if (marked) {
            object->AddComponent<Marker>();
        }
        scene.AddObject(object);
        return object;
    }

private:
    TestRootBuilder mBuilder;
};

// The names of a phase list, in running order.
inline std::vector<std::string> PhaseNames(Scene& scene, ComponentProcessor::ProcessPhase phase)
{
    std::vector<std::string> names;
    for (const Handle<ComponentProcessor>& processor : *scene.GetProcessorsForPhase(phase)) {
        names.emplace_back(processor->GetName());
    }
    return names;
}

} // namespace SceneTest

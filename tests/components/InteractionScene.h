#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/ActionTestSupport.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "app/RegisterTypes.h"
#include "components/VisualSceneRoot.h"
#include "core/ByteBuffer.h"
#include "core/Region.h"
#include "core/Vector2.h"
#include "input/CameraManager.h"
#include "input/FocusManager.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

// A running game's scene played as a host plays it: the root's pool is the
// current one, the mouse and keys go in through the host interface in window
// coordinates, and each Frame() is the host's RunFrame with a fixed delta.
// Positions given here are stage positions.
class InteractionScene {
public:
    // A stage of width x height; assets load from assetFolder ("" or a folder ending in '/').
    explicit InteractionScene(int32_t mode = KS::AppRoot::kModePlayer, int32_t width = 1280, int32_t height = 720,
                              const std::string& assetFolder = "")
        : mRoot(mode, SceneTest::kFixedDelta, width, height, assetFolder)
    {
        KS::RegisterTypes();
        ActionTest::RegisterTestActions();
        mRoot.Add<KS::InputManager>();
        mRoot.Add<KS::FocusManager>();
        mRoot.Add<KS::ActionMonitor>();
        KS::PushCurrentPool(mRoot.Pool());
        mScene = mRoot.SelectNewScene();
    }
    ~InteractionScene() { KS::PopCurrentPool(); }
    InteractionScene(const InteractionScene&) = delete;
    InteractionScene& operator=(const InteractionScene&) = delete;

    int32_t Pool() const { return mRoot.Pool(); }
    // Builds the scene file at path and makes it the current scene, as a
    // host's scene switch does; false when it cannot be read or built.
    bool LoadSceneFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            return false;
        }
        KS::Handle<KS::Scene> scene = mRoot.SelectSceneFile(
            KS::ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        if (!scene.Valid()) {
            return false;
        }
        mScene = scene;
        return true;
    }
    // The object of that name in the current scene; null when there is none.
    KS::Handle<KS::GameObject> Find(const char* name) const
    {
        for (const KS::Handle<KS::GameObject>& object : mScene->GetObjects()) {
            if (object->GetName().Valid() && std::string(object->GetName()->CString()) == name) {
                return object;
            }
        }
        return KS::Handle<KS::GameObject>();
    }
    KS::Scene& Scene() const { return *mScene; }
    // Lets go of the scene made at the start, so a scene switch can free it.
    void ReleaseFirstScene() { mScene.Clear(); }
    KS::InputManager& Input() const { return mRoot.Get<KS::InputManager>(); }
    KS::FocusManager& Focus() const { return mRoot.Get<KS::FocusManager>(); }
    template <typename T>
    KS::Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

    // A further manager made the root's own (text databases, say), before the scene loads.
    template <typename Slot>
    KS::Handle<Slot> Add() const
    {
        return mRoot.Add<Slot>();
    }

    // The scene's processor serving the type.
    template <typename P>
    KS::Handle<P> Processor() const
    {
        const KS::Scene::ProcessorList* list = mScene->GetProcessorsForType(P::kTypeIdentifier);
        return list != nullptr && !list->empty() ? KS::HandleCast<P>(list->front()) : KS::Handle<P>();
    }

    // A square of half size about centre on layer, in the scene.
    KS::Handle<KS::GameObject> AddBox(const KS::Vector2& centre, float half, int32_t layer = 0) const
    {
        KS::Handle<KS::GameObject> object = mRoot.AddObject(*mScene, centre);
        object->SetBounds(KS::Region{{{-half, -half}, {-half, half}, {half, half}, {half, -half}}});
        object->SetLayer(layer);
        return object;
    }
    // The same with one component of T.
    template <typename T>
    KS::Handle<KS::GameObject> AddBoxWith(const KS::Vector2& centre, float half, int32_t layer = 0,
                                          KS::Handle<T>* component = nullptr) const
    {
        KS::Handle<KS::GameObject> object = AddBox(centre, half, layer);
        KS::Handle<T> added = object->AddComponent<T>();
        if (component != nullptr) {
            *component = added;
        }
        return object;
    }

    // The host's pointer events, at stage points.
    void MoveTo(const KS::Vector2& stage)
    {
        const KS::Vector2 window = ToWindow(stage);
        ::MouseMovedEvent(window.x, window.y, window.x - mWindow.x, window.y - mWindow.y);
        mWindow = window;
    }
    void Press() const { ::MouseDownEvent(mWindow.x, mWindow.y, KS::kMouseLeft); }
    void Release(bool doubleClick = false) const { ::MouseUpEvent(mWindow.x, mWindow.y, doubleClick, KS::kMouseLeft); }
    void KeyDown(KS::Keycode key) const { ::KeyDown(uint64_t(1) << key); }
    void KeyUp(KS::Keycode key) const { ::KeyUp(uint64_t(1) << key); }

    // One host frame.
    void Frame() const { ::RunFrame(); }
    void Frames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    // Common steps: a move, a press or a release, then the frame.
    void MoveAndFrame(const KS::Vector2& stage)
    {
        MoveTo(stage);
        Frame();
    }
    void PressAndFrame() const
    {
        Press();
        Frame();
    }
    void ReleaseAndFrame(bool doubleClick = false) const
    {
        Release(doubleClick);
        Frame();
    }
    // Tab (with Shift held when asked) pressed for one frame and let go.
    void Tab(bool shift = false) const
    {
        if (shift) {
            KeyDown(KS::kKeyShift);
        }
        KeyDown(KS::kKeyTab);
        Frame();
        KeyUp(KS::kKeyTab);
        if (shift) {
            KeyUp(KS::kKeyShift);
        }
        Frame();
    }

    // Fills the sequence with one action that notes "label: run name (tag)"
    // in Log() each time it runs and finishes after that many frames (0 at
    // once, -1 never).
    KS::Handle<ActionTest::CountingAction> Script(const KS::Handle<KS::ActionSequence>& sequence,
                                                  const std::string& label, int32_t finishAfter = 0)
    {
        KS::Handle<ActionTest::CountingAction> action =
            KS::HandleCast<ActionTest::CountingAction>(sequence->AddAction(ActionTest::CountingAction::kType));
        action->mFinishAfter = finishAfter;
        const int32_t pool = Pool();
        KS::ActionSequence* raw = sequence.Get();
        action->mOnRun = [this, label, pool, raw] {
            const KS::ActionContext* context = KS::ActionMonitor::TopContextOf(pool);
            const char* tag = context != nullptr ? KS::GetDebugTagName(context->debugTag) : nullptr;
            mLog.push_back(label + ": " + raw->GetRunName() + " (" + (tag != nullptr ? tag : "none") + ")");
        };
        return action;
    }
    // The notes since the last call.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(mLog);
        return log;
    }
    // A stage point in the window coordinates a host reports.
    KS::Vector2 ToWindow(const KS::Vector2& stage) const
    {
        return mRoot.Get<KS::CameraManager>().StageSpaceToWindowSpace(stage);
    }

private:
    VisualSceneRoot mRoot;
    KS::Handle<KS::Scene> mScene;
    KS::Vector2 mWindow;
    std::vector<std::string> mLog;
};

#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/SetVariableAction.h"
#include "core/Archive.h"
#include "core/DebugManager.h"
#include "core/ObjectTracker.h"
#include "core/TempFolder.h"
#include "data/ListDatabase.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"

// A running game for the logic actions: a root of the given mode with an
// action monitor and a current scene whose frames run through Scene::RunFrame
// with a fixed delta of 0.25 s, so its action processor updates the running
// sequences as a played game does. Variables are the project's globals unless
// a test binds others; a designer debug log is kept when asked for.
class LogicActionScene {
public:
    static constexpr float kDelta = SceneTest::kFixedDelta;

    explicit LogicActionScene(int32_t mode = KS::AppRoot::kModePlayer, bool debugLog = false) : mRoot(mode)
    {
        mMonitor = mRoot.Make<KS::ActionMonitor>();
        Root().Set<KS::ActionMonitor>(mMonitor);
        if (debugLog) {
            mRoot.GiveDebugManager();
            Root().Get<KS::DebugManager>()->SetDebugFileName((mFolder / "debug").c_str());
        }
        mScene = mRoot.MakeCurrentScene();
        mHost = mRoot.AddRecorder(*mScene, KS::ComponentProcessor::kPhaseLogic, 0, "Host", nullptr);
    }

    int32_t Pool() const { return mRoot.Pool(); }
    KS::AppRoot& Root() const { return mRoot.Root(); }
    KS::Scene& GetScene() const { return *mScene; }
    KS::ActionMonitor& Monitor() const { return *mMonitor; }
    KS::Project& GetProject() const { return *Root().Get<KS::Project>(); }
    KS::VariableDatabase& Globals() const { return *GetProject().mVariables; }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

    KS::Handle<KS::GameObject> AddObject(const char* name,
                                         const KS::Handle<KS::GameObject>& parent = KS::Handle<KS::GameObject>())
    {
        KS::Handle<KS::GameObject> object = mRoot.AddObject(*mScene);
        object->GetName()->Set(name);
        if (parent.Valid()) {
            object->SetParent(parent, parent->GetChildCount());
        }
        return object;
    }

    KS::Handle<KS::ActionSequence> NewSequence() const { return Make<KS::ActionSequence>(); }

    // A new action of T's type appended to the sequence, made as a file or the editor makes it.
    template <typename T>
    static KS::Handle<T> Append(const KS::Handle<KS::ActionSequence>& sequence)
    {
        KS::Handle<KS::Action> action = sequence->AddAction(T::kTypeIdentifier);
        EXPECT_TRUE(action.Valid());
        return KS::HandleCast<T>(action);
    }

    // A global variable holding value, and a reference bound to it.
    KS::ValueReference Global(const char* name, double value) const
    {
        KS::VariableDatabase& globals = Globals();
        const uint64_t id = globals.Create(name, value);
        globals.UpdateValue(id, value);
        KS::ValueReference reference;
        reference.LinkToVariable(id, KS::Handle<KS::GameObjectReference>());
        return reference;
    }
    double ValueOf(const char* name) const { return Globals().Get(name); }

    // "name = expression" appended to the sequence, name a global variable.
    KS::Handle<KS::SetVariableAction> AppendSet(const KS::Handle<KS::ActionSequence>& sequence, const char* name,
                                                const char* expression) const
    {
        KS::Handle<KS::SetVariableAction> set = Append<KS::SetVariableAction>(sequence);
        set->SetTarget(Globals().Exists(name) ? Bound(name) : Global(name, 0.0));
        set->SetExpression(expression);
        return set;
    }
    KS::ValueReference Bound(const char* name) const
    {
        KS::ValueReference reference;
        reference.LinkToVariable(Globals().GetIdentifier(name), KS::Handle<KS::GameObjectReference>());
        return reference;
    }

    // Starts the sequence for the owner as a click would, mid-frame.
    void Start(const KS::Handle<KS::ActionSequence>& sequence,
               const KS::Handle<KS::GameObject>& owner = KS::Handle<KS::GameObject>()) const
    {
        mMonitor->RunAction(sequence, "", owner, KS::kDebugTagClick);
    }

    void RunFrame() const { mScene->RunFrame(); }
    void RunFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }
    // A step the host takes at the start of every frame, before any processor of the game.
    void EveryFrame(std::function<void()> step) const { mHost->mStep = std::move(step); }

    // The designer log lines written since the last call, after their frame prefix.
    std::vector<std::string> TakeLog() { return TakeDesignerLines(*Root().Get<KS::DebugManager>(), mLinesSeen); }
    // The lines of the log past the first seen ones, after their frame prefix; seen moves to the end.
    static std::vector<std::string> TakeDesignerLines(KS::DebugManager& debug, int32_t& seen)
    {
        std::vector<std::string> lines;
        for (int32_t n = seen; n < debug.GetTotalLogCount(); ++n) {
            std::string line = debug.GetLogTextAbsolute(n);
            const size_t start = line.find("] ");
            lines.push_back(start == std::string::npos ? line : line.substr(start + 2));
        }
        seen = debug.GetTotalLogCount();
        return lines;
    }

    // The action written into a new archive and read back into a new action of its type.
    template <typename T>
    KS::Handle<T> RoundTrip(const KS::Handle<T>& action) const
    {
        KS::Handle<KS::Archive> archive = Make<KS::Archive>();
        const int32_t entry = action->Serialize(archive, -1, false);
        EXPECT_GE(entry, 0);
        return ReadBack<T>(archive, entry);
    }
    template <typename T>
    KS::Handle<T> ReadBack(const KS::Handle<KS::Archive>& archive, int32_t entry) const
    {
        KS::Handle<T> copy(KS::ObjectTracker::GetInstance()->CreateObject<T>(Pool()));
        copy->Deserialize(archive, entry);
        return copy;
    }

private:
    TempFolder mFolder;
    SceneTest::SceneTestRoot mRoot;
    KS::Handle<KS::ActionMonitor> mMonitor;
    KS::Handle<KS::Scene> mScene;
    KS::Handle<SceneTest::RecordingProcessor> mHost;
    int32_t mLinesSeen = 0;
};

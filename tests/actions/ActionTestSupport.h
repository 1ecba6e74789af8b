/*
 * Supplies actions with known timing and a scene that steps them frame by frame, so tests can
 * state exact results. ActionScene registers the test action types, puts a monitor into a fresh
 * root and makes the scene; sequences then create the test actions by type tag. A test starts
 * sequences through the monitor and calls RunFrame, while the counting actions record the calls
 * they receive. BranchAction and SequenceHolder each hold a further sequence, one nested in an
 * action and one owned by a component.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionArchive.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "core/Archive.h"
#include "core/DebugManager.h"
#include "core/StringObject.h"
#include "core/TypeMap.h"
#include "scene/SceneTestSupport.h"
#include "scene/TypedComponent.h"

// Actions, a component and a running scene shared by the action tests.
namespace ActionTest {

using KS::Handle;

// A stand-in action that notes each Run and Update in a log and finishes
// after a set number of updates (0: inside Run; -1: never).
class CountingAction : public KS::Action {
public:
    static constexpr int32_t kType = 'TCNT';

    static KS::Object* Factory(int32_t pool) { return KS::ObjectTracker::GetInstance()->CreateObject<CountingAction>(pool); }

    int32_t GetTypeIdentifier() const override { return kType; }
    // Both structures are function statics, so the returned pointer and the description it refers
    // to stay valid after the action is gone.
    const KS::ActionInfo* GetActionInfo() const override
    {
        static const KS::StructDescription description{uint32_t(kType), "Counting", nullptr, 0, nullptr};
        static const KS::ActionInfo info{KS::kActionWaitConfigurable, &description, KS::kActionCategoryNone};
        return &info;
    }
    // A rerun counts its updates from zero again, while mRuns keeps growing. The hook comes last,
    // so whatever it starts finds this run already counted and logged.
    void Run() override
    {
        ++mRuns;
        mUpdates = 0;
        Note("Run");
        if (mOnRun) {
            mOnRun();
        }
    }
    void Update() override
    {
        ++mUpdates;
        ++mTotalUpdates;
        Note("Update");
        if (mOnUpdate) {
            mOnUpdate();
        }
    }
    bool Blocking() const override { return mBlocking; }
    // With a finish count of 2 this turns true on the second update. With 0 it holds without any
    // update, as 0 >= 0, and a negative count fails the first test however many updates arrive.
    bool Complete() const override { return mFinishAfter >= 0 && mUpdates >= mFinishAfter; }
    Handle<KS::StringObject> GetSummary() override { return FormatSummary("Count %s", mLabel.c_str()); }

    void Note(const char* what) const
    {
        if (mLog != nullptr) {
            mLog->push_back(std::string(what) + " " + mLabel);
        }
    }

    std::string mLabel;
    int32_t mFinishAfter = 0;
    bool mBlocking = false;
    // Borrowed from the test and may be null, which turns notes off; a log given here must outlive
    // the action's last Run or Update.
    std::vector<std::string>* mLog = nullptr;
    std::function<void()> mOnRun;
    std::function<void()> mOnUpdate;
    int32_t mRuns = 0;
    int32_t mUpdates = 0;       // since the last Run
    // Not reset by Run, so it adds up the updates of several runs.
    int32_t mTotalUpdates = 0;
};

// A flow-control stand-in: runs its branch in the current invocation and
// waits for it; stored as a marker child holding the branch's 'ATSQ'.
class BranchAction : public KS::Action {
public:
    static constexpr int32_t kType = 'TBRN';
    static constexpr int32_t kBranchTag = 'TBRS';

    static KS::Object* Factory(int32_t pool) { return KS::ObjectTracker::GetInstance()->CreateObject<BranchAction>(pool); }

    // The branch is made in the action's own pool. It has to exist before Run, Complete or the
    // archive methods are called, since they use it without a check.
    void Init() override { mBranch = Handle<KS::ActionSequence>(KS::ObjectTracker::GetInstance()->CreateObject<KS::ActionSequence>(GetPool())); }
    int32_t GetTypeIdentifier() const override { return kType; }
    const KS::ActionInfo* GetActionInfo() const override
    {
        static const KS::StructDescription description{uint32_t(kType), "Branch", nullptr, 0, nullptr};
        static const KS::ActionInfo info{KS::kActionAlwaysWaits, &description, KS::kActionCategoryLogic};
        return &info;
    }
    // Starts the branch under the context of the run in progress. If everything in the branch
    // finishes at once, the branch is idle on return and Complete is already true.
    void Run() override { KS::ActionMonitor::ForPool(GetPool())->RunActionWithCurrentContext(mBranch, "Branch"); }
    bool Blocking() const override { return true; }
    bool Complete() const override { return mBranch->IsIdle(); }
    Handle<KS::StringObject> GetSummary() override { return FormatSummary("Branch"); }
    // The base class writes the action's entry first because the branch is stored under it as its
    // parent; the same entry goes back to the caller.
    int32_t Serialize(const Handle<KS::Archive>& archive, int32_t parent, bool exportFlag) const override
    {
        const int32_t entry = Action::Serialize(archive, parent, exportFlag);
        KS::ActionArchive::WriteSequence(archive, kBranchTag, entry, *mBranch, exportFlag);
        return entry;
    }
    // Fills the sequence made by Init instead of replacing it, and looks under the same tag that
    // Serialize wrote.
    void Deserialize(const Handle<KS::Archive>& archive, int32_t entry) override
    {
        KS::ActionArchive::ReadSequence(archive, kBranchTag, entry, *mBranch);
    }

    Handle<KS::ActionSequence> mBranch;
};

// A component that owns a sequence, as clickables and event receivers do.
class SequenceHolder : public KS::TypedComponent<'TSQH'> {
public:
    void Init() override { mSequence = Handle<KS::ActionSequence>(KS::ObjectTracker::GetInstance()->CreateObject<KS::ActionSequence>(GetPool())); }
    // Lets go of the sequence before the base class shuts the component down.
    void Shutdown() override
    {
        mSequence.Clear();
        GameComponent::Shutdown();
    }
    const KS::StructDescription* Describe() const override { return nullptr; }

    Handle<KS::ActionSequence> mSequence;
};

// Runs for each ActionScene, so one test process registers the same tags with the same factories
// many times.
inline void RegisterTestActions()
{
    KS::TypeMap::RegisterType(CountingAction::kType, &CountingAction::Factory);
    KS::TypeMap::RegisterType(BranchAction::kType, &BranchAction::Factory);
}

// A current scene in a root of the given mode with an action monitor, whose
// frames run through Scene::RunFrame with a fixed delta of 0.25 s.
class ActionScene {
public:
    static constexpr float kDelta = SceneTest::kFixedDelta;

    // The order matters: the types are registered before a sequence can ask for them, and the
    // monitor is already in the root when the scene is made.
    explicit ActionScene(int32_t mode = KS::AppRoot::kModePlayer) : mRoot(mode)
    {
        RegisterTestActions();
        mMonitor = mRoot.Make<KS::ActionMonitor>();
        mRoot.Root().Set<KS::ActionMonitor>(mMonitor);
        mScene = mRoot.MakeCurrentScene();
    }
    // An empty base name means no debug log was requested. std::filesystem::remove does not treat
    // a missing file as an error, so either file may be absent.
    ~ActionScene()
    {
        if (!mLogBase.empty()) {
            std::filesystem::remove(mLogBase + ".log");
            std::filesystem::remove(mLogBase + ".idx");
        }
    }

    int32_t Pool() const { return mRoot.Pool(); }
    KS::AppRoot& Root() const { return mRoot.Root(); }
    KS::Scene& GetScene() const { return *mScene; }
    KS::ActionMonitor& Monitor() const { return *mMonitor; }
    KS::TimeManager& Time() const { return *Root().Get<KS::TimeManager>(); }
    int32_t Frame() const { return Time().GetFrameNumber(); }

    template <typename T>
    Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }
    Handle<KS::ActionSequence> MakeSequence() const { return Make<KS::ActionSequence>(); }
    Handle<KS::GameObject> AddObject(const char* name = "Object") const
    {
        Handle<KS::GameObject> object = mRoot.AddObject(*mScene);
        object->GetName()->Set(name);
        return object;
    }

    // A counting action appended to the sequence.
    Handle<CountingAction> AddCounting(const Handle<KS::ActionSequence>& sequence, const char* label,
                                       int32_t finishAfter, bool blocking, std::vector<std::string>* log) const
    {
        // The sequence creates the action from its tag and keeps it. The handle refers to that
        // same object, so the settings made here apply to the action that runs and the test can
        // read its counters later. They must be in place before the sequence starts.
        Handle<CountingAction> action = KS::HandleCast<CountingAction>(sequence->AddAction(CountingAction::kType));
        action->mLabel = label;
        action->mFinishAfter = finishAfter;
        action->mBlocking = blocking;
        action->mLog = log;
        return action;
    }

    // A phase-1 processor at that priority whose frame runs step.
    Handle<SceneTest::RecordingProcessor> AddProcessor(int32_t priority, std::function<void()> step) const
    {
        Handle<SceneTest::RecordingProcessor> processor =
            mRoot.AddRecorder(*mScene, KS::ComponentProcessor::kPhaseLogic, priority, "Step", nullptr);
        processor->mStep = std::move(step);
        return processor;
    }

    void RunFrame() const { mScene->RunFrame(); }
    void RunFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }

    // A designer debug log in a file of its own.
    void GiveDebugLog(const std::string& name)
    {
        mRoot.GiveDebugManager();
        // The process id and the caller's name keep parallel processes and different tests from
        // sharing a file. The stored base name also tells the destructor what to delete.
        mLogBase = (std::filesystem::temp_directory_path() / ("ks-actions-" + name + "-" + std::to_string(::getpid()))).string();
        Root().Get<KS::DebugManager>()->SetDebugFileName(mLogBase.c_str());
    }
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        // Needs an earlier GiveDebugLog, because the manager is used without a check. The texts
        // are copied into strings, so the result does not depend on the manager's storage.
        KS::DebugManager& debug = *Root().Get<KS::DebugManager>();
        for (int32_t i = 0; i < debug.GetTotalLogCount(); ++i) {
            lines.emplace_back(debug.GetLogTextAbsolute(i));
        }
        return lines;
    }

private:
    // Declared first and so destroyed last, after the scene and monitor handles below have been
    // released.
    SceneTest::SceneTestRoot mRoot;
    Handle<KS::ActionMonitor> mMonitor;
    Handle<KS::Scene> mScene;
    std::string mLogBase;
};

} // namespace ActionTest

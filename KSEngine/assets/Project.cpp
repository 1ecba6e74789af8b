#include "assets/Project.h"

#include "core/AppRoot.h"
#include "core/Device.h"
#include "core/Log.h"
#include "core/StorageInterface.h"
#include "core/TimeManager.h"
#include "data/StringObject.h"

namespace KS {

namespace {

constexpr int32_t kDefaultStageWidth = 1024;
constexpr int32_t kDefaultStageHeight = 768;
constexpr int32_t kDefaultGridUnits = 50;
constexpr int32_t kDefaultRulerUnits = 100;

Handle<TimeManager> TimeManagerOfPool(int32_t pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->mTimeManager : Handle<TimeManager>();
}

} // namespace

void Project::Init()
{
    mTitle = StringObject::CreateFromCString("", GetPool());
    mCompany = StringObject::CreateFromCString("", GetPool());
    mCopyright = StringObject::CreateFromCString("", GetPool());
    mStartScenePath = StringObject::CreateFromCString("", GetPool());
    Reset();
}

void Project::Reset()
{
    for (const Handle<StringObject>* text : {&mTitle, &mCompany, &mCopyright, &mStartScenePath}) {
        if (text->Valid()) {
            (*text)->Set("");
        }
    }
    mStageWidth = kDefaultStageWidth;
    mStageHeight = kDefaultStageHeight;
    mOriginLocation = kOriginCenter;
    mResizeBehavior = kPreserveAspect;
    mGridUnits = kDefaultGridUnits;
    mRulerUnits = kDefaultRulerUnits;
    mAntiAliasing = false;
    mAnalyticsEnabled = true;
    ResetClocks();
    SyncViewportToDevice();
}

const char* Project::GetStartScenePath() const
{
    return mStartScenePath.Valid() ? mStartScenePath->CString() : "";
}

bool Project::Load(const char* path, const Handle<StorageInterface>& storage)
{
    if (path == nullptr || !storage.Valid()) {
        KS_ERROR("Project not loaded: no path or no storage");
        return false;
    }
    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    if (!storage->Load(path, &bytes, &length) || bytes == nullptr || length == 0) {
        delete[] bytes;
        KS_ERROR("Project not loaded: cannot read %s", path);
        return false;
    }
    // The settings entries are read once the archive container exists; until
    // then a readable file gives a project with the settings of a new one.
    delete[] bytes;
    ResetClocks();
    SyncViewportToDevice();
    return true;
}

Handle<Project> Project::Duplicate(int32_t pool) const
{
    Handle<Project> copy(ObjectTracker::GetInstance()->CreateObject<Project>(pool));
    copy->mTitle = mTitle;
    copy->mCompany = mCompany;
    copy->mCopyright = mCopyright;
    copy->mStartScenePath = mStartScenePath;
    copy->mStageWidth = mStageWidth;
    copy->mStageHeight = mStageHeight;
    copy->mOriginLocation = mOriginLocation;
    copy->mResizeBehavior = mResizeBehavior;
    copy->mGridUnits = mGridUnits;
    copy->mRulerUnits = mRulerUnits;
    copy->mAntiAliasing = mAntiAliasing;
    copy->mClocks = mClocks;
    copy->SyncViewportToDevice();
    return copy;
}

void Project::SyncViewportToDevice() const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->mDevice.Valid()) {
        return;
    }
    root->mDevice->SetViewportSettings({mOriginLocation, mResizeBehavior, mStageWidth, mStageHeight});
}

void Project::ResetClocks()
{
    Handle<TimeManager> timeManager = TimeManagerOfPool(GetPool());
    if (timeManager.Valid()) {
        timeManager->ClearClocks();
    }
    mClocks.clear();
    ClockRecord defaultClock;
    defaultClock.name = StringObject::CreateFromCString("Default", GetPool());
    mClocks.push_back(defaultClock);
}

void Project::SyncClocksToTimeManager() const
{
    Handle<TimeManager> timeManager = TimeManagerOfPool(GetPool());
    if (!timeManager.Valid()) {
        return;
    }
    timeManager->ClearClocks();
    for (size_t index = 1; index < mClocks.size(); ++index) {
        timeManager->RegisterClock(mClocks[index].id);
        timeManager->SetTimeScale(mClocks[index].id, mClocks[index].timeScale);
    }
}

} // namespace KS

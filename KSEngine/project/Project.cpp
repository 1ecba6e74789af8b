/*
 * Holds one root's project settings, variables, lists, clocks, channels and export targets, and
 * passes what matters elsewhere to the services of the same root. Init builds the databases and
 * strings first and then calls Reset, which fills in the defaults; ProjectFile loads and saves,
 * and Duplicate builds a second project in another pool. Viewport settings reach the device
 * through SyncViewportToDevice, and clocks reach the time manager through SyncClocksToTimeManager.
 * Import settings sit behind a mutex, unlike the other fields. Services are looked up through the
 * pool at each use, and a missing device or time manager is skipped.
 */
#include "project/Project.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "assets/AssetDatabase.h"
#include "assets/AssetImportSettings.h"
#include "core/RootServices.h"
#include "core/EngineUtilities.h"
#include "input/Device.h"
#include "core/Log.h"
#include "project/ProjectFile.h"
#include "project/ProjectInfo.h"
#include "project/SharedSessionData.h"
#include "core/TimeManager.h"
#include "data/ListDatabase.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"

namespace KS {

namespace {

constexpr int32_t kDefaultStageWidth = 1024;
constexpr int32_t kDefaultStageHeight = 768;
constexpr int32_t kDefaultGridUnits = 50;
constexpr int32_t kDefaultRulerUnits = 100;
constexpr int32_t kDefaultMcpPort = 8080;
constexpr const char* kNewChannelName = "New Custom Channel";
// Text rather than a number, because it is returned in place of the endpoint string.
constexpr const char* kLocalJoinEndpoint = "5000";
// The fractional part of the golden ratio; multiples of it, taken modulo 1, spread evenly without
// soon repeating.
constexpr double kGoldenRatioStep = 0.618033988749895;

struct SystemVariable {
    const char* name;
    double value;
};
// Starting values, used only when a variable is created; one that already exists keeps its value.
const SystemVariable kSystemVariables[] = {
    {PROJ_TIME_VAR_NAME, 0.0},
    {PROJ_DELTA_TIME_VAR_NAME, 0.0},
    {PROJ_REAL_TIME_VAR_NAME, 0.0},
    {PROJ_MOUSE_X_VAR_NAME, 0.0},
    {PROJ_MOUSE_Y_VAR_NAME, 0.0},
    {PROJ_NETWORK_PLAYER_SLOT_VAR_NAME, -1.0},  // no session: no slot
};

// The tag is what tells the project's own variables from the system ones, as both live in
// databases of the same class.
Handle<VariableDatabase> NewVariableDatabase(int32_t pool, VariableSource source)
{
    Handle<VariableDatabase> database(ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(pool));
    database->SetSourceTag(source);
    return database;
}

// One callback serves the projects of all pools, which is why it is handed the pool. It stays null
// until the scene side sets it.
std::atomic<Project::OriginChangedCallback> sOriginChanged{nullptr};

// The handle is null when the root has no time manager, so callers check it before use.
Handle<TimeManager> TimeManagerOfPool(int32_t pool)
{
    RootServices root(pool);
    return root.Get<TimeManager>();
}

} // namespace

// The order matters: the databases must exist before the system variables are created in them, and
// Reset comes last because it works on the databases and strings made here.
void Project::Init()
{
    // The function captures nothing and finds the project through the root it is given, so it
    // keeps no project alive and answers an empty set for a root without one. The project's
    // variables are listed before the system ones.
    VariableScopes::Instance().OfferVariables(VariableScopes::kProject, [](const RootServices& root) {
        Handle<Project> project = root.Get<Project>();
        return project.Valid() ? VariableScopes::VariableDatabases{project->mVariables, project->mSystemVariables}
                               : VariableScopes::VariableDatabases();
    });
    VariableScopes::Instance().OfferLists(VariableScopes::kProject, [](const RootServices& root) {
        Handle<Project> project = root.Get<Project>();
        return project.Valid() ? project->mLists : Handle<ListDatabase>();
    });
    mVariables = NewVariableDatabase(GetPool(), VariableSource::kProject);
    mSystemVariables = NewVariableDatabase(GetPool(), VariableSource::kSystem);
    mLists = Handle<ListDatabase>(ObjectTracker::GetInstance()->CreateObject<ListDatabase>(GetPool()));
    mLists->SetSourceTag(VariableSource::kProject);
    CreateMissingSystemVariables();
    mTitle = StringObject::CreateFromCString("", GetPool());
    mCompany = StringObject::CreateFromCString("", GetPool());
    mCopyright = StringObject::CreateFromCString("", GetPool());
    mStartScenePath = StringObject::CreateFromCString("", GetPool());
    mPlaytestPeerEndpoint = StringObject::CreateFromCString("", GetPool());
    // The member starts out with pool 0; replacing it makes later strings come from the project's
    // own pool.
    mExportPackages = ExportPackageList(GetPool());
    Reset();
}

// Safe to repeat, since a variable that is already there is neither created again nor changed.
void Project::CreateMissingSystemVariables()
{
    for (const SystemVariable& variable : kSystemVariables) {
        if (!mSystemVariables->Exists(variable.name)) {
            mSystemVariables->Create(variable.name, variable.value);
        }
    }
}

void Project::Shutdown()
{
    ClearImportSettings();
}

void Project::ClearImportSettings()
{
    // Declared before the lock, so the settings objects are released after it.
    ImportSettingsMap settings;
    ScopedObjectMutex lock(mImportSettingsMutex);
    // The swap empties the member at once and leaves the old entries to the local map.
    settings.swap(mImportSettings);
}

Handle<AssetImportSettings> Project::GetImportSettingsForFile(const char* path)
{
    // The map's key is a std::string, which must not be built from a null pointer.
    if (path == nullptr) {
        return Handle<AssetImportSettings>();
    }
    ScopedObjectMutex lock(mImportSettingsMutex);
    auto found = mImportSettings.find(path);
    // The handle is copied while the lock is held, so the caller's settings object stays alive
    // even if the entry is replaced right afterwards.
    return found != mImportSettings.end() ? found->second : Handle<AssetImportSettings>();
}

void Project::SetImportSettingsForFile(const char* path, const Handle<AssetImportSettings>& settings)
{
    if (path == nullptr) {
        return;
    }
    // Outlives the lock below, because locals are destroyed in reverse order; the old settings
    // object is therefore released after the mutex is free.
    Handle<AssetImportSettings> replaced;
    ScopedObjectMutex lock(mImportSettingsMutex);
    auto found = mImportSettings.find(path);
    if (found != mImportSettings.end()) {
        replaced = std::move(found->second);
        mImportSettings.erase(found);
    }
    if (settings.Valid()) {
        // emplace leaves an existing key alone, so the old entry has to be erased first for the
        // new one to take its place.
        mImportSettings.emplace(path, settings);
    }
}

// Strings are emptied in place, so their handles stay the same. The values are written first and
// the device is told once at the end, which spares it the states in between.
void Project::Reset()
{
    for (const Handle<StringObject>* text : {&mTitle, &mCompany, &mCopyright, &mStartScenePath, &mPlaytestPeerEndpoint}) {
        if (text->Valid()) {
            (*text)->Set("");
        }
    }
    mStageWidth = kDefaultStageWidth;
    mStageHeight = kDefaultStageHeight;
    // Written directly instead of through SetOriginLocation, so a reset does not call the origin
    // callback.
    mOriginLocation = kOriginCenter;
    mResizeBehavior = kPreserveAspect;
    mGridUnits = kDefaultGridUnits;
    mRulerUnits = kDefaultRulerUnits;
    mAntiAliasing = false;
    mAnalyticsEnabled = 1;
    mMcpEnabled = false;
    mMcpPort = kDefaultMcpPort;
    if (mVariables.Valid()) {
        mVariables->RemoveAll();
    }
    if (mLists.Valid()) {
        mLists->RemoveAll();
    }
    // The shared data belongs to the pool's session rather than to this object, and may be absent.
    if (Handle<SharedSessionData> shared = SharedSessionData::OfPool(GetPool()); shared.Valid()) {
        shared->RemoveAll();
    }
    ClearImportSettings();
    ResetClocks();
    ClearChannels();
    SyncViewportToDevice();
}

// The override needs three things: at least one export target, a root that is a player, and a
// non-empty path in the first target. Failing any of them, the project's own path is returned. The
// pointer is borrowed from the string.
const char* Project::GetStartScenePath() const
{
    if (!mExportPackages.GetAll().empty() && RootServices(GetPool()).IsPlayer()) {
        const Handle<StringObject>& target = mExportPackages.GetAll().front().startScenePath;
        if (target.Valid() && target->Length() > 0) {
            return target->CString();
        }
    }
    return mStartScenePath.Valid() ? mStartScenePath->CString() : "";
}

void Project::SetViewportSize(const Vector2& size)
{
    // A size of 1919.9 by 1080 is stored as 1919 by 1080.
    mStageWidth = int32_t(size.x);
    mStageHeight = int32_t(size.y);
    // The device's viewport, and with it the stage's outline, follows at once.
    SyncViewportToDevice();
}

// Texts get new string objects here, unlike in Reset, so whoever holds an old handle keeps the old
// text. The stage size is not part of this and stays as it is.
void Project::SetInfo(const ProjectInfo& info)
{
    // A null text is stored as an empty string.
    auto text = [this](const char* value) { return StringObject::CreateFromCString(value != nullptr ? value : "", GetPool()); };
    mTitle = text(info.title);
    mCompany = text(info.company);
    mCopyright = text(info.copyright);
    // Stored relative, so the project folder can move.
    Handle<AssetDatabase> database = RootServices(GetPool()).Get<AssetDatabase>();
    // Without an asset database the path is stored as given.
    mStartScenePath = text(database.Valid() ? database->ConvertToRelativePath(info.firstScene).c_str() : info.firstScene);
    SetOriginLocation(info.originLocation);
    mResizeBehavior = info.resizeBehavior;
    mGridUnits = info.gridUnits;
    mRulerUnits = info.rulerUnits;
    mAntiAliasing = info.antiAliasing;
    mAnalyticsEnabled = info.analyticsEnabled;
    // SetOriginLocation does nothing for an unchanged origin, and otherwise syncs before the new
    // resize behaviour is stored, so this sync is still needed.
    SyncViewportToDevice();
}

const char* Project::GetEditorPlaytestPeerEndpoint() const
{
    return mPlaytestPeerEndpoint.Valid() ? mPlaytestPeerEndpoint->CString() : "";
}

void Project::SetEditorPlaytestPeerEndpoint(const char* endpoint)
{
    if (mPlaytestPeerEndpoint.Valid()) {
        mPlaytestPeerEndpoint->Set(endpoint);
    } else {
        mPlaytestPeerEndpoint = StringObject::CreateFromCString(endpoint, GetPool());
    }
}

const char* Project::GetActiveJoinEndpoint() const
{
    // Without a network transport a playtest joins the local default port.
    if (RootServices(GetPool()).GetTransportMode() == 0) {
        return kLocalJoinEndpoint;
    }
    return GetEditorPlaytestPeerEndpoint();
}

bool Project::Load(const char* path, const Handle<StorageInterface>& storage)
{
    return ProjectFile::Load(*this, path, storage);
}

bool Project::Save(const char* path, const Handle<StorageInterface>& storage, uint64_t exportIdentifier) const
{
    return ProjectFile::Save(*this, path, storage, exportIdentifier);
}

// Needs a project that has been through Init, as the three databases are used without a check. The
// order is free for plain values, but the viewport sync comes last so that the new pool's device
// sees the copied settings.
Handle<Project> Project::Duplicate(int32_t pool) const
{
    Handle<Project> copy(ObjectTracker::GetInstance()->CreateObject<Project>(pool));
    copy->mVariables = mVariables->Duplicate(pool);
    copy->mSystemVariables = mSystemVariables->Duplicate(pool);
    copy->mLists = mLists->Duplicate(pool);
    // Texts are changed in place (Reset, renaming), so each project needs strings of its own.
    copy->mTitle = StringObject::CopyInto(mTitle, pool);
    copy->mCompany = StringObject::CopyInto(mCompany, pool);
    copy->mCopyright = StringObject::CopyInto(mCopyright, pool);
    copy->mStartScenePath = StringObject::CopyInto(mStartScenePath, pool);
    copy->mPlaytestPeerEndpoint = StringObject::CopyInto(mPlaytestPeerEndpoint, pool);
    copy->mStageWidth = mStageWidth;
    copy->mStageHeight = mStageHeight;
    copy->mOriginLocation = mOriginLocation;
    copy->mResizeBehavior = mResizeBehavior;
    copy->mGridUnits = mGridUnits;
    copy->mRulerUnits = mRulerUnits;
    copy->mAntiAliasing = mAntiAliasing;
    copy->mMcpEnabled = mMcpEnabled;
    copy->mMcpPort = mMcpPort;
    // Names of their own, and a name table borrowing from those: a clock
    // renamed in a game in play renames the game's.
    copy->mClocks.clear();
    copy->mClockNames.clear();
    // Taken by value, so giving the record a new name string leaves this project's clock
    // untouched. AppendClock then stores the pointer to the new string's text.
    for (ClockRecord clock : mClocks) {
        clock.name = StringObject::CopyInto(clock.name, pool);
        copy->AppendClock(clock);
    }
    for (size_t index = 0; index < mChannelSlots.size(); ++index) {
        // Copying the definition shares the name handle; the next line replaces it with a string
        // in the new pool.
        copy->mChannelSlots[index] = mChannelSlots[index];
        copy->mChannelSlots[index].name = StringObject::CopyInto(mChannelSlots[index].name, pool);
    }
    copy->mChannelOrder = mChannelOrder;
    copy->mLastChannelIndex = mLastChannelIndex;
    copy->mExportPackages = mExportPackages.Duplicate(pool);
    {
        // The copy shares the settings objects.
        ScopedObjectMutex lock(mImportSettingsMutex);
        copy->mImportSettings = mImportSettings;
    }
    copy->SyncViewportToDevice();
    return copy;
}

// The range is tested before the slot is read, so the channel methods that ask here first can take
// any index.
bool Project::IsChannelActive(int32_t index) const
{
    return IsChannelIndex(index) && mChannelSlots[size_t(index)].active;
}

// The array is left untouched for a channel not in use, so callers should fill it with a fallback
// beforehand.
void Project::GetChannelColor(int32_t index, float rgba[4]) const
{
    if (IsChannelActive(index)) {
        const Color& color = mChannelSlots[size_t(index)].color;
        rgba[0] = color.r;
        rgba[1] = color.g;
        rgba[2] = color.b;
        rgba[3] = color.a;
    }
}

void Project::SetChannelColor(int32_t index, const float rgba[4])
{
    if (IsChannelActive(index)) {
        mChannelSlots[size_t(index)].color = Color{rgba[0], rgba[1], rgba[2], rgba[3]};
    }
}

Handle<StringObject> Project::GetChannelName(int32_t index) const
{
    return IsChannelActive(index) ? mChannelSlots[size_t(index)].name : Handle<StringObject>();
}

void Project::SetChannelName(int32_t index, const char* name)
{
    if (!IsChannelActive(index) || name == nullptr) {
        return;
    }
    Handle<StringObject>& slot = mChannelSlots[size_t(index)].name;
    if (slot.Valid()) {
        slot->Set(name);
    } else {
        slot = StringObject::CreateFromCString(name, GetPool());
    }
}

// The pointer leads straight into the order list, so it goes stale once a channel is added,
// deleted or cleared.
void Project::GetChannelIDs(int32_t** ids, int32_t* count)
{
    *count = int32_t(mChannelOrder.size());
    if (!mChannelOrder.empty()) {
        *ids = mChannelOrder.data();
    }
}

// The search goes round the slots from the last one handed out, so a deleted channel's number is
// not reused at once. From a fresh project, where the last index is 0, the first call gives 1;
// after 127 the remainder wraps to 0.
int32_t Project::AddChannel()
{
    int32_t index = mLastChannelIndex;
    // 128 probes visit each slot once, ending with the one handed out last.
    for (int32_t probe = 0; probe < kChannelCount; ++probe) {
        index = (index + 1) % kChannelCount;
        if (!mChannelSlots[size_t(index)].active) {
            mLastChannelIndex = index;
            AddChannelToIndex(index);
            // AddChannelToIndex leaves the order alone, so the new channel is recorded here.
            mChannelOrder.push_back(index);
            return index;
        }
    }
    return -1;
}

void Project::AddChannelToIndex(int32_t index)
{
    ChannelDefinition& slot = mChannelSlots[size_t(index)];
    slot.active = true;
    if (slot.name.Valid()) {
        slot.name->Set(kNewChannelName);
    } else {
        slot.name = StringObject::CreateFromCString(kNewChannelName, GetPool());
    }
    slot.color = GetInitialColor(index);
}

// Removes the channel from the slots and from the order together, as both say which channels are
// in use. The last index stays: after 7 was handed out, deleting 5 still makes the next search
// begin at 8.
void Project::DeleteChannel(int32_t index)
{
    if (!IsChannelActive(index)) {
        return;
    }
    mChannelSlots[size_t(index)] = ChannelDefinition();
    std::erase(mChannelOrder, index);
}

// The remainder keeps the hue between 0 and 1 while the other two values stay fixed: index 1 gives
// 0.618, index 2 gives 0.236 from 1.236, and index 3 gives 0.854 from 1.854.
Color Project::GetInitialColor(int32_t index)
{
    const double product = double(index) * kGoldenRatioStep;
    return Color::HslToRgb(float(std::fmod(product, 1.0)), 0.8f, 0.45f);
}

void Project::ClearChannels()
{
    mChannelOrder.clear();
    mChannelSlots.fill(ChannelDefinition());
    // The search starts one after this, so the next channel added is 1, not 0.
    mLastChannelIndex = 0;
}

// Const because it changes the device and not the project. A pool without a root or device is
// normal here, and the call then does nothing.
void Project::SyncViewportToDevice() const
{
    RootServices root(GetPool());
    if (!root.Valid() || !root.Get<Device>().Valid()) {
        return;
    }
    root.Get<Device>()->SetViewportSettings({mOriginLocation, mResizeBehavior, mStageWidth, mStageHeight});
}

// The new origin is stored and the device updated before the callback runs, so the callback
// already finds both in the new state. Setting the same origin again does nothing, which keeps the
// callback from moving objects twice.
void Project::SetOriginLocation(int32_t originLocation)
{
    if (originLocation == mOriginLocation) {
        return;
    }
    mOriginLocation = originLocation;
    SyncViewportToDevice();
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // replaces it in between.
    if (OriginChangedCallback callback = sOriginChanged.load()) {
        callback(GetPool(), originLocation);
    }
}

void Project::SetOriginChangedCallback(OriginChangedCallback callback)
{
    sOriginChanged.store(callback);
}

// The names are cleared along with the records because they point into the records' strings. The
// default clock keeps id 0 and is not registered with the time manager.
void Project::ResetClocks()
{
    Handle<TimeManager> timeManager = TimeManagerOfPool(GetPool());
    if (timeManager.Valid()) {
        timeManager->ClearClocks();
    }
    mClocks.clear();
    mClockNames.clear();
    ClockRecord defaultClock;
    defaultClock.name = StringObject::CreateFromCString("Default", GetPool());
    AppendClock(defaultClock);
}

// Adds to both vectors so that an index means the same clock in each. The record's handle keeps
// alive the string whose text the name table borrows.
void Project::AppendClock(const ClockRecord& clock)
{
    mClocks.push_back(clock);
    mClockNames.push_back(clock.name.Valid() ? clock.name->CString() : "");
}

// Registration passes just the identifier; the scale waits in the record until
// SyncClocksToTimeManager sends it. With the default clock and one other present, the new index is
// 2.
int32_t Project::AddClock(const char* name, float timeScale)
{
    ClockRecord clock;
    clock.name = StringObject::CreateFromCString(name, GetPool());
    clock.id = CreatePersistentIdentifier();
    clock.timeScale = timeScale;
    if (Handle<TimeManager> timeManager = TimeManagerOfPool(GetPool()); timeManager.Valid()) {
        timeManager->RegisterClock(clock.id);
    }
    AppendClock(clock);
    return int32_t(mClocks.size()) - 1;
}

// The time manager goes first because the identifier is read from the record about to be erased.
// Later clocks move down by one. Index 0 must not be passed: the default clock has to stay there,
// since the sync skips that position.
void Project::RemoveClock(int32_t index)
{
    if (Handle<TimeManager> timeManager = TimeManagerOfPool(GetPool()); timeManager.Valid()) {
        timeManager->RemoveClock(mClocks[size_t(index)].id);
    }
    mClocks.erase(mClocks.begin() + index);
    mClockNames.erase(mClockNames.begin() + index);
}

// Replaces the whole record and takes the name pointer anew, because the old one may belong to a
// string released with the old record.
void Project::UpdateClock(int32_t index, const ClockRecord& record)
{
    mClocks[size_t(index)] = record;
    mClockNames[size_t(index)] = record.name.Valid() ? record.name->CString() : "";
}

// Clears the manager and registers afresh, so clocks it still held from before cannot linger.
// Starting at index 1 leaves out the default clock: with three clocks, two are registered.
void Project::SyncClocksToTimeManager() const
{
    Handle<TimeManager> timeManager = TimeManagerOfPool(GetPool());
    if (!timeManager.Valid()) {
        return;
    }
    timeManager->ClearClocks();
    for (size_t index = 1; index < mClocks.size(); ++index) {
        // A clock is registered before its scale is set, as the scale is addressed by the
        // registered identifier.
        timeManager->RegisterClock(mClocks[index].id);
        timeManager->SetTimeScale(mClocks[index].id, mClocks[index].timeScale);
    }
}

} // namespace KS

#include "project/Project.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <utility>

#include "assets/AssetImportSettings.h"
#include "core/RootServices.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/DebugManager.h"
#include "input/Device.h"
#include "core/Log.h"
#include "core/StorageInterface.h"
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

// Entry tags of the project file.
constexpr int32_t kSystemVariablesTag = 'SYSV';
constexpr int32_t kScreenTag = 'SCRN';
constexpr int32_t kTitleTag = 'TITL';
constexpr int32_t kCompanyTag = 'CMPY';
constexpr int32_t kCopyrightTag = 'COPY';
constexpr int32_t kStartSceneTag = 'STRT';
constexpr int32_t kGridTag = 'GRID';
constexpr int32_t kAntiAliasingTag = 'ANTI';
constexpr int32_t kAnalyticsTag = 'AENA';
constexpr int32_t kClockListTag = 'TLST';
constexpr int32_t kClockTag = 'TMID';
constexpr int32_t kClockScaleTag = 'TSCL';
constexpr int32_t kClockNameTag = 'TNAM';
constexpr int32_t kExportTargetsTag = 'EPRT';

constexpr uint8_t kMarker = 0;

// The text settings and their entries, in the order the file holds them.
struct TextEntry {
    int32_t tag;
    Handle<StringObject> Project::*field;
};
const TextEntry kTextEntries[] = {
    {kTitleTag, &Project::mTitle},
    {kCompanyTag, &Project::mCompany},
    {kCopyrightTag, &Project::mCopyright},
    {kStartSceneTag, &Project::mStartScenePath},
};

// The first entry of the type anywhere in the archive.
const uint8_t* FirstPayload(const Archive& archive, int32_t type, size_t size)
{
    return GetArchivePayload(archive, archive.GetID(type, 0), size);
}

int32_t AddMarker(Archive& archive, int32_t type, int32_t parent)
{
    return archive.Add(type, parent, &kMarker, sizeof kMarker, true);
}

int32_t AddWords(Archive& archive, int32_t type, int32_t parent, std::initializer_list<uint32_t> words)
{
    uint8_t bytes[16];
    size_t size = 0;
    for (uint32_t word : words) {
        StoreLittleEndian32(bytes + size, word);
        size += 4;
    }
    return archive.Add(type, parent, bytes, size, true);
}

struct SystemVariable {
    const char* name;
    double value;
};
const SystemVariable kSystemVariables[] = {
    {PROJ_TIME_VAR_NAME, 0.0},
    {PROJ_DELTA_TIME_VAR_NAME, 0.0},
    {PROJ_REAL_TIME_VAR_NAME, 0.0},
    {PROJ_MOUSE_X_VAR_NAME, 0.0},
    {PROJ_MOUSE_Y_VAR_NAME, 0.0},
    {PROJ_NETWORK_PLAYER_SLOT_VAR_NAME, -1.0},  // no session: no slot
};

Handle<VariableDatabase> NewVariableDatabase(int32_t pool, VariableSource source)
{
    Handle<VariableDatabase> database(ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(pool));
    database->SetSourceTag(source);
    return database;
}

std::atomic<Project::OriginChangedCallback> sOriginChanged{nullptr};

Handle<TimeManager> TimeManagerOfPool(int32_t pool)
{
    RootServices root(pool);
    return root.Get<TimeManager>();
}

} // namespace

void Project::Init()
{
    VariableScopes::Instance().OfferVariables(VariableScopes::kProject, [](const RootServices& root) {
        Handle<Project> project = root.Get<Project>();
        return project.Valid() ? VariableScopes::VariableDatabases{project->mVariables, project->mSystemVariables}
                               : VariableScopes::VariableDatabases();
    });
    VariableScopes::Instance().OfferLists(VariableScopes::kProject, [](const RootServices& root) {
        Handle<Project> project = root.Get<Project>();
        return project.Valid() ? project->mLists : Handle<ListDatabase>();
    });
    mVariables = NewVariableDatabase(GetPool(), VariableSource::Project);
    mSystemVariables = NewVariableDatabase(GetPool(), VariableSource::System);
    mLists = Handle<ListDatabase>(ObjectTracker::GetInstance()->CreateObject<ListDatabase>(GetPool()));
    mLists->SetSourceTag(VariableSource::Project);
    CreateMissingSystemVariables();
    mTitle = StringObject::CreateFromCString("", GetPool());
    mCompany = StringObject::CreateFromCString("", GetPool());
    mCopyright = StringObject::CreateFromCString("", GetPool());
    mStartScenePath = StringObject::CreateFromCString("", GetPool());
    Reset();
}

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
    settings.swap(mImportSettings);
}

Handle<AssetImportSettings> Project::GetImportSettingsForFile(const char* path)
{
    if (path == nullptr) {
        return Handle<AssetImportSettings>();
    }
    ScopedObjectMutex lock(mImportSettingsMutex);
    auto found = mImportSettings.find(path);
    return found != mImportSettings.end() ? found->second : Handle<AssetImportSettings>();
}

void Project::SetImportSettingsForFile(const char* path, const Handle<AssetImportSettings>& settings)
{
    if (path == nullptr) {
        return;
    }
    Handle<AssetImportSettings> replaced;
    ScopedObjectMutex lock(mImportSettingsMutex);
    auto found = mImportSettings.find(path);
    if (found != mImportSettings.end()) {
        replaced = std::move(found->second);
        mImportSettings.erase(found);
    }
    if (settings.Valid()) {
        mImportSettings.emplace(path, settings);
    }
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
    if (mVariables.Valid()) {
        mVariables->RemoveAll();
    }
    if (mLists.Valid()) {
        mLists->RemoveAll();
    }
    ClearImportSettings();
    ResetClocks();
    for (Handle<StringObject>& name : mChannelNames) {
        name.Clear();
    }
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
    ByteBuffer bytes;
    if (!storage->Load(path, bytes) || bytes.Empty()) {
        KS_ERROR("Project not loaded: cannot read %s", path);
        return false;
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(GetPool()));
    // A damaged file still yields the entries before the damage; the rest keep their defaults.
    const size_t size = bytes.Size();
    archive->DecodeBuffer(bytes.Release(), size);
    if (archive->GetCount(kSystemVariablesTag) > 0) {
        int32_t system = archive->FindChildIDByType(kSystemVariablesTag, -1);
        if (system >= 0) {
            mSystemVariables->Deserialize(archive, system, false);
        }
        CreateMissingSystemVariables();
    }
    if (archive->GetCount(VariableDatabase::kDatabaseTag) > 0) {
        mVariables->Deserialize(archive, -1, false);
    }
    // A file written before lists existed leaves the project without lists.
    mLists->Deserialize(archive, -1, Handle<GameObject>());
    ReadSettings(*archive);
    ResetClocks();
    ReadClocks(*archive);
    SyncViewportToDevice();
    return true;
}

void Project::ReadSettings(const Archive& archive)
{
    if (const uint8_t* screen = FirstPayload(archive, kScreenTag, 16)) {
        mStageWidth = int32_t(LoadLittleEndian32(screen));
        mStageHeight = int32_t(LoadLittleEndian32(screen + 4));
        mOriginLocation = int32_t(LoadLittleEndian32(screen + 8));
        mResizeBehavior = int32_t(LoadLittleEndian32(screen + 12));
    }
    // New string objects: a play-mode copy of this project may share the old ones.
    for (const TextEntry& text : kTextEntries) {
        int32_t entry = archive.GetID(text.tag, 0);
        if (entry >= 0) {
            this->*text.field = StringObject::CreateFromStdString(GetArchiveText(archive, entry), GetPool());
        }
    }
    if (const uint8_t* grid = FirstPayload(archive, kGridTag, 8)) {
        mRulerUnits = int32_t(LoadLittleEndian32(grid));
        mGridUnits = int32_t(LoadLittleEndian32(grid + 4));
    }
    if (const uint8_t* flag = FirstPayload(archive, kAntiAliasingTag, 1)) {
        mAntiAliasing = *flag != 0;
    }
    if (const uint8_t* flag = FirstPayload(archive, kAnalyticsTag, 1)) {
        mAnalyticsEnabled = *flag != 0;
    }
}

void Project::ReadClocks(const Archive& archive)
{
    int32_t list = archive.GetID(kClockListTag, 0);
    if (list < 0) {
        return;
    }
    Handle<TimeManager> timeManager = TimeManagerOfPool(GetPool());
    for (int32_t n = 0; n < archive.GetChildCount(list); ++n) {
        int32_t entry = archive.GetChildID(list, n);
        const uint8_t* id = GetArchivePayload(archive, entry, 8);
        if (id == nullptr || LoadLittleEndian64(id) == 0) {
            continue;  // the default clock is never stored; a short id names no clock
        }
        ClockRecord clock;
        clock.id = LoadLittleEndian64(id);
        clock.name = StringObject::CreateFromStdString(
            GetArchiveText(archive, archive.FindChildIDByType(kClockNameTag, entry)), GetPool());
        if (const uint8_t* scale = GetArchivePayload(archive, archive.FindChildIDByType(kClockScaleTag, entry), 4)) {
            clock.timeScale = std::bit_cast<float>(LoadLittleEndian32(scale));
        }
        mClocks.push_back(clock);
        if (timeManager.Valid()) {
            timeManager->RegisterClock(clock.id);
            timeManager->SetTimeScale(clock.id, clock.timeScale);
        }
    }
}

bool Project::Save(const char* path, const Handle<StorageInterface>& storage, uint64_t exportIdentifier) const
{
    if (path == nullptr || !storage.Valid()) {
        KS_ERROR("Project not saved: no path or no storage");
        return false;
    }
    Handle<Archive> handle(ObjectTracker::GetInstance()->CreateObject<Archive>(GetPool()));
    Archive& archive = *handle;
    mVariables->Serialize(handle, -1, exportIdentifier != 0);
    mSystemVariables->Serialize(handle, AddMarker(archive, kSystemVariablesTag, -1), exportIdentifier != 0);
    mLists->Serialize(handle, -1, exportIdentifier != 0);
    AddWords(archive, kScreenTag, -1,
             {uint32_t(mStageWidth), uint32_t(mStageHeight), uint32_t(mOriginLocation), uint32_t(mResizeBehavior)});
    for (const TextEntry& text : kTextEntries) {
        const Handle<StringObject>& value = this->*text.field;
        if (value.Valid()) {
            CopyStringToArchive(handle, text.tag, value->CString(), -1);  // nothing for an empty text
        }
    }
    AddWords(archive, kGridTag, -1, {uint32_t(mRulerUnits), uint32_t(mGridUnits)});
    uint8_t antiAliasing = mAntiAliasing ? 1 : 0;
    uint8_t analytics = mAnalyticsEnabled ? 1 : 0;
    archive.Add(kAntiAliasingTag, -1, &antiAliasing, 1, true);
    archive.Add(kAnalyticsTag, -1, &analytics, 1, true);

    int32_t clocks = AddMarker(archive, kClockListTag, -1);
    for (size_t index = 1; index < mClocks.size(); ++index) {
        const ClockRecord& clock = mClocks[index];
        uint8_t id[8];
        StoreLittleEndian64(id, clock.id);
        int32_t entry = archive.Add(kClockTag, clocks, id, sizeof id, true);
        AddWords(archive, kClockScaleTag, entry, {std::bit_cast<uint32_t>(clock.timeScale)});
        if (clock.name.Valid()) {
            CopyStringToArchive(handle, kClockNameTag, clock.name, entry);
        }
    }
    AddMarker(archive, kExportTargetsTag, -1);

    uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!archive.EncodeBuffer(&bytes, size)) {
        KS_ERROR("Project not saved: cannot encode %s", path);
        return false;
    }
    bool saved = storage->Save(path, bytes, size);
    delete[] bytes;
    if (!saved) {
        // The storage has logged the full path; the designer knows the project file by its name.
        const char* slash = std::strrchr(path, '/');
        DebugManager::ReportDesignerError(GetPool(),
                                          "** The project file \"%s\" could not be saved; the file on disk was left "
                                          "as it was.",
                                          slash != nullptr ? slash + 1 : path);
    }
    return saved;
}

Handle<StringObject> Project::CopyText(const Handle<StringObject>& text, int32_t pool)
{
    return text.Valid() ? StringObject::CreateFromCString(text->CString(), pool) : Handle<StringObject>();
}

Handle<Project> Project::Duplicate(int32_t pool) const
{
    Handle<Project> copy(ObjectTracker::GetInstance()->CreateObject<Project>(pool));
    copy->mVariables = mVariables->Duplicate(pool);
    copy->mSystemVariables = mSystemVariables->Duplicate(pool);
    copy->mLists = mLists->Duplicate(pool);
    // Texts are changed in place (Reset, renaming), so each project needs strings of its own.
    copy->mTitle = CopyText(mTitle, pool);
    copy->mCompany = CopyText(mCompany, pool);
    copy->mCopyright = CopyText(mCopyright, pool);
    copy->mStartScenePath = CopyText(mStartScenePath, pool);
    copy->mStageWidth = mStageWidth;
    copy->mStageHeight = mStageHeight;
    copy->mOriginLocation = mOriginLocation;
    copy->mResizeBehavior = mResizeBehavior;
    copy->mGridUnits = mGridUnits;
    copy->mRulerUnits = mRulerUnits;
    copy->mAntiAliasing = mAntiAliasing;
    copy->mClocks = mClocks;
    for (size_t index = 0; index < mChannelNames.size(); ++index) {
        copy->mChannelNames[index] = CopyText(mChannelNames[index], pool);
    }
    {
        // The copy shares the settings objects.
        ScopedObjectMutex lock(mImportSettingsMutex);
        copy->mImportSettings = mImportSettings;
    }
    copy->SyncViewportToDevice();
    return copy;
}

Handle<StringObject> Project::GetChannelName(int32_t index) const
{
    if (index < 0 || index >= kChannelCount) {
        return Handle<StringObject>();
    }
    return mChannelNames[size_t(index)];
}

void Project::SetChannelName(int32_t index, const char* name)
{
    if (index < 0 || index >= kChannelCount || name == nullptr) {
        return;
    }
    Handle<StringObject>& slot = mChannelNames[size_t(index)];
    if (slot.Valid()) {
        slot->Set(name);
    } else {
        slot = StringObject::CreateFromCString(name, GetPool());
    }
}

void Project::SyncViewportToDevice() const
{
    RootServices root(GetPool());
    if (!root.Valid() || !root.Get<Device>().Valid()) {
        return;
    }
    root.Get<Device>()->SetViewportSettings({mOriginLocation, mResizeBehavior, mStageWidth, mStageHeight});
}

void Project::SetOriginLocation(int32_t originLocation)
{
    if (originLocation == mOriginLocation) {
        return;
    }
    mOriginLocation = originLocation;
    SyncViewportToDevice();
    if (OriginChangedCallback callback = sOriginChanged.load()) {
        callback(GetPool(), originLocation);
    }
}

void Project::SetOriginChangedCallback(OriginChangedCallback callback)
{
    sOriginChanged.store(callback);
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

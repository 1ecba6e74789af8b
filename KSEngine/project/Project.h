#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/ImportSettingsSource.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/Color.h"
#include "core/ObjectMutex.h"
#include "core/StringObject.h"
#include "core/Vector2.h"
#include "input/ViewportSettings.h"
#include "project/ExportPackageList.h"

namespace KS {

class Archive;
class AssetImportSettings;
struct ProjectInfo;
class ListDatabase;
class StorageInterface;
class VariableDatabase;

// The system variables every project holds, under these names.
inline constexpr const char* PROJ_TIME_VAR_NAME = "time";
inline constexpr const char* PROJ_DELTA_TIME_VAR_NAME = "deltaTime";
inline constexpr const char* PROJ_REAL_TIME_VAR_NAME = "realTime";
inline constexpr const char* PROJ_MOUSE_X_VAR_NAME = "mouseX";
inline constexpr const char* PROJ_MOUSE_Y_VAR_NAME = "mouseY";
inline constexpr const char* PROJ_NETWORK_PLAYER_SLOT_VAR_NAME = "networkPlayerSlot";

// The project settings of one root. The editor's commands and the host
// interface read and write the fields directly.
class Project : public ImportSettingsSource {
public:
    // Declared with the device, which lays the viewport out by them.
    using OriginLocation = ViewportSettings::OriginLocation;
    using ResizeBehavior = ViewportSettings::ResizeBehavior;
    using enum ViewportSettings::OriginLocation;
    using enum ViewportSettings::ResizeBehavior;

    using ExportPackageType = ExportPackageList::ExportPackageType;
    using ExportPackage = ExportPackageList::ExportPackage;

    struct ClockRecord {
        Handle<StringObject> name;
        uint64_t id = 0;  // persistent identifier; 0 is the default clock, never registered
        float timeScale = 1.0f;
    };

    struct ChannelDefinition {
        bool active = false;
        Handle<StringObject> name;  // null until named
        Color color = Color::WHITE;
    };

    // Project channels 0 to 127, named by references 1024 to 1151.
    static constexpr int32_t kChannelCount = 128;

    // Creates the variable and list databases, the system variables and the owned texts, then Reset.
    void Init() override;
    void Shutdown() override;
    // The settings of a new project; the project's variables and lists and the
    // session's shared ones go, the system variables and the export targets stay.
    void Reset();

    // "" when no start scene is set. A running game starts instead at the
    // first export target's start scene when that is set.
    const char* GetStartScenePath() const;
    // Components truncated toward zero.
    void SetViewportSize(const Vector2& size);
    // Writes the general settings: texts as new strings, the start scene
    // relative to the root's project folder, the origin through SetOriginLocation.
    void SetInfo(const ProjectInfo& info);
    // "" when none is set.
    const char* GetEditorPlaytestPeerEndpoint() const;
    void SetEditorPlaytestPeerEndpoint(const char* endpoint);
    // What a playtest joins: "5000" when the root has no network transport,
    // otherwise the editor's playtest peer endpoint.
    const char* GetActiveJoinEndpoint() const;

    // Reads the project file through the storage. False, changing nothing, when
    // the file cannot be read or is empty. Bytes that are no archive, and entries
    // too short for their values, leave the settings they hold at their defaults.
    bool Load(const char* path, const Handle<StorageInterface>& storage);
    // Writes the project file through the storage; true only when the storage
    // reports it written. exportIdentifier 0 is a normal save; otherwise only
    // that export target is written, without its signing and deployment fields.
    bool Save(const char* path, const Handle<StorageInterface>& storage, uint64_t exportIdentifier) const;

    // A new project in the pool with this one's settings and texts of its own;
    // it shares the import settings objects.
    Handle<Project> Duplicate(int32_t pool) const;

    // The settings recorded under exactly this path text, or a null handle.
    Handle<AssetImportSettings> GetImportSettingsForFile(const char* path) override;
    // Replaces an earlier entry for the same text; a null handle removes it.
    void SetImportSettingsForFile(const char* path, const Handle<AssetImportSettings>& settings) override;

    // The root's device lays out its viewport by these settings; call after changing them.
    void SyncViewportToDevice() const;
    // Stores a new origin and tells the origin callback, which moves the
    // current scene's objects to keep their place on the stage.
    void SetOriginLocation(int32_t originLocation);
    // The scene side sets it once; it is handed the project's pool.
    using OriginChangedCallback = void (*)(int32_t pool, int32_t originLocation);
    static void SetOriginChangedCallback(OriginChangedCallback callback);

    // Clocks by index; callers pass valid indices.
    // Leaves only the default clock, here and in the root's time manager.
    void ResetClocks();
    // Registers a new clock with the root's time manager; returns its index.
    int32_t AddClock(const char* name, float timeScale);
    void RemoveClock(int32_t index);
    // The time manager hears of a new scale at the next sync.
    void UpdateClock(int32_t index, const ClockRecord& record);
    // The root's time manager gets exactly the project's clocks, with their scales.
    void SyncClocksToTimeManager() const;

    // Channels. Indices outside 0 to 127 are ignored, except by GetChannel,
    // SetChannel and AddChannelToIndex, whose callers pass valid ones.
    ChannelDefinition GetChannel(int32_t index) const { return mChannelSlots[size_t(index)]; }
    // Leaves the creation order alone: undo keeps it itself.
    void SetChannel(int32_t index, const ChannelDefinition& definition) { mChannelSlots[size_t(index)] = definition; }
    bool IsChannelActive(int32_t index) const;
    // Nothing for a channel not in use.
    void GetChannelColor(int32_t index, float rgba[4]) const;
    void SetChannelColor(int32_t index, const float rgba[4]);
    // The name of a channel in use; null otherwise.
    Handle<StringObject> GetChannelName(int32_t index) const;
    // Channels in use only; a null name is ignored.
    void SetChannelName(int32_t index, const char* name);
    // The channels in use in creation order; ids is written only when there are some.
    void GetChannelIDs(int32_t** ids, int32_t* count);
    // The next free channel after the last one handed out; -1 when all 128 are in use.
    int32_t AddChannel();
    // Puts the channel in use with the new-channel name and colour; the order is left alone.
    void AddChannelToIndex(int32_t index);
    void DeleteChannel(int32_t index);
    // Hues a golden-ratio step apart, so neighbouring channels differ.
    static Color GetInitialColor(int32_t index);

    Handle<VariableDatabase> mVariables;        // the game's global variables
    Handle<VariableDatabase> mSystemVariables;  // time, mouse and network slot, written by the running game
    Handle<ListDatabase> mLists;                // the game's global lists
    int32_t mStageWidth = 0;   // stage units
    int32_t mStageHeight = 0;  // stage units
    int32_t mOriginLocation = kOriginCenter;
    int32_t mResizeBehavior = kPreserveAspect;
    Handle<StringObject> mTitle;
    Handle<StringObject> mCompany;
    Handle<StringObject> mCopyright;
    Handle<StringObject> mStartScenePath;        // project-relative
    Handle<StringObject> mPlaytestPeerEndpoint;  // what an editor playtest joins as a peer
    int32_t mGridUnits = 0;   // stage units between grid lines
    int32_t mRulerUnits = 0;  // stage units between ruler marks
    bool mAntiAliasing = false;
    // The stored byte, kept as read: usage events are sent only while it is exactly 1.
    uint8_t mAnalyticsEnabled = 0;
    bool mMcpEnabled = false;
    int32_t mMcpPort = 0;
    // The editor's view; off in a new project object, kept by Reset, never stored.
    bool mGridVisible = false;
    bool mRulersVisible = false;
    std::vector<ClockRecord> mClocks;      // the default clock first, always present after Init
    std::vector<const char*> mClockNames;  // borrows the text of each clock's name, in step with mClocks
    std::vector<int32_t> mChannelOrder;    // the channels in use, in creation order
    int32_t mLastChannelIndex = 0;         // handed out last; the search for a free one starts after it
    ExportPackageList mExportPackages{0};  // made in the project's pool by Init

private:
    friend class ProjectFile;
    using ImportSettingsMap = std::map<std::string, Handle<AssetImportSettings>>;

    static bool IsChannelIndex(int32_t index) { return index >= 0 && index < kChannelCount; }
    void ClearImportSettings();
    void ClearChannels();
    // Creates each system variable that is missing, with its starting value.
    void CreateMissingSystemVariables();
    void AppendClock(const ClockRecord& clock);

    std::array<ChannelDefinition, kChannelCount> mChannelSlots;
    // Byte order of the path texts. Asset loaders read it on worker threads
    // while the editor records settings, hence the lock.
    ImportSettingsMap mImportSettings;
    mutable ObjectMutex mImportSettingsMutex;
};

} // namespace KS

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/ImportSettingsSource.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/ObjectMutex.h"
#include "input/ViewportSettings.h"

namespace KS {

class Archive;
class AssetImportSettings;
class ListDatabase;
class StorageInterface;
class StringObject;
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

    struct ClockRecord {
        Handle<StringObject> name;
        uint64_t id = 0;  // persistent identifier; 0 is the default clock, never registered
        float timeScale = 1.0f;
    };

    // Project channels 0 to 127, named by references 1024 to 1151.
    static constexpr int32_t kChannelCount = 128;

    // Creates the variable and list databases, the system variables and the owned texts, then Reset.
    void Init() override;
    void Shutdown() override;
    // The settings of a new project; the project's variables and lists go, the system variables stay.
    void Reset();

    // "" when no start scene is set.
    const char* GetStartScenePath() const;

    // Reads the project file through the storage. False, changing nothing, when
    // the file cannot be read or is empty. Bytes that are no archive, and entries
    // too short for their values, leave the settings they hold at their defaults.
    bool Load(const char* path, const Handle<StorageInterface>& storage);
    // Writes the project file through the storage; true only when the storage
    // reports it written. exportIdentifier 0 is a normal save.
    bool Save(const char* path, const Handle<StorageInterface>& storage, uint64_t exportIdentifier) const;

    // A new project in the pool with this one's settings and texts of its own;
    // it shares the import settings objects.
    Handle<Project> Duplicate(int32_t pool) const;

    // The settings recorded under exactly this path text, or a null handle.
    Handle<AssetImportSettings> GetImportSettingsForFile(const char* path) override;
    // Replaces an earlier entry for the same text; a null handle removes it.
    void SetImportSettingsForFile(const char* path, const Handle<AssetImportSettings>& settings);

    // The root's device lays out its viewport by these settings; call after changing them.
    void SyncViewportToDevice() const;
    // Stores a new origin and tells the origin callback, which moves the
    // current scene's objects to keep their place on the stage.
    void SetOriginLocation(int32_t originLocation);
    // The scene side sets it once; it is handed the project's pool.
    using OriginChangedCallback = void (*)(int32_t pool, int32_t originLocation);
    static void SetOriginChangedCallback(OriginChangedCallback callback);

    // Leaves only the default clock, here and in the root's time manager.
    void ResetClocks();
    // The root's time manager gets exactly the project's clocks, with their scales.
    void SyncClocksToTimeManager() const;

    // The name of a channel in use; null for one that is not, or outside 0 to 127.
    Handle<StringObject> GetChannelName(int32_t index) const;
    // Names the channel, putting it in use; nothing for a null name or an
    // index outside 0 to 127.
    void SetChannelName(int32_t index, const char* name);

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
    Handle<StringObject> mStartScenePath;  // project-relative
    int32_t mGridUnits = 0;   // stage units between grid lines
    int32_t mRulerUnits = 0;  // stage units between ruler marks
    bool mAntiAliasing = false;
    bool mAnalyticsEnabled = false;
    std::vector<ClockRecord> mClocks;  // the default clock first, always present after Init
    std::array<Handle<StringObject>, kChannelCount> mChannelNames;  // null: the channel is not in use

private:
    // A new string in pool with the text's characters; null for null.
    static Handle<StringObject> CopyText(const Handle<StringObject>& text, int32_t pool);
    using ImportSettingsMap = std::map<std::string, Handle<AssetImportSettings>>;

    void ClearImportSettings();
    // Creates each system variable that is missing, with its starting value.
    void CreateMissingSystemVariables();
    void ReadSettings(const Archive& archive);
    // After ResetClocks: the file's clocks, registered with the root's time manager.
    void ReadClocks(const Archive& archive);

    // Byte order of the path texts. Asset loaders read it on worker threads
    // while the editor records settings, hence the lock.
    ImportSettingsMap mImportSettings;
    mutable ObjectMutex mImportSettingsMutex;
};

} // namespace KS

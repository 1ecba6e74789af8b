#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class ArchiveAsset;
class StorageInterface;

// The save-game slots of one root: one archive file per slot holding the
// project's global variables, the time of saving and the kind of save. Slots
// are read once and then served from memory. The pool arguments name the root
// whose project is saved or restored. Main thread only.
class SaveGameManager : public Object {
public:
    // 0 saves the project's global variables; it is the only kind restoring applies.
    enum SaveOperation : int32_t { kSaveVariables = 0 };

    struct MetaData {
        int32_t type = -1;  // -1: no save in the slot
        int64_t time = 0;   // seconds since 1970 UTC; 0: none
    };

    // Where slot files are read and written; without one every slot operation does nothing.
    void SetStorage(const Handle<StorageInterface>& storage) { mStorage = storage; }
    // Stored with a trailing "/". Until a folder is set (null and "" set none), no slot is written or read.
    void SetSaveGamePath(const char* folder);
    const std::string& GetSaveGamePath() const { return mFolder; }
    // "<folder><project name> Slot <n>.save"; "" while no folder is set.
    std::string GetSlotFilePath(int32_t slot, int32_t pool) const;
    // The project's title made safe for a file name; "Unknown" without one.
    static std::string GetProjectName(int32_t pool);

    void Save(int32_t slot, int32_t operation, int32_t pool);
    // Reads the slot unless it was read before; a missing file records nothing.
    void Load(int32_t slot, int32_t pool);
    // Loads the slot and applies it when it holds a save of the variables.
    void Restore(int32_t slot, int32_t pool);
    // Merges the saved variables into the project's: variables the save does not hold keep their values.
    void ApplySave(const Handle<ArchiveAsset>& asset, int32_t pool);
    // Empties a loaded slot, in memory and on disk; a slot never loaded is left alone.
    void Delete(int32_t slot, int32_t pool);
    // Of a loaded slot; an empty slot otherwise.
    MetaData GetMetaData(int32_t slot) const;
    // Slots 0 to 99: loaded ones are emptied, other existing files become one zero byte.
    void ClearAllSaveData(int32_t pool);

private:
    bool CanUseSlots() const;
    void Write(const Handle<ArchiveAsset>& asset) const;

    std::string mFolder;  // ends with "/"; empty until set
    Handle<StorageInterface> mStorage;
    std::map<int32_t, Handle<ArchiveAsset>> mLoadedSlots;
};

} // namespace KS

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/StringObject.h"
#include "data/TextDatabase.h"

namespace KS {

// The text databases of one root, loaded by name on first use and kept for the
// root's lifetime, and the current one, in which texts are looked up. "Default"
// ("Text Database.txt") falls back to the built-in database; translations fall
// back to "Default", or to whatever was current when they were pushed. Making
// a database current installs its remap lines as asset path remappings in the
// root's asset database; a remap line naming a path outside the project is
// refused and reported to the designer.
//
// Main thread only. Change events are queued, not delivered during the calls.
class TextDatabaseManager : public Object {
public:
    void Init() override;
    // Removes the remappings while the root is still there.
    void Shutdown() override;

    // Nothing when a database of that name, or of that name's file, is
    // loaded; an empty database when the name has no file.
    void LoadTextDatabase(const char* name);
    // Loads the database when needed; null only when that fails too. A name
    // whose file is a loaded database's ("fr.FR" and "fr_FR") finds that one,
    // so two databases never write over each other's file.
    Handle<TextDatabase> GetTextDatabase(const char* name);
    // -1 when not loaded under that name or that name's file; never loads.
    int GetTextDatabaseIndex(const char* name) const;
    bool HasTextDatabase(const char* name) const;
    Handle<TextDatabase> GetBuiltInTextDatabase();
    Handle<TextDatabase> GetCurrentTextDatabase();
    const char* GetCurrentTextDatabaseName() const { return mCurrentName->CString(); }

    // Puts the database on top of the current one; nothing when it is the
    // current database or one along its fallback chain.
    void PushTextDatabase(const char* name);
    // Makes the database current on top of "Default".
    void SetCurrentTextDatabase(const char* name);
    // Installs the database's remap lines, replacing remappings of the same sources.
    void AddRemapping(const Handle<TextDatabase>& database);
    // Replaces the old database's remappings by the new one's.
    void ChangeActiveDatabaseRemapping(const Handle<TextDatabase>& oldDatabase, const Handle<TextDatabase>& newDatabase);
    // Leaves installed only the current database's remap lines.
    void ResetAssetRemaps();

    // The loaded databases' names in load order; null when none is loaded.
    // Valid until the next call or until a database is dropped.
    const char** GetTextDatabaseList();
    int GetTextDatabaseCount() const { return int(mLoadedDatabases.size()); }
    // False when a database could not be written; the others are still saved.
    bool SaveAllTextDBs();
    // Drops every loaded database whose file is gone, but for those with
    // unsaved changes: a language made by an edit has no file until the next save.
    void CheckForRemovedTextDBs();
    // Unloads every database and every remapping, as before another project is
    // opened. The built-in database and the switch frame stay.
    void ResetAllTextDBs();

    // The frame at which the current database was last set or pushed; -1 for none.
    int32_t GetSwitchFrame() const { return mSwitchFrame; }

private:
    // Installs one remap line unless it leads outside the project; the source when installed, else null.
    const char* InstallRemapLine(const TextDatabase& database, int32_t lineIndex);
    void RefreshRemappedAssets(const std::vector<std::string>& sources);

    std::vector<Handle<TextDatabase>> mLoadedDatabases;  // "Default", once loaded, first
    Handle<TextDatabase> mBuiltInDatabase;
    Handle<StringObject> mCurrentName;
    std::vector<const char*> mNameList;
    int32_t mSwitchFrame = -1;
};

} // namespace KS

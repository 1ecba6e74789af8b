/*
 * Lets C callers load, read and edit text databases by name, and scan text for markup. A database
 * is found by asking the current root's manager at the time of the call; without a manager,
 * queries give null, 0, false or an empty string and edits do nothing. Edits of a value, comment
 * or folder record their undo step first, while the old content can still be read, then change the
 * database. Renames and rearrangements change first, because the outcome decides what is recorded.
 * Lists are handed out without a copy, whereas a markup array belongs to the caller until
 * ReleaseTextMarkup.
 */
#include "api/TextDatabaseCommands.h"

#include <cstring>
#include <string>
#include <vector>

#include "api/CommandContext.h"
#include "core/Log.h"
#include "core/RootServices.h"
#include "data/AddressableString.h"
#include "data/MarkupSpanRecord.h"
#include "data/TextDatabase.h"
#include "data/TextDatabaseManager.h"
#include "data/TextMarkup.h"
#include "editor/UndoChangeTextDB.h"
#include "editor/UndoManager.h"

namespace {

using KS::Handle;
using KS::TextDatabase;
using KS::TextDatabaseManager;
using KS::UndoChangeTextDB;
using KS::UndoManager;

constexpr char kDefaultFileName[] = "Text Database.txt";

// One plain part of a file name: not empty, no separator, no "..", no leading
// dot, no control byte.
bool IsPlainFileNamePart(const char* name)
{
    // Reads the first byte at once, so the caller must have ruled out null. The search refuses
    // ".." in the middle as well: "Main.v2" passes, "a..b" and ".hidden" do not.
    if (name[0] == '\0' || name[0] == '.' || std::strstr(name, "..") != nullptr) {
        return false;
    }
    for (const char* at = name; *at != '\0'; ++at) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall under the 0x20
        // test. As unsigned values they pass, so accented names are accepted.
        const unsigned char byte = static_cast<unsigned char>(*at);
        if (byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

// Looked up anew at each call rather than cached, so it follows whichever root is current. The
// handle can be invalid, and callers test it before use.
Handle<TextDatabaseManager> Manager()
{
    return KS::RootServices::Current().Get<TextDatabaseManager>();
}

// Loaded on demand; null for a null name or a root without databases.
Handle<TextDatabase> Database(const char* name)
{
    Handle<TextDatabaseManager> manager = Manager();
    return manager.Valid() && name != nullptr ? manager->GetTextDatabase(name) : Handle<TextDatabase>();
}

// The database a change of key acts on; null, changing nothing, for a null
// or empty key.
Handle<TextDatabase> EditedDatabase(const char* name, const char* key)
{
    // The key is tested first, so an edit refused for its key does not cause a database to be
    // loaded.
    return key != nullptr && key[0] != '\0' ? Database(name) : Handle<TextDatabase>();
}

// Every loaded database, in list order.
std::vector<Handle<TextDatabase>> LoadedDatabases()
{
    std::vector<Handle<TextDatabase>> databases;
    Handle<TextDatabaseManager> manager = Manager();
    if (!manager.Valid()) {
        return databases;
    }
    const char** names = manager->GetTextDatabaseList();
    // The names are copied before the first GetTextDatabase call. The list's pointers are not
    // ours, and a call that may load a database must not be able to pull them away in the middle
    // of the walk.
    std::vector<std::string> copies;
    for (int i = 0; names != nullptr && i < manager->GetTextDatabaseCount(); ++i) {
        copies.emplace_back(names[i]);
    }
    for (const std::string& name : copies) {
        // A handle is added without a test, so users of the result check each one with Valid().
        databases.push_back(manager->GetTextDatabase(name.c_str()));
    }
    return databases;
}

// A new step on the editor's stack; null while a game runs.
Handle<UndoChangeTextDB> NewStep(const Handle<UndoManager>& undo, const char* name)
{
    // An invalid undo handle gives an invalid step instead of an error. Callers test the step,
    // skip the recording and still carry out the edit.
    return undo.Valid() ? UndoManager::CreateCheckpoint<UndoChangeTextDB>(name, undo->GetPool())
                        : Handle<UndoChangeTextDB>();
}

const char** ArrayOrNull(const std::vector<const char*>& array)
{
    // The result points into the vector's own storage, so it holds only while that vector lives
    // and is not changed. Empty is turned into null explicitly, because data() of an empty vector
    // need not be null.
    return array.empty() ? nullptr : const_cast<const char**>(array.data());
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// A comment or folder edit: the step records the change of an existing key,
// or the key line the edit creates, and is pushed only when something changes.
void RecordLineField(TextDatabase& database, const char* key, const char* value, bool comment)
{
    // Must run before the caller changes the line, since the old value is read from the database
    // here.
    Handle<UndoManager> undo = KS::Command::UndoStack();
    const TextDatabase::Line* line = database.GetKeyLine(key);
    // One branch is a temporary, so the whole conditional yields a temporary Handle. Binding it to
    // a const reference keeps it alive to the end of the function, and it stays empty when the key
    // has no line.
    const Handle<KS::StringObject>& field = line == nullptr ? Handle<KS::StringObject>()
                                            : comment       ? line->comment
                                                            : line->folder;
    const char* before = field.Get() != nullptr ? field->CString() : nullptr;
    // A missing comment and an empty one count as different, a missing folder and an empty one as
    // the same. With no old value and a new value of "", a comment edit is recorded and a folder
    // edit returns here. A key without a line never returns here, because the edit will create
    // that line even for an empty value.
    if (line != nullptr && (before != nullptr || !comment) && std::strcmp(OrEmpty(before), value) == 0) {
        return;
    }
    Handle<UndoChangeTextDB> step = NewStep(undo, comment ? "Change comment" : "Change folder");
    if (!step.Valid()) {
        return;
    }
    if (line == nullptr) {
        // The new key starts with empty text. The field not being edited is passed as null, which
        // keeps "not given" apart from an empty value.
        step->SetCreateKey(database.GetName(), key, "", comment ? value : nullptr, comment ? nullptr : value);
    } else if (comment) {
        step->SetChangeComment(database.GetName(), key, before, value);
    } else {
        step->SetChangeFolder(database.GetName(), key, OrEmpty(before), value);
    }
    undo->SetUndoCheckpoint(step);
}

// The pane's drag hands in two arrangements; one that does not name every
// line exactly once would drop lines, now or at undo.
bool IsWholeMove(TextDatabase& database, const int* restoring, const char** restoringFolders, const int* arranged,
                 const char** arrangedFolders, int count)
{
    return restoringFolders != nullptr && arrangedFolders != nullptr && database.IsFullArrangement(arranged, count) &&
           database.IsFullArrangement(restoring, count);
}

} // namespace

extern "C" {

// Loading ---------------------------------------------------------------------

void LoadTextDatabaseFromDBName(const char* name)
{
    // Has to come before the name test, which reads the first byte without asking.
    if (name == nullptr) {
        return;
    }
    // The name becomes a file of the project: one plain name, nothing that could climb out or hide.
    if (!IsPlainFileNamePart(name)) {
        KS_ERROR("\"%s\" is no text database name: one file name without '/', '\\', \"..\", a leading '.' or "
                 "control characters",
                 name);
        return;
    }
    if (Handle<TextDatabaseManager> manager = Manager(); manager.Valid()) {
        manager->LoadTextDatabase(name);
    }
}

void LoadTextDatabaseFromFilename(const char* fileName)
{
    Handle<TextDatabaseManager> manager = Manager();
    if (!manager.Valid() || fileName == nullptr) {
        return;
    }
    // The default database's file carries no name in parentheses, so it is matched as a whole
    // before the search for '('.
    if (std::strcmp(fileName, kDefaultFileName) == 0) {
        manager->LoadTextDatabase(TextDatabase::kDefaultName);
        return;
    }
    const char* open = std::strchr(fileName, '(');
    // Empty parentheses are refused along with missing ones, so an empty name never reaches the
    // manager.
    if (open == nullptr || open[1] == '\0' || open[1] == ')') {
        KS_ERROR("\"%s\" names no text database: nothing loaded", fileName);
        return;
    }
    const char* close = std::strchr(open + 1, ')');
    // The name runs from the first '(' to the next ')', or to the end of the text when none
    // follows. "Text Database (French).txt" gives "French"; "Text Database (French" gives the
    // same.
    const std::string name = close != nullptr ? std::string(open + 1, close) : std::string(open + 1);
    manager->LoadTextDatabase(name.c_str());
}

void CheckForRemovedTextDatabases(void)
{
    if (Handle<TextDatabaseManager> manager = Manager(); manager.Valid()) {
        manager->CheckForRemovedTextDBs();
    }
}

const char** GetTextDatabaseList(void)
{
    Handle<TextDatabaseManager> manager = Manager();
    return manager.Valid() ? manager->GetTextDatabaseList() : nullptr;
}

int GetTextDatabaseCount(void)
{
    Handle<TextDatabaseManager> manager = Manager();
    // 0 goes with the null list of GetTextDatabaseList, so a loop over the count does not touch
    // the null pointer.
    return manager.Valid() ? manager->GetTextDatabaseCount() : 0;
}

uint64_t GetTextDatabaseListRevision(void)
{
    // Asked of the class rather than of a manager, so it answers even when the current root has
    // none.
    return TextDatabase::GetListRevision();
}

void SetCurrentTextDatabase(const char* name)
{
    if (Handle<TextDatabaseManager> manager = Manager(); manager.Valid()) {
        manager->SetCurrentTextDatabase(name);
    }
}

// Views -----------------------------------------------------------------------

const char** GetTextDatabaseKeyList(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    // Null stands both for no database and for one without keys; the key count is 0 in both cases.
    return database.Valid() ? ArrayOrNull(database->GetKeyList()) : nullptr;
}

int GetTextDatabaseKeyCount(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? int(database->GetKeyList().size()) : 0;
}

const char** GetTextDatabaseEntryList(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? ArrayOrNull(database->GetEntryList()) : nullptr;
}

const char** GetTextDatabaseFolderList(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? ArrayOrNull(database->GetFolderList()) : nullptr;
}

int GetTextDatabaseEntryCount(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    // Counts lines, not keys. TextDatabaseNewFolder uses the same size as the position after the
    // last line.
    return database.Valid() ? int(database->GetLines().size()) : 0;
}

const char* GetTextDatabaseValue(const char* name, const char* key)
{
    Handle<TextDatabase> database = Database(name);
    // A database that cannot be found gives an empty string rather than null, so this result alone
    // does not tell the two apart.
    return database.Valid() ? database->GetTextWithoutFallback(key) : "";
}

const char* GetTextDatabaseComment(const char* name, const char* key)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? database->GetCommentWithoutFallback(key) : "";
}

const char* GetTextDatabaseCommentFromEntryIndex(const char* name, int entry)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? database->GetCommentWithEntryIndex(entry) : "";
}

bool IsTextEntryAFolder(const char* name, int entry)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() && database->GetIsFolderWithEntryIndex(entry);
}

bool TextDatabaseHasKey(const char* name, const char* key)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() && key != nullptr && database->Exists(key);
}

// Changes ---------------------------------------------------------------------

void SetTextDatabaseValue(const char* name, const char* key, const char* text)
{
    KS::Command::Event("TextDB_set_value");
    Handle<TextDatabase> database = EditedDatabase(name, key);
    if (!database.Valid()) {
        return;
    }
    text = OrEmpty(text);
    Handle<UndoManager> undo = KS::Command::UndoStack();
    // The database's own identifier keeps typing in two databases from merging into one step;
    // MatchesKey below does the same for two keys of one database.
    const uint64_t accumulationKey = database->GetUniqueID();
    Handle<UndoChangeTextDB> open =
        undo.Valid() ? undo->GetOpenCheckpoint<UndoChangeTextDB>(accumulationKey, UndoChangeTextDB::kChangeText)
                     : Handle<UndoChangeTextDB>();
    const bool exists = database->Exists(key);
    if (open.Valid() && open->MatchesKey(key)) {
        // Only the new text of the open step is replaced, so its old text stays the one from
        // before the typing began. Going from "a" to "ab" to "abc" undoes straight back to "a".
        open->SetChangeTextAfter(text);
    } else if (!exists || std::strcmp(database->GetTextWithoutFallback(key), text) != 0) {
        if (Handle<UndoChangeTextDB> step = NewStep(undo, "Change text"); step.Valid()) {
            if (exists) {
                // The old text comes from the database, so this must happen before SetText at the
                // end.
                step->SetChangeText(database->GetName(), key, database->GetTextWithoutFallback(key), text);
            } else {
                step->SetCreateKey(database->GetName(), key, text, nullptr, nullptr);
            }
            // A creation is filed under its own kind, while the lookup above asks for kChangeText.
            // Typing on after a key is created is therefore not written into the creation step by
            // this method.
            undo->SetAccumulatingCheckpoint(step, accumulationKey,
                                            exists ? UndoChangeTextDB::kChangeText : UndoChangeTextDB::kCreateKey);
        }
    }
    // Runs whether or not a step was made, so the text also changes when there is no undo manager.
    database->SetText(key, text);
}

void SetTextDatabaseComment(const char* name, const char* key, const char* comment)
{
    KS::Command::Event("TextDB_set_comment");
    if (Handle<TextDatabase> database = EditedDatabase(name, key); database.Valid()) {
        // Recording comes first: once SetComment has run, the old comment could no longer be read
        // for undo.
        RecordLineField(*database, key, OrEmpty(comment), true);
        database->SetComment(key, OrEmpty(comment));
    }
}

void SetTextDatabaseFolder(const char* name, const char* key, const char* folder)
{
    KS::Command::Event("TextDB_set_folder");
    if (Handle<TextDatabase> database = EditedDatabase(name, key); database.Valid()) {
        RecordLineField(*database, key, OrEmpty(folder), false);
        database->SetFolder(key, OrEmpty(folder));
    }
}

void RenameTextDatabaseKey(const char* name, const char* oldKey, const char* newKey)
{
    KS::Command::Event("TextDB_rename_key");
    Handle<TextDatabase> database = EditedDatabase(name, oldKey);
    // The new key must be free in the named database, which also turns away renaming a key to
    // itself. For the other loaded databases the result of RenameKey decides.
    if (!database.Valid() || newKey == nullptr || newKey[0] == '\0' || !database->Exists(oldKey) ||
        database->Exists(newKey)) {
        return;
    }
    // Copies: the keys may be a database's own strings, which the rename rewrites.
    const std::string from = oldKey;
    const std::string to = newKey;
    std::vector<std::string> renamed;
    for (const Handle<TextDatabase>& each : LoadedDatabases()) {
        // Only databases that report a rename are noted, so the step names those and leaves out
        // databases that did not have the key changed.
        if (each.Valid() && each->RenameKey(from.c_str(), to.c_str())) {
            renamed.emplace_back(each->GetName());
        }
    }
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeTextDB> step = NewStep(undo, "Change key"); step.Valid()) {
        // The pointers are gathered only once the list of names is complete. Taken during the loop
        // above, they could dangle when the vector grew and moved its strings.
        std::vector<const char*> names;
        for (const std::string& each : renamed) {
            names.push_back(each.c_str());
        }
        step->SetChangeKey(names, from.c_str(), to.c_str());
        undo->SetUndoCheckpoint(step);
    }
}

void RemoveTextDatabaseValue(const char* name, const char* key)
{
    KS::Command::Event("TextDB_remove_value");
    Handle<TextDatabase> database = EditedDatabase(name, key);
    if (!database.Valid() || !database->Exists(key)) {
        return;
    }
    // The key passed in may be the database's own string, which the removal could free while it is
    // still in use.
    const std::string removed = key;
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeTextDB> step = NewStep(undo, "Remove text"); step.Valid()) {
        // Takes the database itself and not just its name, so it must run while the line is still
        // there to be recorded.
        step->SetDeleteKey(*database, removed.c_str());
        undo->SetUndoCheckpoint(step);
    }
    database->Remove(removed.c_str());
}

void RemoveKeyFromAllTextDatabases(const char* key)
{
    KS::Command::Event("TextDB_remove_key_from_all");
    if (key == nullptr || key[0] == '\0') {
        return;
    }
    const std::string removed = key;
    Handle<UndoManager> undo = KS::Command::UndoStack();
    // One step collects the removals from all databases, so a key held by two of three loaded ones
    // comes back in both with a single undo. If none holds it, the step is dropped without being
    // pushed.
    Handle<UndoChangeTextDB> step = NewStep(undo, "Remove text");
    bool any = false;
    for (const Handle<TextDatabase>& database : LoadedDatabases()) {
        if (!database.Valid() || !database->Exists(removed.c_str())) {
            continue;
        }
        if (step.Valid()) {
            step->AppendDeleteKey(*database, removed.c_str());
        }
        database->Remove(removed.c_str());
        any = true;
    }
    if (step.Valid() && any) {
        undo->SetUndoCheckpoint(step);
    }
}

void UpdateTextDatabase(int* restoringLineIndices, const char** restoringFolders, int* newLineIndices,
                        const char** newFolders, int count)
{
    KS::Command::Event("TextDB_update_textdatabase");
    // Takes no name: the rearrangement applies to the default database alone.
    Handle<TextDatabase> database = Database(TextDatabase::kDefaultName);
    if (!database.Valid()) {
        return;
    }
    if (!IsWholeMove(*database, restoringLineIndices, restoringFolders, newLineIndices, newFolders, count)) {
        KS_ERROR("Text database \"Default\" not rearranged: the move does not name each of its %zu lines once "
                 "(%d given)",
                 database->GetLines().size(), count);
        return;
    }
    // A false result ends the call before a step is made. Recording afterwards loses nothing here,
    // because the caller supplies both the old and the new arrangement.
    if (!database->UpdateDB(newLineIndices, newFolders, count)) {
        return;
    }
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeTextDB> step = NewStep(undo, "Move key/folder"); step.Valid()) {
        step->SetMoveKey(TextDatabase::kDefaultName, restoringLineIndices, restoringFolders, newLineIndices,
                         newFolders, count);
        undo->SetUndoCheckpoint(step);
    }
}

void TextDatabaseNewFolder(const char* name, const char* folder)
{
    if (Handle<TextDatabase> database = Database(name); database.Valid()) {
        // The line count is the index just past the end, so the folder is appended: with 5 lines,
        // numbered 0 to 4, it goes in at 5.
        database->InsertFolderWithLineIndex(OrEmpty(folder), int(database->GetLines().size()));
    }
}

// Addresses and markup --------------------------------------------------------

int CheckAddressableStringStatus(const char* text)
{
    return KS::CheckAddressableString(text, KS::RootServices::Current().GetPool());
}

MarkupSpanArray ScanTextMarkup(const char* text)
{
    // Null text, empty text and text without spans all return this pair, with nothing allocated.
    MarkupSpanArray result = {nullptr, 0};
    if (text == nullptr || text[0] == '\0') {
        return result;
    }
    std::vector<KS::MarkupSpanRecord> records;
    KS::TextMarkup::Scan(text, records);
    if (records.empty()) {
        return result;
    }
    // The unqualified name is the C interface's struct, distinct from KS::MarkupSpanRecord. The
    // array comes from new[] and passes to the caller, so it must go back through
    // ReleaseTextMarkup and not free().
    result.spans = new MarkupSpanRecord[records.size()];
    result.count = int32_t(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const KS::MarkupSpanRecord& record = records[i];
        // The values are matched by position, so their order must follow the C struct's fields;
        // reordering that struct means reordering this list.
        result.spans[i] = MarkupSpanRecord{int32_t(record.kind),
                                           record.start,
                                           record.end,
                                           {record.color.r, record.color.g, record.color.b, record.color.a},
                                           record.size,
                                           record.hasColor,
                                           record.bold,
                                           record.italic};
    }
    return result;
}

void ReleaseTextMarkup(MarkupSpanArray spans)
{
    // Deleting null does nothing, so an empty result may be released too. The struct arrives by
    // value and the caller's pointer is not cleared, so each array may be released only once.
    delete[] spans.spans;
}

} // extern "C"

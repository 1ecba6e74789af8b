/*
 * Records one edit of the text databases and replays it through Apply, which picks the side and
 * calls the helper for the kind. Databases are kept by name and looked up at each replay, so one
 * that has gone is skipped. Set stores the kind, database and key shared by the setters, and each
 * setter adds its own values. Deletions keep whole lines with their indices, and moves keep two
 * full arrangements of the lines.
 */
#include "editor/UndoChangeTextDB.h"

#include "core/Log.h"
#include "core/RootServices.h"
#include "data/TextDatabaseManager.h"

namespace KS {

namespace {

const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

} // namespace

void UndoChangeTextDB::Init()
{
    Checkpoint::Init();
    mKind = kCreateKey;
    mDefaultHadKey = false;
}

Handle<StringObject> UndoChangeTextDB::Text(const char* text) const
{
    return StringObject::CreateFromCString(text, GetPool());
}

Handle<StringObject> UndoChangeTextDB::OptionalText(const char* text) const
{
    // Null stays a null handle, so replay can tell a part that was absent from one that was empty.
    return text != nullptr ? Text(text) : Handle<StringObject>();
}

void UndoChangeTextDB::Set(int32_t kind, const char* database, const char* key)
{
    // For a rename the key stored here is the new one, and for a move it is empty.
    mKind = kind;
    mDatabase = Text(database);
    mKey = Text(key);
}

Handle<TextDatabase> UndoChangeTextDB::Find(const Handle<StringObject>& name) const
{
    Handle<TextDatabaseManager> manager = RootServices(GetPool()).Get<TextDatabaseManager>();
    return manager.Valid() && name.Valid() ? manager->GetTextDatabase(name->CString()) : Handle<TextDatabase>();
}

// Setters ---------------------------------------------------------------------

void UndoChangeTextDB::SetCreateKey(const char* database, const char* key, const char* text, const char* comment,
                                    const char* folder)
{
    Set(kCreateKey, database, key);
    mNewValue = Text(text);
    mCreatedComment = OptionalText(comment);
    mCreatedFolder = OptionalText(folder);
    Handle<TextDatabase> base = Find(Text(TextDatabase::kDefaultName));
    // Holds for the moment of this call: if the default database already has the key, Uncreate
    // leaves the key there unless that is also the database the step names.
    mDefaultHadKey = base.Valid() && base->GetKeyIndex(key) >= 0;
}

void UndoChangeTextDB::SetDeleteKey(TextDatabase& database, const char* key)
{
    Set(kDeleteKey, database.GetName(), key);
    mDeletedKeys.clear();
    CaptureRemoved(database, key);
}

void UndoChangeTextDB::AppendDeleteKey(TextDatabase& database, const char* key)
{
    // The first call turns the step into this kind and starts an empty collection; later calls
    // only append. Deleting a key from three databases thus makes one step with three entries.
    // Each call must pass the same key, because mKey is set by the first alone and replay uses it
    // for every entry.
    if (mKind != kDeleteKeyFromSeveral) {
        Set(kDeleteKeyFromSeveral, "", key);
        mDeletedKeys.clear();
    }
    CaptureRemoved(database, key);
}

// Has to run before the key is removed, since it reads the lines and their positions from the
// database as it stands.
void UndoChangeTextDB::CaptureRemoved(TextDatabase& database, const char* key)
{
    DeletedKey deleted;
    deleted.database = Text(database.GetName());
    const std::vector<TextDatabase::Line>& lines = database.GetLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // Goes through all lines without stopping at the first match, so a key that occurs more
        // than once gets each of its lines back.
        if (key != nullptr && lines[i].key.Get() != nullptr && lines[i].key->Equals(key)) {
            deleted.lines.push_back({int64_t(i), lines[i].CopyInto(GetPool())});
        }
    }
    mDeletedKeys.push_back(std::move(deleted));
}

void UndoChangeTextDB::SetChangeKey(const std::vector<const char*>& databases, const char* oldKey,
                                    const char* newKey)
{
    // MatchesKey therefore compares with the new name. The first database is only a label here, as
    // Rename goes through mRenamedIn.
    Set(kRenameKey, databases.empty() ? "" : databases.front(), newKey);
    mOldKey = Text(oldKey);
    mRenamedIn.clear();
    for (const char* name : databases) {
        mRenamedIn.push_back(Text(name));
    }
}

void UndoChangeTextDB::SetChangeText(const char* database, const char* key, const char* oldText,
                                     const char* newText)
{
    Set(kChangeText, database, key);
    mOldValue = Text(oldText);
    mNewValue = Text(newText);
}

void UndoChangeTextDB::SetChangeTextAfter(const char* newText)
{
    if (mNewValue.Valid()) {
        // Changes only the after text, so further edits merged into the step leave the text from
        // before the first one for undo.
        mNewValue->Set(newText != nullptr ? newText : "");
    } else {
        mNewValue = Text(newText);
    }
}

void UndoChangeTextDB::SetChangeComment(const char* database, const char* key, const char* oldComment,
                                        const char* newComment)
{
    Set(kChangeComment, database, key);
    // Null means the key had no comment, and undo then clears it; an empty comment is written back
    // as an empty comment.
    mOldValue = OptionalText(oldComment);
    mNewValue = Text(newComment);
}

void UndoChangeTextDB::SetChangeFolder(const char* database, const char* key, const char* oldFolder,
                                       const char* newFolder)
{
    Set(kChangeFolder, database, key);
    mOldValue = Text(oldFolder);
    mNewValue = Text(newFolder);
}

void UndoChangeTextDB::SetMoveKey(const char* database, const int32_t* restoringLineIndices,
                                  const char* const* restoringFolders, const int32_t* newLineIndices,
                                  const char* const* newFolders, int32_t count)
{
    // The empty key keeps MatchesKey false for moves.
    Set(kMoveKeys, database, "");
    // Both sides are emptied before the arguments are checked, so refused input leaves no earlier
    // arrangement behind.
    mRestoring = Arrangement();
    mArranged = Arrangement();
    if (count <= 0 || restoringLineIndices == nullptr || restoringFolders == nullptr || newLineIndices == nullptr ||
        newFolders == nullptr) {
        return;
    }
    // Indices and folders run in parallel: entry i of one belongs to entry i of the other, and
    // both have count entries.
    mRestoring.lineIndices.assign(restoringLineIndices, restoringLineIndices + count);
    mArranged.lineIndices.assign(newLineIndices, newLineIndices + count);
    for (int32_t i = 0; i < count; ++i) {
        mRestoring.folders.push_back(Text(restoringFolders[i]));
        mArranged.folders.push_back(Text(newFolders[i]));
    }
}

bool UndoChangeTextDB::MatchesKey(const char* key) const
{
    // An empty stored key matches nothing, not even an empty argument.
    return key != nullptr && mKey.Valid() && mKey->Length() > 0 && mKey->Equals(key);
}

// Undo and redo ---------------------------------------------------------------

void UndoChangeTextDB::Undo()
{
    Apply(false);
}

void UndoChangeTextDB::Redo()
{
    Apply(true);
}

void UndoChangeTextDB::Apply(bool redo) const
{
    // Used by the text, comment and folder kinds; the others choose their side in their own case.
    const Handle<StringObject>& value = redo ? mNewValue : mOldValue;
    switch (mKind) {
    case kCreateKey:
        redo ? Create() : Uncreate();
        break;
    case kDeleteKey:
    case kDeleteKeyFromSeveral:
        redo ? RemoveAgain() : RestoreRemoved();
        break;
    case kRenameKey:
        // Redo goes from old to new and undo from new to old, with the same database list both
        // ways.
        redo ? Rename(mOldKey, mKey) : Rename(mKey, mOldKey);
        break;
    case kChangeText:
        if (Handle<TextDatabase> database = Find(mDatabase); database.Valid()) {
            database->SetText(TextOf(mKey), TextOf(value));
        }
        break;
    case kChangeComment:
        ApplyComment(value);
        break;
    case kChangeFolder:
        if (Handle<TextDatabase> database = Find(mDatabase); database.Valid()) {
            database->SetFolder(TextOf(mKey), TextOf(value));
        }
        break;
    case kMoveKeys:
        Arrange(redo ? mArranged : mRestoring);
        break;
    default:
        break;
    }
}

void UndoChangeTextDB::Uncreate() const
{
    const char* key = TextOf(mKey);
    if (Handle<TextDatabase> created = Find(mDatabase); created.Valid()) {
        created->Remove(key);
    }
    // What reached "Default" since, when the key was new there too.
    if (!mDefaultHadKey) {
        // Looked up on its own because the key may have been created in another database.
        if (Handle<TextDatabase> base = Find(Text(TextDatabase::kDefaultName)); base.Valid()) {
            base->Remove(key);
        }
    }
}

void UndoChangeTextDB::Create() const
{
    Handle<TextDatabase> database = Find(mDatabase);
    if (!database.Valid()) {
        return;
    }
    // The line the command made: a comment or a folder edit makes a key line
    // holding an empty text and that part.
    const char* key = TextOf(mKey);
    database->SetText(key, TextOf(mNewValue));
    // Parts that were null at creation are skipped, so redo does not give the key a comment or
    // folder it did not have.
    if (mCreatedComment.Valid()) {
        database->SetComment(key, mCreatedComment->CString());
    }
    if (mCreatedFolder.Valid()) {
        database->SetFolder(key, mCreatedFolder->CString());
    }
}

void UndoChangeTextDB::RestoreRemoved() const
{
    for (const DeletedKey& deleted : mDeletedKeys) {
        Handle<TextDatabase> database = Find(deleted.database);
        // A key that is back by another road keeps its present lines.
        if (!database.Valid() || database->Exists(TextOf(mKey))) {
            // Skips this database only; the key is still restored in the remaining ones.
            continue;
        }
        // In line order: each index counts the lines restored before it.
        for (const DeletedKey::RemovedLine& removed : deleted.lines) {
            database->RestoreLine(removed.line, removed.lineIndex);
        }
    }
}

void UndoChangeTextDB::RemoveAgain() const
{
    for (const DeletedKey& deleted : mDeletedKeys) {
        if (Handle<TextDatabase> database = Find(deleted.database); database.Valid()) {
            database->Remove(TextOf(mKey));
        }
    }
}

void UndoChangeTextDB::Rename(const Handle<StringObject>& from, const Handle<StringObject>& to) const
{
    // Each database is handled by itself, so one that is gone does not keep the rest from being
    // renamed.
    for (const Handle<StringObject>& name : mRenamedIn) {
        if (Handle<TextDatabase> database = Find(name); database.Valid()) {
            database->RenameKey(TextOf(from), TextOf(to));
        }
    }
}

void UndoChangeTextDB::ApplyComment(const Handle<StringObject>& comment) const
{
    Handle<TextDatabase> database = Find(mDatabase);
    if (!database.Valid()) {
        return;
    }
    if (comment.Valid()) {
        database->SetComment(TextOf(mKey), comment->CString());
    } else {
        // Reached when undoing the first comment of a key, where no old comment was recorded.
        database->ClearComment(TextOf(mKey));
    }
}

void UndoChangeTextDB::Arrange(const Arrangement& arrangement) const
{
    Handle<TextDatabase> database = Find(mDatabase);
    const int32_t count = int32_t(arrangement.lineIndices.size());
    // The lines may have changed under the step (a reload from disk): an
    // arrangement that no longer names each line once would drop some.
    if (!database.Valid() || !database->IsFullArrangement(arrangement.lineIndices.data(), count)) {
        KS_ERROR("Move of text database \"%s\" not replayed: it no longer has those %d lines", TextOf(mDatabase),
                 count);
        return;
    }
    // The pointers borrow from the arrangement's strings, which the step holds until UpdateDB
    // returns.
    std::vector<const char*> folders;
    folders.reserve(arrangement.folders.size());
    for (const Handle<StringObject>& folder : arrangement.folders) {
        folders.push_back(TextOf(folder));
    }
    database->UpdateDB(arrangement.lineIndices.data(), folders.data(), count);
}

} // namespace KS

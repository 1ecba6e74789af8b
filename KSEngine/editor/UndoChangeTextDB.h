#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "data/TextDatabase.h"
#include "editor/UndoManager.h"

namespace KS {

// One change of the project's text databases, made through the text database
// commands. It holds no database: undo and redo find each one again by name in
// the text database manager of the step's own root (loading it when it was
// dropped meanwhile) and do nothing without a manager. Only text changes stay
// open, so typing into one key is one step. Redo gives back exactly what the
// command did; removed lines come back whole, comment or none, at their places.
class UndoChangeTextDB : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UTDB';
    // Also the accumulation kinds: only kChangeText accumulates.
    enum ChangeKind : int32_t {
        kCreateKey = 0,
        kDeleteKey = 1,
        kRenameKey = 2,
        kChangeText = 3,
        kChangeComment = 4,
        kChangeFolder = 5,
        kDeleteKeyFromSeveral = 6,
        kMoveKeys = 7,
    };

    // The lines of one key that one database lost, in line order, each with
    // the index it had before any of them went.
    struct DeletedKey {
        Handle<StringObject> database;
        struct RemovedLine {
            int64_t lineIndex = 0;
            TextDatabase::Line line;  // strings of the step's own
        };
        std::vector<RemovedLine> lines;
    };

    void Init() override;
    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    bool IsAccumulable(int32_t kind) const override { return kind == kChangeText; }

    // A key that the command is about to create in database, and the text,
    // comment and folder the creating command gives it (null: that part is
    // not set). Reads whether "Default" has the key now.
    void SetCreateKey(const char* database, const char* key, const char* text, const char* comment,
                      const char* folder);
    // Copies every line of the key before the command removes it.
    void SetDeleteKey(TextDatabase& database, const char* key);
    // The key's lines in one more database, for a removal from several.
    void AppendDeleteKey(TextDatabase& database, const char* key);
    // The databases (by name) in which the key was renamed.
    void SetChangeKey(const std::vector<const char*>& databases, const char* oldKey, const char* newKey);
    void SetChangeText(const char* database, const char* key, const char* oldText, const char* newText);
    // The latest text of an open text change.
    void SetChangeTextAfter(const char* newText);
    // A null old comment: the line had none.
    void SetChangeComment(const char* database, const char* key, const char* oldComment, const char* newComment);
    void SetChangeFolder(const char* database, const char* key, const char* oldFolder, const char* newFolder);
    // Two full arrangements of the database's lines (see TextDatabase::IsFullArrangement).
    void SetMoveKey(const char* database, const int32_t* restoringLineIndices, const char* const* restoringFolders,
                    const int32_t* newLineIndices, const char* const* newFolders, int32_t count);

    // True when the step's key is set and equal to key; never for null.
    bool MatchesKey(const char* key) const;
    int32_t GetChangeKind() const { return mKind; }
    const std::vector<DeletedKey>& GetDeletedKeys() const { return mDeletedKeys; }

private:
    struct Arrangement {
        std::vector<int32_t> lineIndices;
        std::vector<Handle<StringObject>> folders;
    };

    // The named database of the step's root; null without a manager.
    Handle<TextDatabase> Find(const Handle<StringObject>& name) const;
    Handle<StringObject> Text(const char* text) const;
    // Null for a null text: the part is not set.
    Handle<StringObject> OptionalText(const char* text) const;
    void Set(int32_t kind, const char* database, const char* key);
    // Undo and redo are one road: redo takes the after values, undo the before ones.
    void Apply(bool redo) const;
    void Uncreate() const;
    void CaptureRemoved(TextDatabase& database, const char* key);
    void RestoreRemoved() const;
    void RemoveAgain() const;
    void Rename(const Handle<StringObject>& from, const Handle<StringObject>& to) const;
    void ApplyComment(const Handle<StringObject>& comment) const;
    void Arrange(const Arrangement& arrangement) const;
    void Create() const;

    int32_t mKind = kCreateKey;
    bool mDefaultHadKey = false;           // kCreateKey: "Default" held the key when it was made
    Handle<StringObject> mDatabase;
    Handle<StringObject> mOldKey;          // kRenameKey: the key before
    Handle<StringObject> mKey;
    Handle<StringObject> mOldValue;        // text, comment or folder before; null comment: none
    Handle<StringObject> mNewValue;        // the same after; kCreateKey: the text
    Handle<StringObject> mCreatedComment;  // kCreateKey: null unless the command set one
    Handle<StringObject> mCreatedFolder;   // kCreateKey: the same
    std::vector<DeletedKey> mDeletedKeys;  // kDeleteKey (one), kDeleteKeyFromSeveral: in recording order
    std::vector<Handle<StringObject>> mRenamedIn;  // kRenameKey: the databases that renamed, in list order
    Arrangement mRestoring;                // kMoveKeys
    Arrangement mArranged;
};

} // namespace KS

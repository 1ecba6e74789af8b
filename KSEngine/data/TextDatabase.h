#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"
#include "data/TextDatabaseFile.h"
#include "data/TextDatabaseLine.h"

namespace KS {

// The displayable texts of a game by key, backed by one text database file
// (TextDatabaseFile) held in a TextAsset. A key the database lacks is looked
// up along its chain of fallback databases. The lines are the source of
// truth: every change that adds, removes, moves or re-keys lines rebuilds the
// key map and the editor's views from them and re-serialises the file text
// into the asset. A new text for an existing key, which is what typing makes,
// changes its line and that line's part of the file text alone, so a
// keystroke costs the same in a database of any size. Only Save writes the file.
// It also keeps the code points its texts use, for building font atlases.
//
// Main thread only. Lookups write the lookup string, so they are not re-entrant.
class TextDatabase : public Object {
public:
    using Line = TextDatabaseLine;
    class TextUpdatedEventReceiver;

    // The base database every translation falls back to.
    static constexpr char kDefaultName[] = "Default";

    ~TextDatabase() override;
    void Init() override;
    void Shutdown() override;

    // Lookups: a missing key reads as "", never null ---------------------------

    // The text of the first database of the chain that has the key; "" at once
    // when that one has the key without a text.
    const char* GetText(const char* key);
    // The comment of the first database of the chain that has the key with a comment.
    const char* GetComment(const char* key);
    const char* GetTextWithoutFallback(const char* key);
    const char* GetCommentWithoutFallback(const char* key);
    const char* GetFolder(const char* key);
    // This database only; remap lines count.
    bool Exists(const char* key);
    // The key's line that lookups read and setters change (the last of
    // several); null when missing. Valid until the next change.
    const Line* GetKeyLine(const char* key) { return FindLine(key); }
    // Position in the key list; -1 when absent.
    int GetKeyIndex(const char* key) const;
    // The first line with that key, remap lines included; -1 when none.
    int GetKeyLineIndex(const char* key) const;
    // "" out of range or without a comment.
    const char* GetCommentWithEntryIndex(int index) const;
    bool GetIsFolderWithEntryIndex(int index) const;
    // "error" when the string is missing.
    const char* GetName() const;
    // The asset's path, else the file name; "error" when missing.
    const char* GetAssetName() const;
    bool FallbackChainHasName(const char* name) const;
    // No cycle check: the manager never builds one.
    void SetFallback(const Handle<TextDatabase>& fallback);
    const Handle<TextDatabase>& GetFallback() const { return mFallback; }
    // Also derives the file name (FileNameFor).
    void SetName(const char* name);
    // "Text Database.txt" for "Default", else "Text Database (name).txt" with
    // every byte other than an ASCII letter, digit, space, '-' or '_' replaced
    // by '_', cut at 255 bytes; so two names may share one file.
    static std::string FileNameFor(const char* name);
    // Project-relative; "error" when missing.
    const char* GetFileName() const;

    // Changes ---------------------------------------------------------------

    // Creates the key at the end when missing. Queues a TextKeyChangedEvent in
    // editor mode when an existing text changes. True when the used-character set grew.
    bool SetText(const char* key, const char* text);
    // A missing key gets a new key line, with an empty text, at the end.
    void SetComment(const char* key, const char* comment);
    void SetFolder(const char* key, const char* folder);
    // The key's line keeps no comment at all (not even " ##"); nothing for a missing key.
    void ClearComment(const char* key);
    // Every line with the key; queues a TextKeyChangedEvent when any was there.
    void Remove(const char* key);
    // False, changing nothing, when the keys are equal, the old one is missing
    // or the new one exists.
    bool RenameKey(const char* oldKey, const char* newKey);
    // Rebuilds the lines as copies of lines[lineIndices[i]] with folder folders[i];
    // unlisted lines go. False, changing nothing, for an index out of range.
    bool UpdateDB(const int* lineIndices, const char* const* folders, int count);
    // Whether the indices name every line exactly once: an arrangement UpdateDB
    // applies without dropping a line.
    bool IsFullArrangement(const int* lineIndices, int count) const;
    // A copy of line, with strings of its own, inserted before position, or at
    // the end when the lines are fewer now; written into the asset. Puts back
    // a line that Remove took.
    void RestoreLine(const Line& line, int64_t position);
    // position runs from 0 to the line count; false outside it. The key line is
    // not written into the asset until the next change.
    bool InsertKeyWithLineIndex(const char* key, int position);
    bool InsertFolderWithLineIndex(const char* folder, int position);
    bool InsertCommentOnlyLineWithLineIndex(const char* comment, const char* folder, int position);

    // Used characters -------------------------------------------------------

    // True, noting the frame, when a new code point was added.
    bool AddUniqueCharacters(const char* text);
    // Sorted, this database's with its fallbacks'.
    std::vector<int32_t> GetUniqueCharacters() const;
    // Those code points as one UTF-8 string; the caller frees it with delete[].
    char* GetUniqueCharacterString() const;
    // Over this database's own set; only each code point's low byte counts.
    uint64_t ComputeUniqueCharactersHash() const;
    // The frame at which the set last grew or the database was loaded; -1 for none.
    int32_t GetCharacterChangeFrame() const { return mCharacterChangeFrame; }
    void SetCharacterChangeFrame(int32_t frame) { mCharacterChangeFrame = frame; }

    // Persistence -----------------------------------------------------------

    // Re-reads every line from the asset's text; nothing when it is not loaded.
    void Load(const Handle<TextAsset>& asset);
    // Empties the lines, views and characters and drops the asset; name,
    // fallback and flags stay.
    void Reset();
    // Re-serialises the lines into a new text of the asset (created when
    // missing) and marks the database dirty; nothing unless saved as an asset.
    void UpdateAsset();
    // Writes the file when there are unsaved changes. False when the write
    // failed; the changes then stay unsaved.
    bool Save();
    // Creates (or fetches) the asset, empties it and writes the file.
    bool CreateAsset();
    // Clearing it drops the asset: the database is then never written.
    void SetSaveAsAsset(bool saveAsAsset);
    bool GetSaveAsAsset() const { return mSaveAsAsset; }
    bool IsDirty() const { return mDirty; }
    const Handle<TextAsset>& GetAsset() const { return mAsset; }
    // Reads the line at start (TextDatabaseFile::ReadLine), keeps it unless
    // blank and returns the offset past its LF.
    size_t ParseLine(const char* text, size_t start, size_t length, Handle<StringObject>& folder);
    void RefreshMapAndKeyList();
    // Moves whenever any database's lines, keys or folders may read otherwise,
    // or a database is made, renamed or gone; texts alone do not move it.
    static uint64_t GetListRevision() { return sListRevision.load(std::memory_order_relaxed); }
    // "Built In": never written, holding only "Lorem Ipsum".
    static Handle<TextDatabase> CreateDefaultDatabase(int32_t pool);

    // Views, valid until the next change --------------------------------------

    const std::vector<Line>& GetLines() const { return mLines; }
    // Indices of the remap lines with a key.
    const std::vector<int32_t>& GetRemapIndexList() const { return mRemapIndexList; }
    // Keys of the entry lines, in line order.
    const std::vector<const char*>& GetKeyList() const { return mKeyList; }
    // Per line: its key, or null.
    const std::vector<const char*>& GetEntryList() const { return mEntryList; }
    // Per line: its folder, or null.
    const std::vector<const char*>& GetFolderList() const { return mFolderList; }

private:
    static std::atomic<uint64_t> sListRevision;
    // The lines of one key, by index into mLines.
    struct KeyLines {
        int32_t first = 0;
        int32_t last = 0;  // the one lookups read and setters change
    };
    using KeyMap = std::map<Handle<StringObject>, KeyLines, StringObject::Comparator>;

    // This database's line for the key, through the lookup string; null when missing.
    const Line* FindLine(const char* key);
    // Through the lookup string; null when missing.
    const KeyLines* FindKey(const char* key) const;
    // The asset gets the file text with line index's part written anew; the
    // whole text when the kept one is not that of the lines.
    void UpdateAssetLine(size_t index);
    void PublishFileText();
    Handle<StringObject> NewString(const char* text) const;
    // Sets the field of the key's line, or appends a line with only the key and the field.
    void SetLineField(const char* key, const char* value, Handle<StringObject> Line::*field);
    bool InsertLine(const Line& line, int position);
    // The set grows by the code points of bytes[0, length); true when it did.
    bool AddCodePoints(const char* bytes, size_t length);
    void ListenTo(const Handle<TextAsset>& asset);
    void StopListening();

    Handle<StringObject> mName;
    Handle<StringObject> mFileName;  // project-relative
    KeyMap mKeyMap;                  // rebuilt with the views
    std::string mFileText;           // the last text written, when mFileTextCurrent
    std::vector<TextDatabaseFile::BodySpan> mBodySpans;  // per line, into mFileText
    bool mFileTextCurrent = false;   // mFileText and its spans are those of the lines
    std::vector<Line> mLines;        // file order; every other view is rebuilt from it
    Handle<TextDatabase> mFallback;
    std::set<int32_t> mUsedCharacters;
    Handle<TextAsset> mAsset;
    Handle<StringObject> mLookupString;
    bool mSaveAsAsset = false;
    bool mDirty = false;                 // the asset's text holds changes not yet written
    int32_t mCharacterChangeFrame = -1;
    std::vector<int32_t> mRemapIndexList;
    std::vector<const char*> mKeyList;    // point into the lines' strings
    std::vector<const char*> mEntryList;
    std::vector<const char*> mFolderList;
    Handle<TextUpdatedEventReceiver> mTextUpdatedReceiver;  // editor mode only
};

// Compares at most count bytes, ASCII letters upper-cased, stopping after a
// NUL of first; the second's byte minus the first's at the first difference,
// else 0. Null reads as "".
int strnicmp(const char* first, const char* second, size_t count);

} // namespace KS

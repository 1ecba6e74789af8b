#ifndef KESTRINE_TEXT_DATABASE_COMMANDS_H
#define KESTRINE_TEXT_DATABASE_COMMANDS_H

/*
 * The project's text databases, read and edited key by key: one table of
 * key = text lines with folders and comments per language, "Default" being
 * the base ("Text Database.txt"), any other name a language or override
 * ("Text Database (name).txt", every byte but letters, digits, space, '-' and
 * '_' made '_'; a name whose file is a loaded database's names that one). A
 * name not loaded is loaded before the command acts, or made empty. Plain C;
 * the conventions are CommandConventions.h's.
 *
 * Commands act on the current root's databases. In the editor each change is
 * one undo step (typing into one key merges into one "Change text" step until
 * another key, another step or CloseUndoCheckpoint); while a game runs they
 * change the game's databases and record nothing. A null name or key reads as
 * absent and changes nothing.
 *
 * Arrays and texts returned point into the database's own storage: valid
 * until that database next changes (the list of names: until the next call
 * of GetTextDatabaseList). Only ScanTextMarkup's array is the caller's, to be
 * handed back to ReleaseTextMarkup.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One highlighted span of marked-up text. */
typedef struct MarkupSpanRecord {
    int32_t kind;     /* 0 text run, 1 "ref", 2 "var", 3 "p", 4 "c" or "clear", 5 "wait" */
    int32_t start;    /* byte offset of the span's first byte in the UTF-8 text */
    int32_t end;      /* just past the span */
    float colour[4];  /* RGBA of the colour tag in force; 1, 1, 1, 1 without one */
    float size;       /* size factor in force; 1 without a size tag */
    uint8_t hasColour;
    uint8_t bold;
    uint8_t italic;
} MarkupSpanRecord;

typedef struct MarkupSpanArray {
    MarkupSpanRecord* spans; /* null when there are none */
    int32_t count;
} MarkupSpanArray;

/* Loading. A loaded database is never reloaded. */
void LoadTextDatabaseFromDBName(const char* name);
/* "Text Database.txt" loads "Default"; another name loads the database named
 * between its first "(" and the next ")" (or the end); a name without "("
 * loads nothing. */
void LoadTextDatabaseFromFilename(const char* fileName);
/* Drops every loaded database whose file is gone, but for those with unsaved
 * changes. */
void CheckForRemovedTextDatabases(void);
/* In load order, "Default" first once loaded; null when none is. */
const char** GetTextDatabaseList(void);
int GetTextDatabaseCount(void);
/* Moves whenever a view below could come out otherwise (lines, keys, folders,
 * databases made, renamed or gone); changed texts alone do not move it. */
uint64_t GetTextDatabaseListRevision(void);
/* The database whose texts the game shows. */
void SetCurrentTextDatabase(const char* name);

/* Views. Keys: key lines in file order. Entries: one per line, its key or
 * null for a folder or comment-only line. Folders: one per line, the folder
 * it sits in (a folder line's own name), null for none. Null arrays when
 * empty. Texts read from the database alone: "" when it lacks the key. */
const char** GetTextDatabaseKeyList(const char* name);
int GetTextDatabaseKeyCount(const char* name);
const char** GetTextDatabaseEntryList(const char* name);
const char** GetTextDatabaseFolderList(const char* name);
int GetTextDatabaseEntryCount(const char* name);
const char* GetTextDatabaseValue(const char* name, const char* key);
const char* GetTextDatabaseComment(const char* name, const char* key);
const char* GetTextDatabaseCommentFromEntryIndex(const char* name, int entry);
bool IsTextEntryAFolder(const char* name, int entry);
bool TextDatabaseHasKey(const char* name, const char* key);

/* Changes. A missing key is created at the end ("Change text", "Change
 * comment", "Change folder"). */
void SetTextDatabaseValue(const char* name, const char* key, const char* text);
void SetTextDatabaseComment(const char* name, const char* key, const char* comment);
void SetTextDatabaseFolder(const char* name, const char* key, const char* folder);
/* In every loaded database that has the old key and lacks the new one; only
 * when the named database does ("Change key"). */
void RenameTextDatabaseKey(const char* name, const char* oldKey, const char* newKey);
/* "Remove text"; a key the database lacks changes nothing. */
void RemoveTextDatabaseValue(const char* name, const char* key);
void RemoveKeyFromAllTextDatabases(const char* key);
/* Rearranges the lines of "Default" after a drag ("Move key/folder"): line i
 * becomes the line at newLineIndices[i], in folder newFolders[i]; the
 * restoring pair puts the old order back. Both index arrays must name every
 * line of "Default" exactly once (count = its entry count); anything else,
 * and null arrays, change nothing. */
void UpdateTextDatabase(int* restoringLineIndices, const char** restoringFolders, int* newLineIndices,
                        const char** newFolders, int count);
/* A folder line after the last line; no undo step. */
void TextDatabaseNewFolder(const char* name, const char* folder);

/* 0 not an address, 1 malformed ("text:", "list:L[1]"), 2 well formed
 * ("text:key", "list:L[1][2]"). */
int CheckAddressableStringStatus(const char* text);
MarkupSpanArray ScanTextMarkup(const char* text);
void ReleaseTextMarkup(MarkupSpanArray spans);

#ifdef __cplusplus
}
#endif

#endif

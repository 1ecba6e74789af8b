#ifndef KESTRINE_SNIPPET_COMMANDS_H
#define KESTRINE_SNIPPET_COMMANDS_H

/*
 * Snippets: an object hierarchy saved as a reusable .snip file, where an
 * instance came from, and cutting an instance loose. Plain C; the
 * conventions are CommandConventions.h's.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The project-relative path of the snippet the object is an instance of;
 * null when it is none. */
const char* GetSnippetPath(uint64_t objectID);
/* The object and all below it stop being part of any snippet instance. */
void BreakSnippetConnection(uint64_t objectID);
/* The top of an instance: it has a snippet and its parent, if any, another one. */
bool IsSnippetRoot(uint64_t objectID);
/* Saves the object and its descendants as a snippet, which they become the
 * first instance of. A path ending in ".snip" is the file; a folder, or the
 * path of an existing asset (the snippet goes beside it), gets the object's
 * name as one file-name part; an empty path the project's top folder. False,
 * changing nothing, for a path that leads outside the project folder (links
 * followed) or into the engine's own assets, an object name that makes no
 * file name, or a path that names an asset of another kind; false too when
 * the file could not be written. */
bool SaveObjectToSnippet(uint64_t objectID, const char* path);

#ifdef __cplusplus
}
#endif

#endif

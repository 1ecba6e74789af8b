#ifndef KESTRINE_PROJECT_COMMANDS_H
#define KESTRINE_PROJECT_COMMANDS_H

/*
 * Making and saving the project and its scenes, copying a dropped file into
 * the project, and two repairs of the open scene. Every save goes through
 * the root's storage: a temporary file renamed over the old one, so a failed
 * save leaves the file as it was. Saves report only through their result.
 * Plain C; the conventions are CommandConventions.h's.
 */

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The current root's project back to a new project's settings, its text
 * databases unloaded and "Default" current. */
void NewProject(void);
bool SaveProject(const char* projectFilePath);
/* An empty scene named "New Scene <n>" made current; n counts the run's new scenes from 1. */
void NewScene(void);
/* Writes the current scene to the path. A play copy (forPlay) leaves the
 * scene's own path alone and saves no text database; a normal save then
 * saves every loaded one. False without a current scene. */
bool SaveScene(const char* filePath, bool forPlay);
/* Save-as: a non-empty path becomes the scene's own (relative to the project
 * folder when inside it) once the write succeeds; a failed write keeps the
 * former path. An empty or null one saves at the scene's own path. */
bool SaveSceneToPath(const char* filePath);
/* Copies a regular file into a folder inside the project (links resolved)
 * under the source's last path component, replacing a file of that name.
 * Refuses, with one log line each, a folder outside the project, a file name
 * that is empty, "." or "..", and a source that is no regular file (a pipe or
 * a device would never end); a source that is its own destination stays. */
void CopyFileToProject(const char* sourceFilePath, const char* destinationFolder);
/* Finds moved asset files by name in the project folder and re-links the
 * broken assets, as one undo step "Fix Broken Asset Paths"; false when
 * nothing was re-linked or there is no editor. */
bool FixBrokenAssetPaths(void);
/* Gives every object of the open scene without a render-bounds component
 * one fitting what it shows. No undo step. */
void Hack_FixMissingBoundingVolumes(void);

#ifdef __cplusplus
}
#endif

#endif

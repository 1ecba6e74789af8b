#ifndef KESTRINE_PROJECT_SETTINGS_COMMANDS_H
#define KESTRINE_PROJECT_SETTINGS_COMMANDS_H

/*
 * The project's general settings (the ProjectInfo record of HostInterface.h,
 * read with GetProjectInfo), the MCP server switch and port, the stage size,
 * the grid and rulers, and the editor's recentre. All act on the current
 * root's project; values are stored as given, unchecked. Plain C; the
 * conventions are CommandConventions.h's.
 */

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

struct ProjectInfo;

/* Writes the record into the project (null texts as empty, the start scene
 * made relative to the project folder, `reserved` ignored). In the editor a
 * change is one undo step, named for its first changed field: "Change
 * Title", "Change Company", "Change Copyright" (each merged while typed,
 * until CloseUndoCheckpoint) or "Change Project Settings". A null record
 * changes nothing. */
void SetProjectInfo(const struct ProjectInfo* info);
bool GetMCPEnabled(void);
void SetMCPEnabled(int enabled); /* the low byte counts */
int GetMCPPort(void);
void SetMCPPort(int port);
/* The stage size in stage units, as GetViewportSize reads it back. */
void SetViewportSize(int width, int height);
/* The low byte counts. */
void SetGridVisible(int visible);
void SetRulersVisible(int visible);
/* The editor camera's zoom becomes the value and the view is centred; nothing while a game runs. */
void RecenterTo(float zoom);

#ifdef __cplusplus
}
#endif

#endif

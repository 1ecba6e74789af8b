#ifndef KESTRINE_IMPORT_SETTINGS_COMMANDS_H
#define KESTRINE_IMPORT_SETTINGS_COMMANDS_H

/*
 * The per-file import settings the inspector's file view shows: made on
 * first view, their cells handed out and written back, and applied to the
 * loaded asset. Settings are keyed by the path exactly as given. None records
 * an undo step. Plain C, where the cells are opaque; the conventions are
 * CommandConventions.h's.
 */

#include "api/ComponentFieldCommands.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Each makes the file's settings of its kind when it has none; settings of
 * any kind that exist are left alone. */
void AddImageImportSettings(const char* path);
void AddFlipbookImportSettings(const char* path);
void AddAsepriteImportSettings(const char* path);
/* Makes or keeps the file's audio set settings and points them at the file
 * again, so they mirror what the audio set holds now. */
void AddAudioSetImportSettings(const char* path);
/* Null when the file has no settings. */
const StructDescription* GetImportSettingDescription(const char* path);
/* The settings' own cells, refreshed on every call and owned by the
 * settings: edited in place and passed back. Null when the file has none. */
FieldInstance* GetImportSettingFields(const char* path);
/* Writes the cells into the file's settings (cells that do not match the
 * settings' description are refused and change nothing), then applies the
 * settings to the loaded asset and reloads it where they ask for that. */
void UpdateImportSettingFields(const char* path, FieldInstance* fields);

#ifdef __cplusplus
}
#endif

#endif

#ifndef KESTRINE_EXPORT_COMMANDS_H
#define KESTRINE_EXPORT_COMMANDS_H

/*
 * The project's export targets, exporting one, and the host's hooks that
 * assemble, sign and notarize a standalone game. Plain C; the conventions
 * are CommandConventions.h's. None of these records an undo step.
 *
 * Target types: 0 "Linux" (this build's native game; stored projects keep
 * the index), 1 "Windows", 2 "Web", 3 "Console", 4 "KestrineHub".
 * An id that names no target reads as a new Windows target with no name
 * (type 1, platform "windows", empty texts, zeros, false); setters given
 * such an id change nothing. A null text given to a setter counts as empty.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ExportQualitySettings {
    uint8_t clampImages;       /* any non-zero byte: scale images down at export */
    int32_t maxImageDimension; /* pixels, the largest side when clamping */
} ExportQualitySettings;

/* The host's side. The package path is valid during the call. */
typedef bool (*KSStandaloneBuildCallback)(const char* packagePath, uint64_t targetID); /* true: assembled */
typedef bool (*KSNotarizeCallback)(const char* packagePath, uint64_t targetID); /* true: started */
typedef int (*KSSigningIdentityCountCallback)(void);
typedef const char* (*KSSigningIdentityNameCallback)(int index);

/* The target list of the current root's project, in the order added. */
int GetExportTargetCount(void);
uint64_t GetExportTargetID(int index);                /* 0 outside the list */
const char* GetExportTargetNameByIndex(int index);    /* null outside the list or unnamed */
uint64_t AddExportTarget(void);                       /* a new Windows target; 0 without a project */
void DeleteExportTarget(uint64_t targetID);           /* the others keep their order and ids */

const char* GetExportTargetName(uint64_t targetID); /* null when unnamed */
void SetExportTargetName(uint64_t targetID, const char* name);
int GetExportTargetType(uint64_t targetID);
void SetExportTargetType(uint64_t targetID, int type); /* stored as given; signing settings are kept */
int GetExportTargetTypeCount(void);                    /* 5 */
const char* GetExportTargetTypeName(int type);         /* "" outside 0 to 4 */
/* The type of a name or platform key, any letter case ("linux", "Web"); the
 * native type's former key "macos" reads as 0. -1 for none. */
int FindExportTargetType(const char* nameOrPlatform);
const char* GetExportTargetPlatform(uint64_t targetID);
const char* GetExternalDeploymentAddress(uint64_t targetID);
void SetExternalDeploymentAddress(uint64_t targetID, const char* address);
/* 1 to 63 characters of a-z, 0-9 and '-', the first not '-'; upper case is refused. */
bool IsValidExternalDeploymentAddress(const char* address);
uint32_t GetExportTargetSteamAppID(uint64_t targetID);
void SetExportTargetSteamAppID(uint64_t targetID, uint32_t steamAppID);
/* Nothing is written or read through a null pointer. */
void GetExportTargetQualitySettings(uint64_t targetID, ExportQualitySettings* settings);
void SetExportTargetQualitySettings(uint64_t targetID, const ExportQualitySettings* settings);
const char* GetExportTargetFirstScene(uint64_t targetID); /* null when unset */
void SetExportTargetFirstScene(uint64_t targetID, const char* scenePath);
bool GetExportTargetSignEnabled(uint64_t targetID);
void SetExportTargetSignEnabled(uint64_t targetID, bool enabled);
const char* GetExportTargetSigningIdentity(uint64_t targetID);
void SetExportTargetSigningIdentity(uint64_t targetID, const char* identity);
bool GetExportTargetNotarizeEnabled(uint64_t targetID);
void SetExportTargetNotarizeEnabled(uint64_t targetID, bool enabled);
const char* GetExportTargetNotarizationProfile(uint64_t targetID);
void SetExportTargetNotarizationProfile(uint64_t targetID, const char* profile);

/* What the File menu asks for: 0 nothing (published to KestrineHub), 1 a
 * package file path, 2 a folder for a standalone game; 1 without a project. */
int GetExportDestinationType(uint64_t targetID);
bool ExportTargetHasAddress(uint64_t targetID);       /* type 4 */
bool ExportTargetSupportsSteamAppID(uint64_t targetID); /* types 0 and 1 */
bool ExportTargetSupportsSigning(uint64_t targetID);  /* type 0 while the count hook is installed */
bool CanExportTarget(uint64_t targetID);              /* false only for signing it cannot do */
/* Starts an export of the current root (the editor's; nothing while a game
 * runs). Refused while an export runs. Its end, good or bad, is a notice. */
void BeginExport(const char* destination, uint64_t targetID);
/* Whether the editor's export still walks the scenes: until it has opened the
 * edited scene again from its file. */
bool IsExportWalkingScenes(void);
/* The host's report of a notarization it started; nothing otherwise. */
void NotarizationFinished(bool success, const char* message);
int GetSigningIdentityCount(void);             /* 0 without the count hook */
const char* GetSigningIdentityName(int index); /* "" without the name hook or outside 0 to count - 1 */
void SetStandaloneBuildCallback(KSStandaloneBuildCallback callback);
void SetNotarizeCallback(KSNotarizeCallback callback);
void SetSigningIdentityCallbacks(KSSigningIdentityCountCallback count, KSSigningIdentityNameCallback name);

/* The editor root's export in progress; nothing, false or null without one.
 * The editor's frame advances it, so calling it again in a frame changes nothing. */
void UpdateExternalDeployment(void);
bool ExternalDeploymentHasNotice(void);
const char* GetExternalDeploymentNotice(void); /* "" when none waits; null without an editor root */
void AcknowledgeExternalDeployment(void);
/* Asks KestrineHub whether the address is free; the answer arrives in later frames. */
void CheckExternalDeploymentAddress(const char* address);
const char* GetExternalDeploymentAddressMessage(void);
bool ExternalDeploymentAddressUnavailable(void); /* taken or reserved */

#ifdef __cplusplus
}
#endif

#endif

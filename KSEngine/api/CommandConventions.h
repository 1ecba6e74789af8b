#ifndef KESTRINE_COMMAND_CONVENTIONS_H
#define KESTRINE_COMMAND_CONVENTIONS_H

/*
 * What every editor command shares: the host callbacks the editor calls,
 * usage events, the analytics ids and the mouse-in-stage query. Plain C.
 *
 * Every command runs on the host's main thread and acts on the current root
 * (see HostInterface.h). An object id that does not name a live object of
 * the kind a command expects gets the command's neutral answer: null, false,
 * 0, -1 for indexes and layers, an empty record. Texts a command returns are
 * the engine's: read or copy them at once, never free them.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KSProgressShowCallback)(const char* title);
typedef void (*KSProgressStatusCallback)(const char* text, float fraction); /* fraction -1: no known end */
typedef void (*KSProgressHideCallback)(void);
typedef void (*KSUpdateVariableCallback)(uint64_t variableID);
typedef bool (*KSIsTextInputActiveCallback)(void);
typedef void (*KSRegisterUndoCallback)(const char* name); /* the name is valid during the call */
typedef void (*KSEditorNoticeCallback)(void);

/* Each setter replaces only its own slot; null switches the callback off. */
void SetProgressBarCallbacks(KSProgressShowCallback show, KSProgressStatusCallback status,
                             KSProgressHideCallback hide);
/* A variable was created or its value changed. */
void SetUpdateVariableCallback(KSUpdateVariableCallback callback);
/* Asked before the editor reads editing keys. */
void SetIsTextInputActiveCallback(KSIsTextInputActiveCallback callback);
/* The name of every undo step the editor records. */
void SetRegisterUndoCallback(KSRegisterUndoCallback callback);
/* The scene changed: after an undo or redo, a scene switch, a cleared debug log. */
void SetSceneChangedCallback(KSEditorNoticeCallback callback);
void SetObjectListChangedCallback(KSEditorNoticeCallback callback);
void SetSelectedToolChangedCallback(KSEditorNoticeCallback callback);
/* The running game broke into the debugger. */
void SetPlayerPauseCallback(KSEditorNoticeCallback callback);

bool GetMouseInStage(void);

/* Usage events ("Area_verb"), sent only while the current root has an
 * analytics manager (a running game has none), the project's analytics flag
 * is exactly 1 and a client id has been set. */
void LogEvent(const char* name);
void LogEventInt(const char* name, int value); /* the value travels as "param1" */

/* Write as snprintf does: nothing for a null buffer or a size of 0, at most
 * size - 1 characters and the terminator otherwise; the full length (21 for a
 * client id "%010u.%010u", 10 for a session id "%010u") is returned. */
int GenerateClientID(char* buffer, int size);
int GenerateSID(char* buffer, int size);
/* Empty before one is set. */
const char* GetClientID(void);
/* At most 21 characters are kept; makes a new session id and lets events go. */
void SetClientID(const char* clientID);

#ifdef __cplusplus
}
#endif

#endif

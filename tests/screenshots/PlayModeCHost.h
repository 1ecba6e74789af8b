#ifndef KESTRINE_PLAY_MODE_C_HOST_H
#define KESTRINE_PLAY_MODE_C_HOST_H

#ifdef __cplusplus
extern "C" {
#endif

/* Draws one frame of the current root. */
typedef void (*KSHostFrame)(void);
/* Compares the current root's picture with the golden of this name; 0 when it differs. */
typedef int (*KSHostShot)(const char* name);

/* With a scene open in the editor root: Play, Pause, Step and Stop through
 * the play-mode commands alone, a picture taken at each. Null when all went
 * as a user expects, else what went wrong. */
const char* RunCPlaySession(const char* playCopyPath, KSHostFrame frame, KSHostShot shot);

#ifdef __cplusplus
}
#endif

#endif

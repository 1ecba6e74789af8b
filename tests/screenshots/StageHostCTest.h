#ifndef KESTRINE_STAGE_HOST_C_TEST_H
#define KESTRINE_STAGE_HOST_C_TEST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* With an empty stage of one image object at (x, y) whose corner pixels are
 * its backdrop, through the host's mouse functions and the tool commands
 * alone: draws a text box, drags the object, masks out its backdrop, a frame
 * after each, and checks each step's name. Null when all went as an editor
 * expects, else what went wrong. */
const char* RunCStageSession(uint64_t imageObjectID, float x, float y, const char* internalAssets);

#ifdef __cplusplus
}
#endif

#endif

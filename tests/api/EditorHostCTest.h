#ifndef KESTRINE_EDITOR_HOST_C_TEST_H
#define KESTRINE_EDITOR_HOST_C_TEST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* With a scene open in the current root: renames and moves each object,
 * one frame after each, through the editor commands alone, checks the step
 * names the undo callback told, then undoes back to the dirty identifier it
 * started at and checks the names came back. Null when all went as an
 * editor expects, else what went wrong. */
const char* RunCEditorSession(const uint64_t* objectIDs, int count);

#ifdef __cplusplus
}
#endif

#endif

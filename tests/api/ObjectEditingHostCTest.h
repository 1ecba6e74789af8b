#ifndef KESTRINE_OBJECT_EDITING_HOST_C_TEST_H
#define KESTRINE_OBJECT_EDITING_HOST_C_TEST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* With a scene of at least four objects open: duplicates the first, copies
 * and pastes the second, puts the third under the fourth, sends the first
 * to the back, locks and disables the second, a frame after each, then
 * undoes everything. Null when all went as an editor expects, else what
 * went wrong. */
const char* RunCObjectEditingSession(const uint64_t* objectIDs, int count);

#ifdef __cplusplus
}
#endif

#endif

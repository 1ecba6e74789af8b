#pragma once

/*
 * The analytics client identifier the editor keeps between runs: 21
 * characters "%010u.%010u" and a NUL, process-wide.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* Writes a new identifier into buffer (22 bytes hold it); its length, or -1
 * when size is too small. */
int GenerateClientID(char* buffer, int size);
/* The identifier in use; "" before one is set. */
const char* GetClientID(void);
/* Copies id up to its NUL or length bytes, whichever comes first. */
void SetClientID(const char* id, int length);

#ifdef __cplusplus
}
#endif

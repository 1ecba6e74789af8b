#ifndef KESTRINE_HOST_INTERFACE_C_TEST_H
#define KESTRINE_HOST_INTERFACE_C_TEST_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CHostCounts {
    int logLines;
    int errorLines;
    int contextsCreated;
    int createdBeforeDispose;
    int contextsDestroyed;
} CHostCounts;

/* Loads the missing project (it must fail and be reported), then the real one,
 * checks its settings, runs the frames and disposes the engine. Null when all
 * went as a host expects, else what went wrong. */
const char* RunCHostSession(const char* projectPath, const char* missingPath, int frames, CHostCounts* counts);

#ifdef __cplusplus
}
#endif

#endif

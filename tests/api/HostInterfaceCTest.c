/* A host written in C: only the engine's C header, no C++. */
#include <stddef.h>
#include <string.h>

#include "api/HostInterface.h"
#include "HostInterfaceCTest.h"

/* The host callbacks take no user pointer, so their counts live at file scope. RunCHostSession
   clears them first, which lets it run more than once in a process. */
static int sLogLines;
static int sErrorLines;
static int sContextsCreated;
static int sContextsDestroyed;
static int sLastCreatedPool = -1;

static void CountLog(const char* line)
{
    (void)line;
    ++sLogLines;
}

static void CountError(const char* line)
{
    (void)line;
    ++sErrorLines;
}

static void CountCreated(int pool)
{
    ++sContextsCreated;
    sLastCreatedPool = pool;
}

static void CountDestroyed(int pool)
{
    (void)pool;
    ++sContextsDestroyed;
}

const char* RunCHostSession(const char* projectPath, const char* missingPath, int frames, CHostCounts* counts)
{
    ProjectInfo info;
    int width = 0;
    int height = 0;
    int frame;
    const char* failure = NULL;

    sLogLines = 0;
    sErrorLines = 0;
    sContextsCreated = 0;
    sContextsDestroyed = 0;
    sLastCreatedPool = -1;
    SetLoggerCallbacks(CountLog, CountError);
    SetRenderContextCreatedCallback(CountCreated);
    SetRenderContextDestroyedCallback(CountDestroyed);

    /* The order of this chain matters: the missing project is tried first, so its error report is
       checked before the real load could add errors of its own. A last pool still at -1 would mean
       that no context was created. */
    if (LoadProject(missingPath)) {
        failure = "a missing project file loaded";
    } else if (sErrorLines == 0) {
        failure = "a missing project file was not reported";
    } else if (!LoadProject(projectPath)) {
        failure = "the project did not load";
    } else if (sLastCreatedPool != 0) {
        failure = "the rebuilt editor root created no render context in pool 0";
    }
    if (failure == NULL) {
        /* Filled with a non-zero pattern so that a field GetProjectInfo leaves unwritten fails the
           checks below, such as reserved, which must be 0. */
        memset(&info, 0xAB, sizeof info);
        if (GetProjectInfo(&info) != &info) {
            failure = "GetProjectInfo did not return its record";
        } else if (info.title == NULL || strcmp(info.title, "") != 0 || info.firstScene == NULL) {
            failure = "the project texts are not those of a new project";
        } else if (info.originLocation != 1 || info.resizeBehavior != 3 || info.reserved != 0 ||
                   info.rulerUnits != 100 || info.gridUnits != 50 || info.antiAliasing || !info.analyticsEnabled) {
            failure = "the project settings are not those of a new project";
        }
    }
    if (failure == NULL) {
        GetViewportSize(&width, &height);
        if (width != 1024 || height != 768) {
            failure = "the viewport is not the project's stage";
        }
    }
    if (failure == NULL) {
        SetFixedDelta(1.0f / 60.0f);
        for (frame = 0; frame < frames; ++frame) {
            RunFrame();
        }
        /* Taken before disposal, so the caller can compare the contexts made while the engine ran
           with those destroyed by the end. */
        counts->createdBeforeDispose = sContextsCreated;
        DisposeEngine();
        if (sContextsDestroyed == 0) {
            failure = "disposing the engine destroyed no render context";
        }
    }

    /* Reached on failure too, so the callbacks are removed and these counts filled in whatever
       went wrong. createdBeforeDispose is written only when the session gets as far as disposing,
       so the caller zeroes the record first. */
    counts->logLines = sLogLines;
    counts->errorLines = sErrorLines;
    counts->contextsCreated = sContextsCreated;
    counts->contextsDestroyed = sContextsDestroyed;
    SetLoggerCallbacks(NULL, NULL);
    SetRenderContextCreatedCallback(NULL);
    SetRenderContextDestroyedCallback(NULL);
    return failure;
}

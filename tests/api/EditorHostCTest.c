/* An editor host written in C: only the engine's C headers, no C++. */
#include <stdio.h>
#include <string.h>

#include "api/HostInterface.h"
#include "EditorHostCTest.h"

/* At most 16 objects with two steps each make 32 expected steps, so all of them fit with room for
   surplus ones. */
#define MAX_STEPS 64
#define MAX_OBJECTS 16

/* File-level state, because the callbacks receive no context pointer. */
static char sSteps[MAX_STEPS][32];
static int sStepCount;
static int sSceneChanges;

static void RecordStep(const char* name)
{
    if (sStepCount < MAX_STEPS) {
        snprintf(sSteps[sStepCount], sizeof sSteps[0], "%s", name);
    }
    /* Counts on when the table is full, so surplus steps still show in the total. */
    ++sStepCount;
}

static void CountSceneChange(void)
{
    ++sSceneChanges;
}

/* The first failure is kept and skips the remaining checks, while the callbacks are still cleared
   at the end. */
const char* RunCEditorSession(const uint64_t* objectIDs, int count)
{
    char names[MAX_OBJECTS][64];
    char renamed[64];
    ObjectInfo info;
    const char* failure = NULL;
    int saved;
    int i;

    /* Returns before names is indexed and before a callback is set. */
    if (count > MAX_OBJECTS) {
        return "too many objects";
    }
    sStepCount = 0;
    sSceneChanges = 0;
    SetRegisterUndoCallback(RecordStep);
    SetSceneChangedCallback(CountSceneChange);
    saved = GetDirtyIdentifier();

    for (i = 0; i < count && failure == NULL; ++i) {
        const char* name = GetObjectName(objectIDs[i]);
        /* Copied, because the name must be compared after the object has been renamed and undone. */
        snprintf(names[i], sizeof names[i], "%s", name != NULL ? name : "");
        DescribeObject(&info, objectIDs[i]);
        snprintf(renamed, sizeof renamed, "Renamed %d", i);
        info.name = renamed;
        UpdateObjectInfo(objectIDs[i], info);
        /* Closed between the two edits so that rename and move are told as separate steps. */
        CloseUndoCheckpoint();
        /* Read again, so the move starts from the renamed object. */
        DescribeObject(&info, objectIDs[i]);
        info.x += 10.0f;
        info.y -= 5.0f;
        UpdateObjectInfo(objectIDs[i], info);
        RunFrame();
        if (strcmp(GetObjectName(objectIDs[i]), renamed) != 0) {
            failure = "a rename did not take";
        }
    }
    if (failure == NULL && sStepCount != 2 * count) {
        failure = "not one step told per rename and per move";
    }
    /* Each object gives a rename and then a move, so even entries are names and odd ones
       positions. */
    for (i = 0; failure == NULL && i < sStepCount && i < MAX_STEPS; ++i) {
        if (strcmp(sSteps[i], i % 2 == 0 ? "Change Name" : "Change Position") != 0) {
            failure = "a step was told under the wrong name";
        }
    }
    if (failure == NULL && GetDirtyIdentifier() == saved) {
        failure = "the edits left the scene looking saved";
    }
    if (failure == NULL && strcmp(GetLastUndoOperation(), "Change Position") != 0) {
        failure = "the menu would not offer to undo the last move";
    }
    /* Undoes until nothing is left, which for four objects is eight steps. */
    while (failure == NULL && GetLastUndoOperation() != NULL) {
        Undo();
        RunFrame();
    }
    if (failure == NULL && GetDirtyIdentifier() != saved) {
        failure = "undone back, the dirty identifier is not the saved one";
    }
    /* The counter has run since before the edits, so this also shows that they raised no call. */
    if (failure == NULL && sSceneChanges != 2 * count) {
        failure = "the scene-changed callback did not follow every undo";
    }
    for (i = 0; failure == NULL && i < count; ++i) {
        if (strcmp(GetObjectName(objectIDs[i]), names[i]) != 0) {
            failure = "undone back, a name did not come back";
        }
    }
    /* The last step undone was the first rename, so it is the next to redo. */
    if (failure == NULL && (GetLastRedoOperation() == NULL || strcmp(GetLastRedoOperation(), "Change Name") != 0)) {
        failure = "the menu would not offer to redo the first rename";
    }
    SetRegisterUndoCallback(NULL);
    SetSceneChangedCallback(NULL);
    return failure;
}

/* An editor host written in C editing objects: only the engine's C headers. */
#include <string.h>

#include "api/HostInterface.h"
#include "ObjectEditingHostCTest.h"

static int sSteps;

static void CountStep(const char* name)
{
    (void)name;
    ++sSteps;
}

const char* RunCObjectEditingSession(const uint64_t* objectIDs, int count)
{
    const char* failure = NULL;
    int objects;

    /* The session reads objectIDs[0] to [3], so a shorter list is turned away before the callback
       is set or the scene touched. */
    if (count < 4) {
        return "too few objects";
    }
    sSteps = 0;
    SetRegisterUndoCallback(CountStep);
    objects = GetCurrentSceneObjectCount();

    DuplicateObject(objectIDs[0]);
    RunFrame();
    CopyObject(objectIDs[1]);
    PasteObject();
    RunFrame();
    if (GetCurrentSceneObjectCount() <= objects) {
        failure = "duplicate and paste made no object";
    }
    /* Once failure is set, the short-circuit skips this and the later checks, so the first failure
       is the one reported; the edits below still run. */
    if (failure == NULL && !SetObjectParent(objectIDs[2], objectIDs[3], 0)) {
        failure = "the re-parenting was refused";
    }
    RunFrame();
    SetSelected(objectIDs[0]);
    ChangeSelectedObjectsOrder(SendToBack);
    ChangeSelectedObjectsOrder(BringToFront);
    RunFrame();
    SetObjectLocked(objectIDs[1], 1);
    SetObjectEnabled(objectIDs[1], 0);
    RunFrame();
    /* Comparing 8 characters matches just the prefix "Disable ", whatever text follows it. The
       null test comes first because strncmp needs a real string. */
    if (failure == NULL && (GetLastUndoOperation() == NULL || strncmp(GetLastUndoOperation(), "Disable ", 8) != 0)) {
        failure = "the menu would not offer to undo the disable";
    }
    if (failure == NULL && sSteps < 6) {
        failure = "not a step told per edit";
    }
    /* A null name means nothing is left to undo, which ends the loop. */
    while (failure == NULL && GetLastUndoOperation() != NULL) {
        Undo();
        RunFrame();
    }
    if (failure == NULL && GetCurrentSceneObjectCount() != objects) {
        failure = "undone back, the scene holds other objects";
    }
    ClearSelected();
    SetRegisterUndoCallback(NULL);
    return failure;
}

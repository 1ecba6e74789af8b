/* A stage-editing host written in C: only the engine's C headers, no C++. */
#include <string.h>

#include "api/HostInterface.h"
#include "StageHostCTest.h"

static int LastStepIs(const char* name)
{
    const char* last = GetLastUndoOperation();
    return last != NULL && strcmp(last, name) == 0;
}

const char* RunCStageSession(uint64_t imageObjectID, float x, float y, const char* internalAssets)
{
    float movedX = 0.0f;
    float movedY = 0.0f;

    SetInternalAssetDirectoryPath(internalAssets);

    /* A text box from the top left, 120 right and 50 down. */
    SetTextboxTool();
    MouseDownEvent(20.0f, 220.0f, 0);
    MouseDragEvent(140.0f, 170.0f, 120.0f, -50.0f, 0);
    MouseUpEvent(140.0f, 170.0f, false, 0);
    RunFrame();
    if (!LastStepIs("Create Text Box")) {
        return "the text box made no step";
    }
    if (GetSelectedTool() != 0) {
        return "the text-box tool did not hand back to the selection tool";
    }

    /* The image 40 right and 10 down, in two drag events. */
    MouseDownEvent(x, y, 0);
    MouseDragEvent(x + 20.0f, y - 5.0f, 20.0f, -5.0f, 0);
    MouseDragEvent(x + 40.0f, y - 10.0f, 20.0f, -5.0f, 0);
    MouseUpEvent(x + 40.0f, y - 10.0f, false, 0);
    RunFrame();
    if (!LastStepIs("Drag")) {
        return "the drag made no step";
    }
    GetObjectWorldTransform(imageObjectID, &movedX, &movedY, NULL, NULL, NULL);
    if (movedX != x + 40.0f || movedY != y - 10.0f) {
        return "the image is not where it was dragged";
    }
    if (GetSelectedCount() != 1 || GetSelectedID(0) != imageObjectID) {
        return "the dragged image is not the selection";
    }

    /* A click on its top left corner takes the backdrop colour out. */
    SetMaskTool();
    MouseDownEvent(movedX - 28.0f, movedY + 28.0f, 0);
    MouseUpEvent(movedX - 28.0f, movedY + 28.0f, false, 0);
    RunFrame();
    if (!LastStepIs("Remove Image Color")) {
        return "the mask made no step";
    }
    SetSelectionTool();
    RunFrame();
    return NULL;
}

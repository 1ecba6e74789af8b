/*
 * Forwards the editor's undo and redo commands to the undo manager that KS::Command::UndoStack
 * gives. The stack is fetched anew on each call and tested first, so without one the queries give
 * null or 0 and the commands skip their step.
 */
#include "api/UndoCommands.h"

#include "api/CommandContext.h"
#include "editor/UndoManager.h"

extern "C" {

const char* GetLastUndoOperation(void)
{
    KS::Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    return undo.Valid() ? undo->GetLastCheckpointName() : nullptr;
}

const char* GetLastRedoOperation(void)
{
    KS::Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    return undo.Valid() ? undo->GetNextCheckpointName() : nullptr;
}

void Undo(void)
{
    // The event is raised before the stack is looked for, so it goes out even when there is none.
    KS::Command::Event("Edit_Undo");
    if (KS::Handle<KS::UndoManager> undo = KS::Command::UndoStack(); undo.Valid()) {
        undo->UndoLastCheckpoint();
    }
}

void Redo(void)
{
    KS::Command::Event("Edit_Redo");
    if (KS::Handle<KS::UndoManager> undo = KS::Command::UndoStack(); undo.Valid()) {
        undo->RedoLastCheckpoint();
    }
}

void CloseUndoCheckpoint(void)
{
    if (KS::Handle<KS::UndoManager> undo = KS::Command::UndoStack(); undo.Valid()) {
        undo->CloseOpenCheckpoint();
    }
}

int32_t GetDirtyIdentifier(void)
{
    KS::Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    return undo.Valid() ? undo->GetLastCheckpointDirtyIdentifier() : 0;
}

} // extern "C"

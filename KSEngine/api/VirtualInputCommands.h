#ifndef KESTRINE_VIRTUAL_INPUT_COMMANDS_H
#define KESTRINE_VIRTUAL_INPUT_COMMANDS_H

/*
 * The project's virtual buttons and axes: named game inputs made of
 * controller buttons, keys, mouse buttons (a bit each) or axis sources.
 * Plain C; the conventions are CommandConventions.h's. Indexes follow the
 * order of adding. An id naming none reads as an empty record (null name,
 * controller 0, zero masks, flags off); setters given one change nothing.
 * Controller indexes and masks are stored as given. Null outputs are skipped.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int GetVirtualButtonCount(void);
uint64_t GetVirtualButtonID(int index); /* 0 outside the list */
/* The name is the button's live text, null when it has none. */
void GetVirtualButtonInfo(uint64_t buttonID, const char** name, int* controller, bool* requireAll);
void GetVirtualButtonButtons(uint64_t buttonID, uint64_t* controllerButtons, uint64_t* keys, uint64_t* mouseButtons);
/* "Untitled Button", controller 0, no inputs, any input presses it. */
uint64_t AddVirtualButton(void);
void DeleteVirtualButton(uint64_t buttonID);
/* A null name counts as empty. The button keeps its place. */
void SetVirtualButtonInfo(uint64_t buttonID, const char* name, int controller, bool requireAll);
void SetVirtualButtonButtons(uint64_t buttonID, uint64_t controllerButtons, uint64_t keys, uint64_t mouseButtons);

int GetVirtualAxisCount(void);
uint64_t GetVirtualAxisID(int index); /* 0 outside the list */
void GetVirtualAxisInfo(uint64_t axisID, const char** name, int* controller, bool* invert, uint64_t* axisSources);
/* No name, controller 0, no sources, not inverted. */
uint64_t AddVirtualAxis(void);
void DeleteVirtualAxis(uint64_t axisID);
void SetVirtualAxisInfo(uint64_t axisID, const char* name, int controller, bool invert, uint64_t axisSources);

#ifdef __cplusplus
}
#endif

#endif

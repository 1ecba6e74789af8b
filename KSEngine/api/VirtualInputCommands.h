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

/* The display names of input bits: bit n of a mask stands for entry n.
 * count (skipped when null) gets the number of entries; the tables live
 * as long as the program. */
const char* const* GetKeycodeNames(int* count);
const char* const* GetControllerButtonNames(int* count);
const char* const* GetControllerAxisNames(int* count);
const char* const* GetMouseButtonNames(int* count); /* 0 left, 1 right, 2 middle */

/* Input fed to the current root's input manager as the hardware feeds it
 * (the running game's during play). False, and nothing fed, without an
 * input manager. */
bool InjectKeyEvent(uint64_t keyMask, bool down);
/* A press or release of a mouse button at a stage point: the pointer moves
 * there and the event comes in at the window point the root's camera shows
 * the stage point at, so it lands there however the camera is zoomed or
 * moved. Also false for a point that is not finite or a button that is none. */
bool InjectMouseEvent(float stageX, float stageY, int button, bool down);

#ifdef __cplusplus
}
#endif

#endif

#ifndef KESTRINE_CHANNEL_COMMANDS_H
#define KESTRINE_CHANNEL_COMMANDS_H

/*
 * Channels: named slots a scene puts one object on, so a script can name
 * "the object on Red" and each scene supply its own. Ten colour channels
 * (special reference values 5 to 14) and the project's 128 custom ones
 * (values 1024 to 1151, custom index = value - 1024). Special references pass
 * as ids in their id form, the bitwise complement of the value ("(this
 * object)", value 1, is -2). Plain C; the conventions are CommandConventions.h's.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The unique id of the object on the channel in the current scene; 0 for none. */
uint64_t GetObjectForChannel(int channel);
/* 0 or an invalid id empties the channel. One undo step ("Set Channel
 * Assignment", "Remove Channel Assignment"); a value that is no channel
 * changes nothing and records none. */
void SetObjectToChannel(int channel, uint64_t objectID);

/* The custom channels in use, in the order they were added: *ids is the
 * project's array, valid until a channel is added or deleted, and is left
 * alone when the count is 0. */
void GetCustomChannelIDs(int** ids, int* count);
/* The first free channel after the last one added, named "New Custom
 * Channel"; nothing when all 128 are in use. */
void AddCustomChannel(void);
/* Each of these changes nothing for an index outside 0 to 127 or a channel not in use. */
void DeleteCustomChannel(int index);
void GetCustomChannelColor(int index, float* rgba);
void SetCustomChannelColor(int index, const float* rgba);
/* Empty text for a channel not in use; valid until the channel is renamed or deleted. */
const char* GetCustomChannelName(int index);
/* Renames of one channel merge into one step until CloseUndoCheckpoint. */
void SetCustomChannelName(int index, const char* name);

/* "(this object)", "Red", a custom channel's name...; empty text for other values. */
const char* GetReferenceValueName(int value);
/* The name of the special reference in id form; null for any other id and for an empty name. */
const char* GetSpecialReferenceName(uint64_t objectID);
/* The id form of the special reference named exactly so (the fixed names
 * first, then the custom channels in order); all ones for none. */
uint64_t GetSpecialReferenceHandle(const char* name);

#ifdef __cplusplus
}
#endif

#endif

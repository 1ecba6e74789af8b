#ifndef KESTRINE_FRAME_ANIMATION_COMMANDS_H
#define KESTRINE_FRAME_ANIMATION_COMMANDS_H

/*
 * An object's sprite animation: its frame rectangles (cells of the sprite
 * sheet), the sprite-sheet canvas's authoring rectangles, named sequences of
 * frames with hold times, play modes and frame events, its play-on-start
 * settings and the preview playback. Plain C; the conventions are
 * CommandConventions.h's.
 *
 * Edits are undone in brackets: BeginFrameAnimationUndo, any number of
 * edits, then CommitFrameAnimationUndo records one step when anything changed
 * (or CancelFrameAnimationUndo records none). Only the two settings commands
 * bracket themselves. An id without a sprite animation, or an index outside
 * its list, changes nothing and reads as 0, -1 or a zeroed record. Texts in
 * the records are the component's own, valid until its next edit.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sheet pixels; the shown size is bottom-right minus top-left. */
typedef struct FrameRectInfo {
    float pivotX;
    float pivotY;
    float topLeftX;
    float topLeftY;
    float bottomRightX;
    float bottomRightY;
} FrameRectInfo;

typedef struct FrameAnimationInfo {
    int32_t sequenceCount;
    float currentTime; /* seconds into the current sequence */
    uint8_t playing;
    int32_t playOnStartSequence; /* -1: none */
    uint8_t rewindWhenDisabled;
    int32_t currentSequence; /* -1: none */
} FrameAnimationInfo;

typedef struct AnimationSequenceInfo {
    const char* name;
    float length; /* seconds */
    int32_t mode; /* 0 once, 1 loop, 2 ping pong, 3 clamp */
    int32_t frameCount;
} AnimationSequenceInfo;

typedef struct SequenceFrameEventInfo {
    float time;      /* seconds into the sequence */
    uint64_t target; /* the target's unique id, or a special reference's id form; all ones for none */
    const char* text; /* an action library event's action name */
    int32_t type;    /* 0 trigger, 1 action library */
} SequenceFrameEventInfo;

/* Presence, summary and undo brackets. */
bool ObjectHasFrameAnimation(uint64_t objectID);
/* Zeroed (current and play-on-start -1) without a sprite animation. Returns info. */
FrameAnimationInfo* GetFrameAnimationInfo(FrameAnimationInfo* info, uint64_t objectID);
/* Raised by every change of what the animation stores (its rectangles,
 * sequences, frames and events, through these commands or by undo and redo),
 * not by playback; 0 without one. An open editor reloads when it moves. */
int32_t GetFrameAnimationEditRevision(uint64_t objectID);
/* On the editor root only, for its objects, while no game runs. */
void BeginFrameAnimationUndo(uint64_t objectID, const char* undoName);
void CommitFrameAnimationUndo(void);
void CancelFrameAnimationUndo(void);
/* Each in a bracket of its own ("Set Play On Start", "Set Rewind When
 * Disabled"); inside a caller's bracket they close it under its name. */
void SetPlayOnStartSequenceIndex(uint64_t objectID, int index);
void SetRewindWhenDisabled(uint64_t objectID, bool rewind);

/* Rectangles. */
int GetFrameRectCount(uint64_t objectID);
void GetFrameRect(FrameRectInfo* rect, uint64_t objectID, int index);
/* The new rectangle's index; -1 when nothing was added. */
int AddFrameAnimationRect(uint64_t objectID, const FrameRectInfo* rect);
int GetAuthoringRectCount(uint64_t objectID);
void GetAuthoringRect(FrameRectInfo* rect, uint64_t objectID, int index);
/* Replaces the whole list; a count of 0 empties it, a null array or a negative count changes nothing. */
void SetAuthoringRects(uint64_t objectID, const FrameRectInfo* rects, int count);

/* Sequences. A new sequence plays Once with transition 0. */
int CreateSequence(uint64_t objectID, const char* name);
void RenameSequence(uint64_t objectID, int sequence, const char* name);
void DestroySequence(uint64_t objectID, int sequence);
/* Every sequence and rectangle goes and playback stops; the play-on-start index stays. */
void ClearFrameAnimation(uint64_t objectID);
void GetAnimationSequenceInfo(AnimationSequenceInfo* info, uint64_t objectID, int sequence);
int GetNumFramesInSequence(uint64_t objectID, int sequence);
int GetNumEventsInSequence(uint64_t objectID, int sequence);
void SetSequencePlayMode(uint64_t objectID, int sequence, int mode);
/* Appends the source's frames and events to the destination, which takes the
 * source's mode, transition and length. */
void CopyFrameAnimationSequence(uint64_t objectID, int destination, int source);

/* Frames. A frame whose rectangle index names no rectangle reads as a zeroed rectangle. */
void AddFrameAnimationFrame(uint64_t objectID, int sequence, int rectIndex, float holdTime);
void RemoveSequenceFrame(uint64_t objectID, int sequence, int frame);
void MoveSequenceFrame(uint64_t objectID, int sequence, int from, int to);
void MoveSequenceFrameToSequence(uint64_t objectID, int sequence, int frame, int destination, int position);
void GetSequenceFrameRect(FrameRectInfo* rect, uint64_t objectID, int sequence, int frame);
/* Every frame using the same rectangle changes with it. */
void SetSequenceFrameRect(uint64_t objectID, int sequence, int frame, const FrameRectInfo* rect);
/* x divided by width and y by height; a size that is not positive counts as 1. */
void GetSequenceFrameRectUVs(FrameRectInfo* rect, uint64_t objectID, int sequence, int frame, int width, int height);
float GetSequenceHoldTime(uint64_t objectID, int sequence, int frame);
/* A hold below 0, or not a number, holds no time. */
void SetSequenceHoldTime(uint64_t objectID, int sequence, int frame, float seconds);

/* Frame events. */
void AddSequenceFrameEvent(uint64_t objectID, int sequence, int type, float time);
void GetSequenceFrameEvent(SequenceFrameEventInfo* info, uint64_t objectID, int sequence, int event);
void SetSequenceFrameEvent(uint64_t objectID, int sequence, int event, SequenceFrameEventInfo info);
void SetSequenceFrameEventTime(uint64_t objectID, int sequence, int event, float time);
void RemoveSequenceEvent(uint64_t objectID, int sequence, int event);

/* Preview playback. */
void PlaySequence(uint64_t objectID, int sequence);
/* Makes another sequence current at its start; playing is left alone. */
void SelectSequence(uint64_t objectID, int sequence);
/* A pause: frame and time stay. */
void StopFrameAnimation(uint64_t objectID);
/* Back to frame 0; playing is left alone. */
void ResetFrameAnimation(uint64_t objectID);
/* Shows the frame of the current sequence at that time; a boundary selects the following frame. */
void SetCurrentSequenceTime(uint64_t objectID, float seconds);
void GetCurrentFrameRect(FrameRectInfo* rect, uint64_t objectID);
/* -1 without a current frame. */
int GetCurrentFrameIndexInSequence(uint64_t objectID);

#ifdef __cplusplus
}
#endif

#endif

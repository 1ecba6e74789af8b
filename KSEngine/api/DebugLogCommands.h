#ifndef KESTRINE_DEBUG_LOG_COMMANDS_H
#define KESTRINE_DEBUG_LOG_COMMANDS_H

/*
 * The designer debug log and the frame profiler of the current root (the
 * editor's, or the running game's, which writes the same files), as the
 * debug-log pane pages through them. Plain C; the conventions are
 * CommandConventions.h's. A root without a debug log answers 0, false, the
 * empty text (null for GetDebugLog) and writes nothing.
 *
 * Lines are "[frame (seconds)] Tag: text". An absolute index counts every
 * line of the files; a position counts the lines that pass the filters,
 * which only the two cached pages hold the texts of.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One timing sample; name is the processor's text, not owned. */
typedef struct ProfileSample {
    int32_t frame;
    int64_t start; /* ns */
    int64_t end;   /* ns */
    const char* name;
    uint64_t id;
    uint64_t parent; /* the sample open around this one; 0 at the top level */
} ProfileSample;

/* Closes the files and names them "<base>.log" and "<base>.idx". */
void SetDebugFileName(const char* base);
int GetDebugLogTotalCount(void);
/* Valid until the next absolute read, preload or filter change; "" for a
 * negative index or a line that cannot be read. */
const char* GetDebugLogAbsolute(int index);
int GetDebugTagAbsolute(int index); /* 0 when it cannot be read */
/* Lines first to first + count - 1 of the whole log in one read: their tags
 * into tags and, when texts is not null, their texts into texts, each as
 * GetDebugLogAbsolute reads it and valid until the next run is read. The
 * number of lines read, fewer at the log's end; 0 for a negative first. */
int GetDebugLogRunAbsolute(int first, int count, int* tags, const char** texts);
/* Bit t shows lines tagged t; the view is rebuilt when the mask changes. */
void SetDebugLogFilter(uint64_t tagMask);
/* Only lines holding the text, ignoring case; rebuilt when it changes other
 * than in letter case. Pages are not reloaded: preload again after. */
void SetDebugFilterText(const char* text);
int GetDebugLogCount(void);
/* Page 0 or 1 (others are ignored) is emptied and loaded with the positions
 * first to end - 1 that exist. */
void DebugPreloadRange(int page, int first, int end);
/* Page 1 answers before page 0; "Log index out of bounds" and 0 when no page
 * holds the position. The text is valid until its page is loaded again. */
const char* GetDebugLog(int position);
int GetDebugTag(int position);
bool GetDebugBreakOnError(void);
/* While set, an Error line breaks into the running game. */
void SetDebugBreakOnError(bool breakOnError);
int GetProfileSampleFrameCount(void); /* at most 300 */
/* Frame 0 is the oldest kept. Writes the frame's samples and their number,
 * valid until the profiler reuses the frame 300 frames later; nothing
 * outside 0 to GetProfileSampleFrameCount() - 1. Null outputs are skipped. */
void GetProfileSamples(int frame, ProfileSample** samples, int* count);

#ifdef __cplusplus
}
#endif

#endif

#pragma once

#include <cstdarg>

#include <cstdint>
#include <vector>

#include "core/DebugLogFiles.h"
#include "core/DebugTag.h"
#include "core/FrameProfiler.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/ProfileSample.h"

namespace KS {

class Editor;
class StringObject;

// The designer-facing record of what a running game did, one root's view of
// it, and that root's frame profiler.
//
// Lines go to "<name>.log" with a "<name>.idx" index of 12-byte records, so a
// log of any length is filtered and paged without being held in memory: only
// the record numbers of the visible lines and two pages of text are kept. An
// editor root and its play-mode roots write the same two files.
//
// Main thread only. Nothing here is reported to the designer: an unset path or
// a file that cannot be opened makes writes no-ops and reads answer 0, "" or
// "Log index out of bounds".
class DebugManager : public Object {
public:
    // One cached line.
    struct DebugLog {
        Handle<StringObject> text;  // without the line feed
        DebugTag tag = kDebugTagNone;
    };

    // One cached page: the lines of the visible positions [first, end); it may
    // hold fewer when the visible list ends inside the range.
    struct PreloadedRange {
        std::vector<DebugLog> lines;
        int32_t first = 0;
        int32_t end = 0;
    };

    static constexpr int32_t kPageCount = 2;

    // The single way engine code tells the designer about a problem in the
    // running game: formats into 1024 bytes (the format carries its own "** "
    // prefix, as the messages are written) and logs it under "Error" on the
    // debug manager of the root in pool. Nothing happens when that root keeps no
    // debug log (a standalone player).
    static void ReportDesignerError(int32_t pool, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same under any tag, from a caller's own argument list.
    static void ReportDesignerLine(int32_t pool, DebugTag tag, const char* format, va_list arguments)
        __attribute__((format(printf, 3, 0)));

    // The manager of the root in pool; null when that root keeps no debug log.
    static Handle<DebugManager> FindForPool(int32_t pool);


    void Init() override;
    void Shutdown() override;
    // Takes the source's break-on-error flag, tag mask, line count and file
    // paths; not its filter text, view, pages, samples or editor.
    void Duplicate(const Handle<DebugManager>& source);

    // Closes the files and names the pair "<name>.idx" / "<name>.log"; a null
    // name unsets both. Nothing is written until the first line.
    void SetDebugFileName(const char* name);
    void LogEvent(const char* text, DebugTag tag);
    // Empties both files and the view, then has the editor refresh its panes.
    void ClearLog();

    // Bit t shows lines tagged t; the view is rebuilt only when the mask changes.
    void SetLogFilter(uint64_t mask);
    // Keeps only lines containing text, ignoring case; empty shows all. The view
    // is rebuilt only when the text changes other than in letter case.
    void SetLogFilterText(const char* text);
    // Rebuilds the visible list from the index file.
    void RecomputeLogFilter();
    uint64_t GetLogFilter() const { return mTagMask; }
    const char* GetLogFilterText() const;

    // Loads the visible positions [first, end) into page 0 or 1; any other page is ignored.
    void PreloadRange(int32_t page, int32_t first, int32_t end);
    // From the cached pages, page 1 winning; "Log index out of bounds" when no
    // page holds the position. Valid until that page is reloaded.
    const char* GetLog(int32_t position) const;
    // kDebugTagNone when no page holds the position.
    DebugTag GetTag(int32_t position) const;
    int32_t GetVisibleLogCount() const { return int32_t(mVisible.size()); }

    // Records in the index file; 0 without paths or files.
    int32_t GetTotalLogCount();
    // Record n of the file itself, visible or not.
    DebugTag GetLogTagAbsolute(int32_t n);
    // Valid until the next call that reads or writes a line.
    const char* GetLogTextAbsolute(int32_t n);
    // Records first to first + count - 1 in one read of the index: their tags,
    // and with texts their texts too, each as GetLogTextAbsolute reads it and
    // valid until the next run is read. The number read, fewer at the end.
    int32_t ReadLogRun(int32_t first, int32_t count, int32_t* tags, const char** texts);
    uint64_t GetLineCount() const { return mLineCount; }

    // Pauses the root's actions, then the editor's running game, then tells the host.
    void Break();
    bool GetBreakOnError() const { return mBreakOnError; }
    void SetBreakOnError(bool breakOnError) { mBreakOnError = breakOnError; }

    void SetEditor(const Handle<Editor>& editor);
    Handle<StringObject> GetIndexPath() const { return mIndexPath; }
    Handle<StringObject> GetLogPath() const { return mLogPath; }

    // Both, index first; true when both are open.
    bool OpenLogFiles();
    void CloseLogFiles();

    void StartFrame() { mProfiler.StartFrame(); }
    void EndFrame() { mProfiler.EndFrame(); }
    // name must outlive the ring (a literal or a processor's name).
    void PushSample(const char* name);
    void PopSample() { mProfiler.PopSample(); }
    // Kept frame i, 0 the oldest; false and *out null outside 0 to GetKeptFrameCount() - 1.
    bool GetSamples(int32_t i, std::vector<ProfileSample>** out);
    int32_t GetKeptFrameCount() const { return mProfiler.GetKeptFrameCount(); }
    const FrameProfiler& GetProfiler() const { return mProfiler; }

private:
    bool HasPaths() const;
    // The visible line at position from one page, or null.
    const DebugLog* FindCachedLine(int32_t position) const;
    // Would a line with this tag and text be in the view?
    bool PassesFilter(uint16_t tag, const char* line) const;

    Handle<StringObject> mScratchText;  // the line last read or written
    std::vector<DebugLogFiles::Record> mRunRecords;  // the last run's records
    std::vector<char> mRunText;                      // the last run's texts, each ended by a NUL
    std::vector<uint64_t> mVisible;     // record numbers of the lines passing the filter, in file order
    uint64_t mLineCount = 0;            // records in the index file, as far as this manager knows
    uint64_t mTagMask = 0;              // bit t shows tag t
    Handle<StringObject> mFilterText;
    Handle<StringObject> mIndexPath;    // null while unset
    Handle<StringObject> mLogPath;      // null while unset
    PreloadedRange mPages[kPageCount];
    bool mBreakOnError = false;
    FrameProfiler mProfiler;
    DebugLogFiles mFiles;
    Handle<Editor> mEditor;  // null in a player's manager
};

} // namespace KS

/*
 * Turns log calls into tagged lines in a pair of shared files and serves them back through a
 * filtered view. LogEvent formats and appends a line, then adds its record number to mVisible when
 * the tag mask and filter text let it through. PreloadRange maps positions in mVisible to records
 * and caches their text, which GetLog and GetTag answer from, while the absolute readers go to the
 * files by record number. Init has to run before logging or filtering, because it creates the two
 * strings they dereference. File access goes through OpenLogFiles, so the files open on first use.
 */
#include "core/DebugManager.h"

#include "core/HostCallbacks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/FoldedLogWindow.h"
#include "core/RootServices.h"
#include "core/Log.h"
#include "core/TimeManager.h"
#include "core/StringObject.h"

namespace KS {

namespace {

constexpr const char* kOutOfBounds = "Log index out of bounds";
constexpr size_t kRecordBatch = 1024;  // index records read at a time while rebuilding the view

Handle<TimeManager> RootTimeManager(int32_t pool)
{
    RootServices root(pool);
    return root.Get<TimeManager>();
}

Handle<StringObject> PathWithExtension(const char* name, const char* extension, int32_t pool)
{
    Handle<StringObject> path = StringObject::CreateFromCString(name, pool);
    path->Append(extension);
    return path;
}

} // namespace

Handle<DebugManager> DebugManager::FindForPool(int32_t pool)
{
    RootServices root(pool);
    return root.Get<DebugManager>();
}

void DebugManager::ReportDesignerError(int32_t pool, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ReportDesignerLine(pool, kDebugTagError, format, arguments);
    va_end(arguments);
}

// Uses up the caller's argument list, so the caller may only end it afterwards. The text is cut to
// 1023 bytes here, and LogEvent may cut it again once its prefix is in front.
void DebugManager::ReportDesignerLine(int32_t pool, DebugTag tag, const char* format, va_list arguments)
{
    Handle<DebugManager> debug = FindForPool(pool);
    if (format == nullptr || !debug.Valid()) {
        return;
    }
    char text[DebugLogFiles::kMaxLineLength];
    // A negative result means formatting failed and the buffer can't be relied on; it is emptied
    // so that a line with just the prefix is still logged.
    if (vsnprintf(text, sizeof(text), format, arguments) < 0) {
        text[0] = '\0';
    }
    debug->LogEvent(text, tag);
}

void DebugManager::Init()
{
    mBreakOnError = false;
    // With all 64 bits set, tags 0 to 63 show; a larger tag has no bit and stays hidden under any
    // mask.
    mTagMask = ~uint64_t(0);
    mFilterText = StringObject::CreateFromCString("", GetPool());
    mScratchText = StringObject::CreateFromCString("", GetPool());
    mLineCount = 0;
    mProfiler.Reset();
}

void DebugManager::Shutdown()
{
    CloseLogFiles();
    for (PreloadedRange& page : mPages) {
        page.lines.clear();
    }
    mEditor.Clear();
}

void DebugManager::Duplicate(const Handle<DebugManager>& source)
{
    if (!source.Valid()) {
        KS_LOG("Debug log settings not copied: the source manager is gone");
        return;
    }
    mBreakOnError = source->mBreakOnError;
    mTagMask = source->mTagMask;
    mLineCount = source->mLineCount;
    // Open descriptors belong to the old paths, so they are closed before either path changes. A
    // path the source has not set leaves this manager's own one in place.
    if (source->mIndexPath.Valid() || source->mLogPath.Valid()) {
        CloseLogFiles();
    }
    if (source->mIndexPath.Valid()) {
        // The path is copied into a new string in this manager's pool, so the two roots do not
        // share a string object.
        mIndexPath = StringObject::CreateFromCString(source->mIndexPath->CString(), GetPool());
    }
    if (source->mLogPath.Valid()) {
        mLogPath = StringObject::CreateFromCString(source->mLogPath->CString(), GetPool());
    }
}

void DebugManager::SetDebugFileName(const char* name)
{
    // The old pair is closed before the names change; the next call that needs the files opens the
    // new pair.
    CloseLogFiles();
    if (name == nullptr) {
        mIndexPath.Clear();
        mLogPath.Clear();
        return;
    }
    mIndexPath = PathWithExtension(name, ".idx", GetPool());
    mLogPath = PathWithExtension(name, ".log", GetPool());
}

// Writes one line such as "[120 (2.5)] Error: text" for frame 120 at 2.5 seconds; a tag without a
// name leaves out the "Error: " part. Without a time manager both numbers are 0. A line that can't
// be written is dropped from the view too, but an error can still break the game.
void DebugManager::LogEvent(const char* text, DebugTag tag)
{
    if (text == nullptr) {
        text = "";
    }
    int32_t frame = 0;
    float seconds = 0.0f;
    Handle<TimeManager> time = RootTimeManager(GetPool());
    if (time.Valid()) {
        frame = time->GetFrameNumber();
        seconds = time->RealTimeSecondsSinceStart();
    }

    char line[DebugLogFiles::kMaxLineLength] = {};
    const char* name = GetDebugTagName(tag);
    int formatted = name != nullptr ? snprintf(line, sizeof(line), "[%d (%g)] %s: %s", frame, double(seconds), name, text)
                                    : snprintf(line, sizeof(line), "[%d (%g)] %s", frame, double(seconds), text);
    // A longer line is cut so that it and its line feed fill the buffer.
    size_t length = formatted < 0 ? 0 : size_t(formatted);
    // snprintf returns the length the whole text would have had. For 1500 the length becomes 1023,
    // and Append is given 1024, the longest line the files allow.
    if (length > sizeof(line) - 1) {
        length = sizeof(line) - 1;
    }
    // A record stands for exactly one line of the log, so line feeds inside the text have to go.
    for (size_t i = 0; i < length; ++i) {
        if (line[i] == '\n') {
            line[i] = ' ';
        }
    }
    // This overwrites the terminating NUL. A line of full length then has none left, which is why
    // the string below is set from an explicit range.
    line[length] = '\n';

    if (HasPaths() && OpenLogFiles()) {
        int64_t record = mFiles.Append(line, uint16_t(length + 1), tag);
        if (record >= 0) {
            // Other managers may have appended since this one last wrote.
            mLineCount = uint64_t(record) + 1;
            // RecomputeLogFilter applies the same two tests to stored records; change both
            // together, or a line's visibility would depend on when it was logged. The filter text
            // is matched against the whole line, prefix and tag name included.
            if ((GetDebugTagBit(tag) & mTagMask) != 0) {
                mScratchText->Set(line, 0, length);
                if (mFilterText->Length() == 0 || mScratchText->ContainsIgnoreCase(mFilterText)) {
                    // Only this manager's own lines join the view here. Lines that other managers
                    // append to the same files appear after the next rebuild.
                    mVisible.push_back(uint64_t(record));
                }
            }
        }
    }
    // Whether the view shows the line has no say in stopping the game.
    if (tag == kDebugTagError && mBreakOnError) {
        Break();
    }
}

void DebugManager::ClearLog()
{
    mLineCount = 0;
    // The files are closed before they are emptied by path, and the next access opens them again.
    // The view is cleared before the editor is called, so a refresh that asks for the visible
    // count gets 0.
    CloseLogFiles();
    if (mIndexPath.Valid()) {
        DebugLogFiles::Truncate(mIndexPath->CString());
    }
    if (mLogPath.Valid()) {
        DebugLogFiles::Truncate(mLogPath->CString());
    }
    mVisible.clear();
    HostCallbacks::RefreshEditor refreshEditor = HostCallbacks::Current()->refreshEditor;
    if (mEditor.Valid() && refreshEditor != nullptr) {
        refreshEditor(mEditor);
    }
}

void DebugManager::SetLogFilter(uint64_t mask)
{
    // A rebuild reads the whole index, so an unchanged mask must not trigger one.
    if (mask != mTagMask) {
        mTagMask = mask;
        RecomputeLogFilter();
    }
}

void DebugManager::SetLogFilterText(const char* text)
{
    if (text == nullptr) {
        text = "";
    }
    // A text that differs only in case is not stored either, so GetLogFilterText keeps returning
    // the earlier spelling.
    if (!mFilterText->EqualsIgnoreCase(text)) {
        mFilterText->Set(text);
        RecomputeLogFilter();
    }
}

const char* DebugManager::GetLogFilterText() const
{
    return mFilterText->CString();
}

void DebugManager::RecomputeLogFilter()
{
    // Cleared before the files are tried, so the view is empty rather than stale when they can't
    // be opened.
    mVisible.clear();
    if (!HasPaths() || !OpenLogFiles()) {
        return;
    }
    std::optional<FoldedLogWindow> text;
    if (mFilterText->Length() > 0) {
        text.emplace(std::string_view(mFilterText->CString(), mFilterText->Length()));
    }
    DebugLogFiles::Record records[kRecordBatch];
    uint64_t number = 0;
    for (;;) {
        size_t count = mFiles.ReadRecords(number, records, kRecordBatch);
        for (size_t i = 0; i < count; ++i) {
            // The tag test needs only the index record, so it comes before the text test, which
            // has to look at the line in the log.
            if ((GetDebugTagBit(records[i].tag) & mTagMask) == 0) {
                continue;
            }
            if (text && !text->LineContains(mFiles, records[i])) {
                continue;
            }
            mVisible.push_back(number + i);
        }
        number += count;
        // A short batch marks the end of the index. With exactly 2048 records the reads return
        // 1024, 1024 and 0.
        if (count < kRecordBatch) {
            break;
        }
    }
    // Counts hidden records too, since number advances by whole batches.
    mLineCount = number;
}

// Fills a page by going from position to record number to text. With four visible lines, a request
// for [-5, 10) caches positions 0 to 3. The page's old lines are gone even when the files can't be
// opened.
void DebugManager::PreloadRange(int32_t page, int32_t first, int32_t end)
{
    if (page < 0 || page >= kPageCount || !HasPaths()) {
        return;
    }
    PreloadedRange& range = mPages[page];
    range.lines.clear();
    // Positions start at 0; a page starts on a real one so that line k stays position first + k.
    range.first = first < 0 ? 0 : first;
    range.end = end;
    if (!OpenLogFiles()) {
        return;
    }
    int64_t stop = end < int64_t(mVisible.size()) ? end : int64_t(mVisible.size());
    char text[DebugLogFiles::kMaxLineLength];
    for (int64_t position = range.first; position < stop; ++position) {
        DebugLogFiles::Record record;
        // The files may have been emptied under a stale view; the page then ends here.
        if (!mFiles.ReadRecord(mVisible[size_t(position)], &record)) {
            break;
        }
        // The result is not checked: a line whose text can't be read is cached as empty, because
        // skipping it would shift every later line to the wrong position.
        mFiles.ReadText(record, text);
        range.lines.push_back(DebugLog{StringObject::CreateFromCString(text, GetPool()), DebugTag(record.tag)});
    }
}

const DebugManager::DebugLog* DebugManager::FindCachedLine(int32_t position) const
{
    const DebugLog* found = nullptr;
    for (const PreloadedRange& page : mPages) {
        // Computed in 64 bits so that the subtraction can't overflow. The test uses the number of
        // loaded lines, not the page's end, because a page may be shorter than its range.
        int64_t index = int64_t(position) - page.first;
        if (index >= 0 && index < int64_t(page.lines.size())) {
            found = &page.lines[size_t(index)];
        }
    }
    return found;
}

const char* DebugManager::GetLog(int32_t position) const
{
    const DebugLog* line = FindCachedLine(position);
    return line != nullptr ? line->text->CString() : kOutOfBounds;
}

DebugTag DebugManager::GetTag(int32_t position) const
{
    const DebugLog* line = FindCachedLine(position);
    return line != nullptr ? line->tag : kDebugTagNone;
}

int32_t DebugManager::GetTotalLogCount()
{
    if (!HasPaths() || !OpenLogFiles()) {
        return 0;
    }
    // Asks the file rather than mLineCount, which misses lines other managers have appended since
    // this one last wrote or rebuilt.
    uint64_t count = mFiles.GetRecordCount();
    return count < uint64_t(INT32_MAX) ? int32_t(count) : INT32_MAX;
}

// kDebugTagNone stands both for a record that can't be read and for a line without a tag, so
// callers can't tell the two apart.
DebugTag DebugManager::GetLogTagAbsolute(int32_t n)
{
    DebugLogFiles::Record record;
    if (n < 0 || !HasPaths() || !OpenLogFiles() || !mFiles.ReadRecord(uint64_t(n), &record)) {
        return kDebugTagNone;
    }
    return DebugTag(record.tag);
}

const char* DebugManager::GetLogTextAbsolute(int32_t n)
{
    mScratchText->Set("");
    DebugLogFiles::Record record;
    if (n < 0 || !HasPaths() || !OpenLogFiles() || !mFiles.ReadRecord(uint64_t(n), &record)) {
        return mScratchText->CString();
    }
    char text[DebugLogFiles::kMaxLineLength];
    size_t length = mFiles.ReadText(record, text);
    mScratchText->Set(text, 0, length);
    return mScratchText->CString();
}

int32_t DebugManager::ReadLogRun(int32_t first, int32_t count, int32_t* tags, const char** texts)
{
    if (first < 0 || count <= 0 || tags == nullptr || !HasPaths() || !OpenLogFiles()) {
        return 0;
    }
    mRunRecords.resize(size_t(count));
    const size_t read = mFiles.ReadRecords(uint64_t(first), mRunRecords.data(), size_t(count));
    for (size_t i = 0; i < read; ++i) {
        tags[i] = int32_t(mRunRecords[i].tag);
    }
    if (texts == nullptr) {
        return int32_t(read);
    }
    // Lines are appended in order, so a run's texts lie together: one read of
    // their span, unless a damaged index spreads them wider than the lines could fill.
    constexpr size_t kLine = DebugLogFiles::kMaxLineLength;
    // Finds the smallest byte range covering the texts. Lines at offsets 0, 20 and 50 with lengths
    // 20, 30 and 10 give low 0 and high 59, the last line feed left out. Records with a negative
    // offset or zero length don't widen the range, and the upper limit on the offset keeps the sum
    // from overflowing.
    int64_t low = INT64_MAX, high = 0;
    for (size_t i = 0; i < read; ++i) {
        const DebugLogFiles::Record& record = mRunRecords[i];
        if (record.offset >= 0 && record.length > 0 && record.offset <= INT64_MAX - int64_t(kLine)) {
            low = std::min(low, record.offset);
            high = std::max(high, record.offset + int64_t(std::min<size_t>(record.length - 1u, kLine - 1)));
        }
    }
    std::vector<uint8_t> span;
    // If no record was usable, low is still above high, and each line is read on its own instead.
    const bool together = low <= high && uint64_t(high - low) <= uint64_t(read) * kLine;
    if (together) {
        span.resize(size_t(high - low));
        // The second resize shrinks the span to the bytes really read, so the copies below can't
        // go past them.
        span.resize(mFiles.ReadLog(low, span.data(), span.size()));
    }
    // Each text gets a zeroed slot of 1024 bytes and at most 1023 are copied, which leaves a NUL
    // at its end. The buffer gets its full size before any pointer into it is handed out, as
    // growing it later could move it.
    mRunText.assign(read * kLine, '\0');
    for (size_t i = 0; i < read; ++i) {
        char* text = mRunText.data() + i * kLine;
        const DebugLogFiles::Record& record = mRunRecords[i];
        if (!together) {
            char line[kLine];
            const size_t length = mFiles.ReadText(record, line);
            std::memcpy(text, line, length);
        } else if (record.offset >= low && record.length > 0) {
            // Bytes past what the file held read as the end of the line, as ReadText leaves them.
            const size_t from = size_t(record.offset - low);
            const size_t length = std::min<size_t>(record.length - 1u, kLine - 1);
            if (from < span.size()) {
                std::memcpy(text, span.data() + from, std::min(length, span.size() - from));
            }
        }
        texts[i] = text;
    }
    return int32_t(read);
}

void DebugManager::Break()
{
    // Holding the pointer keeps one set of callbacks alive through all three calls, even if the
    // current set is replaced meanwhile.
    std::shared_ptr<const HostCallbacks> host = HostCallbacks::Current();
    if (host->pauseActions != nullptr) {
        host->pauseActions(GetPool());
    }
    if (host->answerBreak != nullptr) {
        host->answerBreak();
    }
    if (host->pausePlayer != nullptr) {
        host->pausePlayer();
    }
}

void DebugManager::SetEditor(const Handle<Editor>& editor)
{
    mEditor = editor;
}

bool DebugManager::OpenLogFiles()
{
    // The path test comes first because the handles are null while no name is set.
    return HasPaths() && mFiles.Open(mIndexPath->CString(), mLogPath->CString());
}

void DebugManager::CloseLogFiles()
{
    mFiles.Close();
}

void DebugManager::PushSample(const char* name)
{
    Handle<TimeManager> time = RootTimeManager(GetPool());
    mProfiler.PushSample(name, time.Valid() ? time->GetFrameNumber() : 0);
}

bool DebugManager::GetSamples(int32_t i, std::vector<ProfileSample>** out)
{
    *out = mProfiler.GetSamples(i);
    return *out != nullptr;
}

bool DebugManager::HasPaths() const
{
    return mIndexPath.Valid() && mLogPath.Valid();
}

} // namespace KS

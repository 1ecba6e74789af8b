/*
 * Forwards the host's log and profiler calls to the debug manager of the current root. Debug()
 * fetches that manager anew for every call, so nothing is cached here and a change of root takes
 * effect at the next call. Each function tests the handle before using it and otherwise returns
 * its neutral value or does nothing. Log texts and samples are handed out as pointers, not copied
 * here.
 */
#include "api/DebugLogCommands.h"

#include <cstddef>

#include "core/DebugManager.h"
#include "core/RootServices.h"

namespace {

using KS::DebugManager;
using KS::Handle;

// The host reads the profiler's own records.
static_assert(sizeof(ProfileSample) == sizeof(KS::ProfileSample));
// Equal size would not reveal two fields of the same size that had traded places, so the offsets
// are compared as well; GetProfileSamples relies on this when it casts the array.
static_assert(offsetof(ProfileSample, start) == offsetof(KS::ProfileSample, start));
static_assert(offsetof(ProfileSample, end) == offsetof(KS::ProfileSample, end));
static_assert(offsetof(ProfileSample, name) == offsetof(KS::ProfileSample, name));
static_assert(offsetof(ProfileSample, id) == offsetof(KS::ProfileSample, id));
static_assert(offsetof(ProfileSample, parent) == offsetof(KS::ProfileSample, parent));

Handle<DebugManager> Debug()
{
    return KS::RootServices::Current().Get<DebugManager>();
}

} // namespace

extern "C" {

void SetDebugFileName(const char* base)
{
    if (Handle<DebugManager> debug = Debug(); debug.Valid()) {
        debug->SetDebugFileName(base);
    }
}

int GetDebugLogTotalCount(void)
{
    Handle<DebugManager> debug = Debug();
    return debug.Valid() ? debug->GetTotalLogCount() : 0;
}

const char* GetDebugLogAbsolute(int index)
{
    Handle<DebugManager> debug = Debug();
    return debug.Valid() ? debug->GetLogTextAbsolute(index) : "";
}

int GetDebugTagAbsolute(int index)
{
    Handle<DebugManager> debug = Debug();
    return debug.Valid() ? int(debug->GetLogTagAbsolute(index)) : 0;
}

int GetDebugLogRunAbsolute(int first, int count, int* tags, const char** texts)
{
    Handle<DebugManager> debug = Debug();
    return debug.Valid() ? int(debug->ReadLogRun(first, count, tags, texts)) : 0;
}

void SetDebugLogFilter(uint64_t tagMask)
{
    if (Handle<DebugManager> debug = Debug(); debug.Valid()) {
        debug->SetLogFilter(tagMask);
    }
}

void SetDebugFilterText(const char* text)
{
    if (Handle<DebugManager> debug = Debug(); debug.Valid()) {
        debug->SetLogFilterText(text);
    }
}

int GetDebugLogCount(void)
{
    Handle<DebugManager> debug = Debug();
    return debug.Valid() ? debug->GetVisibleLogCount() : 0;
}

void DebugPreloadRange(int page, int first, int end)
{
    if (Handle<DebugManager> debug = Debug(); debug.Valid()) {
        debug->PreloadRange(page, first, end);
    }
}

const char* GetDebugLog(int position)
{
    Handle<DebugManager> debug = Debug();
    // Null here means that there is no debug manager, whereas GetDebugLogAbsolute gives the empty
    // text in that case.
    return debug.Valid() ? debug->GetLog(position) : nullptr;
}

int GetDebugTag(int position)
{
    Handle<DebugManager> debug = Debug();
    return debug.Valid() ? int(debug->GetTag(position)) : 0;
}

bool GetDebugBreakOnError(void)
{
    Handle<DebugManager> debug = Debug();
    return debug.Valid() && debug->GetBreakOnError();
}

void SetDebugBreakOnError(bool breakOnError)
{
    if (Handle<DebugManager> debug = Debug(); debug.Valid()) {
        debug->SetBreakOnError(breakOnError);
    }
}

int GetProfileSampleFrameCount(void)
{
    Handle<DebugManager> debug = Debug();
    return debug.Valid() ? debug->GetKeptFrameCount() : 0;
}

void GetProfileSamples(int frame, ProfileSample** samples, int* count)
{
    Handle<DebugManager> debug = Debug();
    std::vector<KS::ProfileSample>* kept = nullptr;
    // The validity test must come first, since it guards the call. On failure the function returns
    // before kept is read and leaves both outputs as the caller set them.
    if (!debug.Valid() || !debug->GetSamples(frame, &kept)) {
        return;
    }
    if (samples != nullptr) {
        *samples = reinterpret_cast<ProfileSample*>(kept->data());
    }
    // The outputs are independent: a caller may pass null for the samples and ask for the number
    // alone.
    if (count != nullptr) {
        *count = int(kept->size());
    }
}

} // extern "C"

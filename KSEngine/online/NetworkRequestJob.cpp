/*
 * Carries HTTP requests from a queued record to a stored result, while a subclass does the actual
 * transfers. Adding a request fills a record outside the lock, then gives it an id under the lock
 * and starts it if there is room or it is synchronous. Each step collects ended transfers, settles
 * starts that failed, and only then fills a free place from the waiting records. Results stay
 * readable by id until ClearRequest empties the slot. The in-flight count goes up in StartLocked
 * and down in MarkRequestComplete, so each start must reach exactly one completion.
 */
#include "online/NetworkRequestJob.h"

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "core/Log.h"
#include "online/OnlineServiceSettings.h"

namespace KS {

void NetworkRequestJob::Init()
{
    Job::Init();
    SetName("NETWORK REQUESTS");
    mAddedCount = 0;
    mInFlightCount = 0;
    mCompletedCount = 0;
    mMaxInFlight = kMaxInFlight;
}

void NetworkRequestJob::Shutdown()
{
    // Records go after the unlock: their strings may be the last references.
    std::vector<std::unique_ptr<Request>> records;
    {
        ScopedObjectMutex lock(mMutex);
        for (std::unique_ptr<Request>& request : mRequests) {
            if (request != nullptr) {
                CleanUpCompletedRequest(*request);
            }
        }
        records.swap(mRequests);
        // The table keeps its length with empty slots, so old ids read as missing and a later
        // request cannot be given one of them.
        mRequests.resize(records.size());
    }
}

// ---------------------------------------------------------------------------
// Adding and starting

int32_t NetworkRequestJob::AddRequest(const Handle<StringObject>& url,
                                      const std::vector<Handle<StringObject>>& headers,
                                      const Handle<StringObject>& body, Callback callback, void* userData,
                                      bool synchronous, const Handle<StringObject>& cookies)
{
    std::unique_ptr<Request> request = NewRecord(url, headers, callback, userData);
    request->mSynchronous = synchronous;
    request->mBody = body;
    // The handle decides, not the text: a valid handle to an empty string still counts as a body.
    request->mMethod = body.Valid() ? kMethodPost : kMethodGet;
    if (cookies.Valid()) {
        request->mCookies = cookies;
    }
    ScopedObjectMutex lock(mMutex);
    return AddRecordLocked(std::move(request));
}

int32_t NetworkRequestJob::AddRequest(const Handle<StringObject>& url, Callback callback, void* userData)
{
    return AddRequest(url, {}, Handle<StringObject>(), callback, userData, false, Handle<StringObject>());
}

int32_t NetworkRequestJob::AddUploadRequest(const Handle<StringObject>& url,
                                            const std::vector<Handle<StringObject>>& headers,
                                            const Handle<StringObject>& filePath, uint64_t offset,
                                            uint64_t length, Callback callback, void* userData)
{
    std::unique_ptr<Request> request = NewRecord(url, headers, callback, userData);
    request->mMethod = kMethodUpload;
    request->mFilePath = filePath;
    request->mFileOffset = offset;
    request->mFileLength = length;
    ScopedObjectMutex lock(mMutex);
    return AddRecordLocked(std::move(request));
}

std::unique_ptr<NetworkRequestJob::Request> NetworkRequestJob::NewRecord(const Handle<StringObject>& url,
                                                                      const std::vector<Handle<StringObject>>& headers,
                                                                      Callback callback, void* userData)
{
    auto request = std::make_unique<Request>();
    request->mURL = url;
    request->mToLocalService = url.Valid() && OnlineServiceSettings::IsLocalServiceAddress(url->CString());
    request->mCallback = callback;
    request->mUserData = userData;
    request->mHeaders = headers;
    return request;
}

bool NetworkRequestJob::HeadersAreSafe(const std::vector<Handle<StringObject>>& headers)
{
    for (const Handle<StringObject>& header : headers) {
        // The set of characters needs its explicit length of 3, because a plain literal would end
        // at the NUL. The header is likewise searched over its full Length, so a NUL inside it is
        // found.
        if (header.Valid() && std::string_view(header->CString(), header->Length()).find_first_of(
                                  std::string_view("\r\n\0", 3)) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

int32_t NetworkRequestJob::AddRecordLocked(std::unique_ptr<Request> request)
{
    int32_t id = int32_t(mRequests.size());
    request->mID = id;
    // The reference stays good after the move and when the table grows, because the table holds
    // pointers and the record itself does not move.
    Request& added = *request;
    mRequests.push_back(std::move(request));
    mAddedCount += 1;
    // With 10 requests in flight an ordinary one waits, while a synchronous one raises the count
    // to 11. Two must then complete before a waiting request can start.
    if (added.mSynchronous || mInFlightCount < mMaxInFlight) {
        StartLocked(added);
    }
    return id;
}

void NetworkRequestJob::StartLocked(Request& request)
{
    // Marked before the attempt, so a request that fails to start is not picked up again as
    // waiting. It also stays in the in-flight count until CompleteFailedStartsLocked settles it.
    request.mStarted = true;
    mInFlightCount += 1;
    if (!MakeRequest(request)) {
        mFailedStarts.push_back(request.mID);
    }
}

void NetworkRequestJob::StartNextWaitingLocked()
{
    if (mInFlightCount >= mMaxInFlight) {
        return;
    }
    // A synchronous request starts ahead of its turn, so the next one to
    // start is the first of the table not yet started, not a count.
    while (mNextWaiting < mRequests.size() &&
           (mRequests[mNextWaiting] == nullptr || mRequests[mNextWaiting]->mStarted)) {
        ++mNextWaiting;
    }
    if (mNextWaiting < mRequests.size()) {
        StartLocked(*mRequests[mNextWaiting]);
    }
}

void NetworkRequestJob::CompleteFailedStartsLocked()
{
    std::vector<int32_t> failed;
    // The list is emptied before the loop, so completing a request cannot disturb the walk, and a
    // start that fails afterwards waits for the next step.
    failed.swap(mFailedStarts);
    for (int32_t id : failed) {
        SetRequestStatus(id, 0);
        MarkRequestComplete(id);
    }
}

// ---------------------------------------------------------------------------
// Steps

void NetworkRequestJob::ProcessSingleItem()
{
    bool idle = false;
    {
        ScopedObjectMutex lock(mMutex);
        // Completions come first because they lower the in-flight count, which lets a waiting
        // request take the freed place in the same step.
        int32_t completed = PerformTransfers();
        CompleteFailedStartsLocked();
        StartNextWaitingLocked();
        // A start that has just failed keeps the step from pausing, since the next step can
        // complete it at once.
        idle = completed == 0 && mInFlightCount > 0 && mFailedStarts.empty();
    }
    if (idle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool NetworkRequestJob::Done() const
{
    ScopedObjectMutex lock(mMutex);
    // An empty table counts as done. The flag is set under the same lock that guards adding, so a
    // new request is either seen by this test or added after the flag is up.
    bool done = mCompletedCount >= int32_t(mRequests.size()) || IsAborted();
    if (done) {
        mRequeueNeeded = true;
    }
    return done;
}

float NetworkRequestJob::PrecentComplete() const
{
    ScopedObjectMutex lock(mMutex);
    // Avoids dividing zero by zero. Cleared requests keep their slot and stay in the completed
    // count, so 3 completed out of 12 gives 0.25 whether or not they were cleared.
    if (mRequests.empty()) {
        return 1.0f;
    }
    return float(mCompletedCount) / float(mRequests.size());
}

bool NetworkRequestJob::TakeRequeueNeeded()
{
    ScopedObjectMutex lock(mMutex);
    bool needed = mRequeueNeeded;
    mRequeueNeeded = false;
    return needed;
}

void NetworkRequestJob::MarkRequestComplete(int32_t id)
{
    // Callers set the status before this call, so it is in place when the callback runs. The
    // counters change even if the record is missing, which keeps them in step with the starts.
    mInFlightCount -= 1;
    mCompletedCount += 1;
    Request* request = FindLocked(id);
    if (request == nullptr) {
        return;
    }
    request->mComplete = true;
    // Transfer resources go before the callback, but the response stays: the pointer handed over
    // points into the record and lasts until the record is freed.
    CleanUpCompletedRequest(*request);
    if (request->mCallback != nullptr) {
        uint8_t* data = request->mResponse.empty() ? nullptr : request->mResponse.data();
        request->mCallback(id, data, request->mResponse.size(), request->mUserData);
    }
}

// There is nothing to release at this level. An override must bear repeated calls for one record,
// since Shutdown calls it again for completed requests that were not cleared.
void NetworkRequestJob::CleanUpCompletedRequest(Request& request)
{
    (void)request;
}

void NetworkRequestJob::DetachCallbacks()
{
    // Taking the lock waits for a running step to end, and callbacks run inside steps. The
    // transfers themselves go on and their results can still be read by id.
    ScopedObjectMutex lock(mMutex);
    for (std::unique_ptr<Request>& request : mRequests) {
        if (request != nullptr) {
            request->mCallback = nullptr;
            request->mUserData = nullptr;
        }
    }
}

void NetworkRequestJob::SetLimits(const NetworkRequestLimits& limits)
{
    // A transfer takes its limits when it starts, so a change reaches requests that are still
    // waiting but not those already running.
    ScopedObjectMutex lock(mMutex);
    mLimits = limits;
}

NetworkRequestLimits NetworkRequestJob::GetLimits() const
{
    ScopedObjectMutex lock(mMutex);
    return mLimits;
}

// ---------------------------------------------------------------------------
// Per-id accessors

NetworkRequestJob::Request* NetworkRequestJob::FindLocked(int32_t id) const
{
    if (id < 0 || size_t(id) >= mRequests.size()) {
        return nullptr;
    }
    return mRequests[size_t(id)].get();
}

void NetworkRequestJob::SetRequestStatus(int32_t id, int32_t status)
{
    Request* request = FindLocked(id);
    if (request != nullptr) {
        request->mStatusCode = status;
    }
}

int32_t NetworkRequestJob::GetStatusCode(int32_t id) const
{
    ScopedObjectMutex lock(mMutex);
    const Request* request = FindLocked(id);
    return request != nullptr ? request->mStatusCode : 0;
}

bool NetworkRequestJob::IsRequestComplete(int32_t id) const
{
    ScopedObjectMutex lock(mMutex);
    const Request* request = FindLocked(id);
    // A missing id counts as complete, so a caller polling for the end of a cleared request does
    // not wait forever.
    return request == nullptr || request->mComplete;
}

float NetworkRequestJob::GetUploadProgress(int32_t id) const
{
    ScopedObjectMutex lock(mMutex);
    const Request* request = FindLocked(id);
    if (request == nullptr) {
        return 0.0f;
    }
    // A zero length, which is also what a request without an upload has, cannot be divided by;
    // progress then jumps from 0 to 1 at completion. Otherwise 512 of 2048 bytes gives 0.25.
    if (request->mFileLength == 0) {
        return request->mComplete ? 1.0f : 0.0f;
    }
    float progress = float(request->mBytesSent.load()) / float(request->mFileLength);
    return progress < 1.0f ? progress : 1.0f;
}

void NetworkRequestJob::GetResponse(int32_t id, const uint8_t** outData, size_t* outSize) const
{
    if (outData == nullptr || outSize == nullptr) {
        return;
    }
    ScopedObjectMutex lock(mMutex);
    const Request* request = FindLocked(id);
    if (request == nullptr || request->mResponse.empty()) {
        *outData = nullptr;
        *outSize = 0;
        return;
    }
    *outData = request->mResponse.data();
    *outSize = request->mResponse.size();
}

Handle<StringObject> NetworkRequestJob::GetHeaderValue(int32_t id, const std::string& name) const
{
    ScopedObjectMutex lock(mMutex);
    const Request* request = FindLocked(id);
    if (request == nullptr) {
        return Handle<StringObject>();
    }
    const std::vector<std::string>& pairs = request->mResponseHeaders;
    for (size_t index = 0; index + 1 < pairs.size(); index += 2) {
        // The comparison is case-sensitive, and the first matching header wins.
        if (pairs[index] == name) {
            return StringObject::CreateFromStdString(pairs[index + 1], GetPool());
        }
    }
    return Handle<StringObject>();
}

Handle<StringObject> NetworkRequestJob::GetCookies(int32_t id) const
{
    ScopedObjectMutex lock(mMutex);
    const Request* request = FindLocked(id);
    if (request == nullptr) {
        return Handle<StringObject>();
    }
    std::string cookies;
    bool any = false;
    const std::vector<std::string>& pairs = request->mResponseHeaders;
    for (size_t index = 0; index + 1 < pairs.size(); index += 2) {
        const std::string& value = pairs[index + 1];
        size_t semicolon = value.find(';');
        if (pairs[index] != "Set-Cookie" || semicolon == std::string::npos) {
            continue;
        }
        // The pair, its ';' and the separator after it: "name=value; ".
        size_t start = value.find_first_not_of(' ');
        if (start == std::string::npos) {
            continue;
        }
        // The count runs from start, so one leading space makes it reach past the ';'. For " a=1;
        // Path=/" start is 1 and semicolon is 4, so five characters are taken: "a=1; ". A second
        // cookie b=2 makes the result "a=1; b=2; ".
        cookies.append(value, start, semicolon + 1);
        any = true;
    }
    return any ? StringObject::CreateFromStdString(cookies, GetPool()) : Handle<StringObject>();
}

void NetworkRequestJob::ClearRequest(int32_t id)
{
    // Declared before the lock so that it is destroyed after the unlock; freeing the record and
    // its strings then happens outside the lock.
    std::unique_ptr<Request> released;
    ScopedObjectMutex lock(mMutex);
    Request* request = FindLocked(id);
    if (request == nullptr) {
        return;
    }
    // A running transfer still writes into its record, so freeing it here would leave the transfer
    // with a dangling pointer.
    if (!request->mComplete) {
        KS_ERROR("ClearRequest: request %d has not completed; it is kept", id);
        return;
    }
    released = std::move(mRequests[size_t(id)]);
}

// ---------------------------------------------------------------------------
// Percent-encoding

void NetworkRequestJob::HexChar(uint8_t byte, char* outHigh, char* outLow)
{
    static const char kDigits[] = "0123456789abcdef";
    *outHigh = kDigits[byte >> 4];
    *outLow = kDigits[byte & 0x0F];
}

Handle<StringObject> NetworkRequestJob::Encode(const char* text, int32_t pool, const char* unreserved,
                                               const char* space)
{
    std::string encoded;
    for (const char* cursor = text != nullptr ? text : ""; *cursor != '\0'; ++cursor) {
        // Each byte is handled on its own and as unsigned, so a two-byte UTF-8 letter such as C3
        // A9 becomes "%c3%a9". The loop ends at NUL, which strchr would otherwise match as the end
        // of the unreserved list.
        uint8_t byte = uint8_t(*cursor);
        bool alphanumeric = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9');
        if (alphanumeric || std::strchr(unreserved, int(byte)) != nullptr) {
            encoded.push_back(char(byte));
        } else if (byte == ' ') {
            encoded.append(space);
        } else {
            char high = 0;
            char low = 0;
            HexChar(byte, &high, &low);
            encoded.push_back('%');
            encoded.push_back(high);
            encoded.push_back(low);
        }
    }
    return StringObject::CreateFromStdString(encoded, pool);
}

Handle<StringObject> NetworkRequestJob::EncodeURI(const char* text, int32_t pool)
{
    // Separators such as '/', '?' and '&' are kept so that a whole address keeps its structure.
    // '%' is not kept, so text that is already encoded is encoded again: "%20" becomes "%2520".
    return Encode(text, pool, "!#$&'()*+,-./:;=?@_~", "%20");
}

Handle<StringObject> NetworkRequestJob::EncodeURIComponent(const char* text, int32_t pool)
{
    // Separators are encoded here, so a value cannot split a query: "a b&c" becomes "a+b%26c". A
    // literal '+' becomes "%2b" and stays distinct from a space.
    return Encode(text, pool, "!'()*-._~", "+");
}

} // namespace KS

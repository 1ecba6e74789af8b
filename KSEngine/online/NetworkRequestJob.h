#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/Job.h"
#include "core/ObjectMutex.h"
#include "core/StringObject.h"
#include "online/NetworkRequestLimits.h"

struct curl_slist;

namespace KS {

// Every HTTP request of one root, in a table indexed by request id, moved by
// one long-lived job. Ids count from 0 and are never reused: a cleared
// request leaves its slot empty. The transfers themselves belong to the
// subclass; this class keeps the table, the counters and the order in which
// waiting requests start.
//
// mMutex guards everything here. A step holds it while it moves transfers
// and completes requests, so steps from a worker and from a blocking wait
// never overlap; completion callbacks run with it held.
class NetworkRequestJob : public Job {
public:
    using Callback = void (*)(int32_t id, uint8_t* data, size_t size, void* userData);

    static constexpr int32_t kMethodGet = 0;
    static constexpr int32_t kMethodPost = 1;    // a body is given
    static constexpr int32_t kMethodUpload = 2;  // PUT of a file range
    static constexpr int32_t kMaxInFlight = 10;

    struct Request {
        Handle<StringObject> mURL;
        Callback mCallback = nullptr;  // may be null
        std::vector<uint8_t> mResponse;
        bool mSynchronous = false;  // started at once, whatever the in-flight count
        bool mToLocalService = false;  // plain http allowed: the local service the settings name
        bool mComplete = false;
        int32_t mID = -1;
        void* mUserData = nullptr;
        std::vector<Handle<StringObject>> mHeaders;  // flat name, value, name, value, ...
        Handle<StringObject> mBody;                  // null: none
        curl_slist* mHeaderList = nullptr;           // built for the transfer; freed at completion
        std::vector<std::string> mResponseHeaders;   // flat name, value, ...
        Handle<StringObject> mCookies;               // Cookie header value; null: none
        int32_t mMethod = kMethodGet;
        int32_t mStatusCode = 0;  // 0 until the end, and 0 when no whole HTTP reply arrived
        Handle<StringObject> mFilePath;
        uint64_t mFileOffset = 0;
        uint64_t mFileLength = 0;
        std::atomic<uint64_t> mBytesSent{0};  // written by the transfer, read by the main thread
        int mFile = -1;                       // upload: descriptor while the transfer runs
        bool mStarted = false;                // handed to MakeRequest (or failed to start)
        size_t mResponseHeaderBytes = 0;      // counted against mMaxHeaderBytes
        uint64_t mMaxResponseBytes = 0;       // the limits when the transfer started
        uint64_t mMaxHeaderBytes = 0;
    };

    void Init() override;
    // Frees every record still in the table, finished or not.
    void Shutdown() override;

    // One step: moves the running transfers, completes what ended, starts at
    // most one waiting request. When transfers run and none ended, it pauses a
    // millisecond outside the lock, so a worker does not spin a core.
    void ProcessSingleItem() override;
    bool Done() const override;
    float PrecentComplete() const override;

    int32_t AddRequest(const Handle<StringObject>& url, const std::vector<Handle<StringObject>>& headers,
                       const Handle<StringObject>& body, Callback callback, void* userData, bool synchronous,
                       const Handle<StringObject>& cookies);
    // A GET without headers, body or cookies.
    int32_t AddRequest(const Handle<StringObject>& url, Callback callback, void* userData);
    int32_t AddUploadRequest(const Handle<StringObject>& url, const std::vector<Handle<StringObject>>& headers,
                             const Handle<StringObject>& filePath, uint64_t offset, uint64_t length,
                             Callback callback, void* userData);

    // A missing id (outside the table or cleared) answers 0, true, 0, nothing.
    int32_t GetStatusCode(int32_t id) const;
    bool IsRequestComplete(int32_t id) const;
    float GetUploadProgress(int32_t id) const;
    // Null and 0 for an empty body; valid until ClearRequest.
    void GetResponse(int32_t id, const uint8_t** outData, size_t* outSize) const;
    Handle<StringObject> GetHeaderValue(int32_t id, const std::string& name) const;
    Handle<StringObject> GetCookies(int32_t id) const;
    // Frees a completed request; an unfinished one is left to its transfer.
    void ClearRequest(int32_t id);

    // No callback runs after this returns: the owner of the user data is going.
    void DetachCallbacks();
    // True once when the job has reported Done since it was last queued: the
    // owner must queue it again for a new request to be stepped. A request
    // added while a worker is letting the job go is not lost this way.
    bool TakeRequeueNeeded();

    void SetLimits(const NetworkRequestLimits& limits);
    NetworkRequestLimits GetLimits() const;

    static Handle<StringObject> EncodeURI(const char* text, int32_t pool);
    static Handle<StringObject> EncodeURIComponent(const char* text, int32_t pool);
    // The two lower-case hexadecimal digits of a byte.
    static void HexChar(uint8_t byte, char* outHigh, char* outLow);
    // No name or value holds CR, LF or NUL, any of which would end the header
    // line early and let what follows stand as a header of its own.
    static bool HeadersAreSafe(const std::vector<Handle<StringObject>>& headers);

protected:
    // The caller holds mMutex. False when the transfer could not start; the
    // request then completes with status 0 in the next step.
    virtual bool MakeRequest(Request& request) = 0;
    // The caller holds mMutex. Steps the running transfers and completes those
    // that ended; returns how many did.
    virtual int32_t PerformTransfers() = 0;
    // The caller holds mMutex.
    void SetRequestStatus(int32_t id, int32_t status);
    // The caller holds mMutex.
    virtual void MarkRequestComplete(int32_t id);
    // The caller holds mMutex: releases what the transfer held.
    virtual void CleanUpCompletedRequest(Request& request);

    // The caller holds mMutex; null for a missing id.
    Request* FindLocked(int32_t id) const;
    const NetworkRequestLimits& LimitsLocked() const { return mLimits; }

    mutable ObjectMutex mMutex;

private:
    static std::unique_ptr<Request> NewRecord(const Handle<StringObject>& url,
                                              const std::vector<Handle<StringObject>>& headers, Callback callback,
                                              void* userData);
    int32_t AddRecordLocked(std::unique_ptr<Request> request);
    void StartLocked(Request& request);
    void StartNextWaitingLocked();
    void CompleteFailedStartsLocked();
    static Handle<StringObject> Encode(const char* text, int32_t pool, const char* unreserved, const char* space);

    std::vector<std::unique_ptr<Request>> mRequests;  // index = id; null once cleared
    int32_t mAddedCount = 0;      // equals mRequests.size()
    int32_t mInFlightCount = 0;   // started and not yet completed
    int32_t mCompletedCount = 0;
    int32_t mMaxInFlight = kMaxInFlight;
    size_t mNextWaiting = 0;      // no request below this index waits to start
    std::vector<int32_t> mFailedStarts;  // started but without a transfer
    mutable bool mRequeueNeeded = true;  // set by Done when it lets the job go
    NetworkRequestLimits mLimits;
};

} // namespace KS

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/StringObject.h"
#include "online/NetworkRequestLimits.h"

namespace KS {

class Asset;
class NetworkRequestJob;

// The root's one HTTP client. Requests run on a worker through the root's
// request job; each client learns of the end of its request from a 'NETE'
// event on the main thread, reads the status and body, then clears the
// request. Headers are flat name, value, name, value lists. Status 0 means no
// whole HTTP reply arrived (refused, timed out, cut short, too large).
//
// Main thread only.
class NetworkManager : public Object {
public:
    using Headers = std::vector<Handle<StringObject>>;

    void Init() override;
    // Lets the job go, even with unfinished requests; no event follows.
    void Shutdown() override;

    int32_t MakeAsyncRequest(const Handle<StringObject>& url, const Headers& headers, const Handle<StringObject>& body);
    int32_t MakeAsyncRequest(const char* url, const Headers& headers, const Handle<StringObject>& body);
    // Returns once every request of this manager has completed, not only this one.
    int32_t MakeSyncRequest(const Handle<StringObject>& url, const Headers& headers, const Handle<StringObject>& body);
    int32_t MakeSyncRequest(const char* url, const Headers& headers, const Handle<StringObject>& body);
    // GET without a body, POST of the body's text with one.
    int32_t MakeRequest(const Handle<StringObject>& url, const Headers& headers, const Handle<StringObject>& body,
                        bool synchronous);
    int32_t MakeAsyncRequestWithCookies(const Handle<StringObject>& url, const Headers& headers,
                                        const Handle<StringObject>& body, const Handle<StringObject>& cookies);
    int32_t MakeAsyncRequestWithCookies(const char* url, const Headers& headers, const Handle<StringObject>& body,
                                        const Handle<StringObject>& cookies);
    int32_t MakeRequestWithCookies(const Handle<StringObject>& url, const Headers& headers,
                                   const Handle<StringObject>& body, bool synchronous,
                                   const Handle<StringObject>& cookies);
    // PUT of length bytes of the file from offset; always asynchronous. A file
    // that cannot be read, or a range past its end, completes with status 0.
    int32_t UploadFileRange(const char* url, const Headers& headers, const char* filePath, uint64_t offset,
                            uint64_t length);

    int32_t GetRequestStatusCode(int32_t id) const;
    float GetUploadProgress(int32_t id) const;
    bool IsRequestComplete(int32_t id) const;
    const uint8_t* GetRequestData(int32_t id) const;
    size_t GetRequestDataSize(int32_t id) const;
    // The value as received, leading space included; names match case-sensitively.
    Handle<StringObject> GetHeaderValue(int32_t id, const char* name) const;
    Handle<StringObject> GetCookies(int32_t id) const;
    void ClearRequest(int32_t id);

    Handle<StringObject> EncodeURI(const char* text) const;
    Handle<StringObject> EncodeURIComponent(const char* text) const;

    void AssetLoadComplete(const Handle<Asset>& asset);

    // Every request's completion callback; manager is the NetworkManager.
    static void RequestCompleteCallback(int32_t id, uint8_t* data, size_t size, void* manager);
    // Queues the 'NETE' event of the request to the root's event manager; any thread.
    void RequestComplete(int32_t id);

    // Applies to transfers started afterwards.
    void SetLimits(const NetworkRequestLimits& limits);
    NetworkRequestLimits GetLimits() const;

    const Handle<NetworkRequestJob>& GetJob() const { return mJob; }

private:
    // Remembers the root's event manager for completions on workers, and
    // queues the job when no worker holds it.
    void NoteEventManager();
    void QueueJob();

    Handle<NetworkRequestJob> mJob;
    // The root's event manager, by unique id: completions look it up on the
    // worker, so one that has gone drops the event instead of being reached.
    std::atomic<uint64_t> mEventManagerID{kNullObjectID};
};

} // namespace KS

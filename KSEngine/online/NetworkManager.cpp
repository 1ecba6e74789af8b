/*
 * Hands HTTP requests to a single shared job and identifies each by the id the job returns.
 * Asynchronous calls queue the job for a worker, while synchronous ones step it to the end before
 * returning. When a request ends, the job calls back into RequestComplete, which broadcasts an
 * event carrying the id, and the client uses that id to read the result and clear it. Init must
 * run before any request; without a job, new requests return -1 and the accessors give neutral
 * values.
 */
#include "online/NetworkManager.h"

#include "assets/AssetDatabase.h"
#include "core/EventManager.h"
#include "core/JobManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "online/NetworkRequestCompletedEvent.h"
#include "online/NetworkRequestJobCurl.h"

namespace KS {

void NetworkManager::Init()
{
    mJob = Handle<NetworkRequestJob>(ObjectTracker::GetInstance()->CreateObject<NetworkRequestJobCurl>(GetPool()));
}

void NetworkManager::Shutdown()
{
    // The job holds this manager as a raw pointer for its callbacks, and a worker may still be
    // stepping it. Callbacks are detached first so that ending the requests cannot call into a
    // manager that is going away. Clearing the handle gives up only this manager's hold on the
    // job.
    if (mJob.Valid()) {
        mJob->DetachCallbacks();
        mJob->SetAborted(true);
    }
    mJob.Clear();
}

int32_t NetworkManager::MakeAsyncRequest(const Handle<StringObject>& url, const Headers& headers,
                                         const Handle<StringObject>& body)
{
    return MakeRequest(url, headers, body, false);
}

// The text overloads wrap the URL in a string object from this manager's pool and then take the
// same path as the others.
int32_t NetworkManager::MakeAsyncRequest(const char* url, const Headers& headers, const Handle<StringObject>& body)
{
    return MakeRequest(StringObject::CreateFromCString(url, GetPool()), headers, body, false);
}

int32_t NetworkManager::MakeSyncRequest(const Handle<StringObject>& url, const Headers& headers,
                                        const Handle<StringObject>& body)
{
    return MakeRequest(url, headers, body, true);
}

int32_t NetworkManager::MakeSyncRequest(const char* url, const Headers& headers, const Handle<StringObject>& body)
{
    return MakeRequest(StringObject::CreateFromCString(url, GetPool()), headers, body, true);
}

int32_t NetworkManager::MakeRequest(const Handle<StringObject>& url, const Headers& headers,
                                    const Handle<StringObject>& body, bool synchronous)
{
    // An invalid cookie handle stands for a request without cookies.
    return MakeRequestWithCookies(url, headers, body, synchronous, Handle<StringObject>());
}

int32_t NetworkManager::MakeAsyncRequestWithCookies(const Handle<StringObject>& url, const Headers& headers,
                                                    const Handle<StringObject>& body,
                                                    const Handle<StringObject>& cookies)
{
    return MakeRequestWithCookies(url, headers, body, false, cookies);
}

int32_t NetworkManager::MakeAsyncRequestWithCookies(const char* url, const Headers& headers,
                                                    const Handle<StringObject>& body,
                                                    const Handle<StringObject>& cookies)
{
    return MakeRequestWithCookies(StringObject::CreateFromCString(url, GetPool()), headers, body, false, cookies);
}

// All the Make calls end here, so the callback, the queueing and the failure value are the same
// for each of them.
int32_t NetworkManager::MakeRequestWithCookies(const Handle<StringObject>& url, const Headers& headers,
                                               const Handle<StringObject>& body, bool synchronous,
                                               const Handle<StringObject>& cookies)
{
    if (!mJob.ValidOrLog("MakeRequest", "request job")) {
        return -1;
    }
    // Must come before the request is added: a worker already holding the job may complete it at
    // once, and RequestComplete then needs the event manager's id.
    NoteEventManager();
    int32_t id = mJob->AddRequest(url, headers, body, &NetworkManager::RequestCompleteCallback, this, synchronous,
                                  cookies);
    if (!synchronous) {
        QueueJob();
        return id;
    }
    // The job may run on a worker too: steps never overlap, whoever takes them.
    Handle<JobManager> jobs = RootServices(GetPool()).Get<JobManager>();
    // With no job manager the calling thread steps the job itself. Done is asked of the whole job,
    // not of this id, so earlier asynchronous requests are finished here as well.
    if (jobs.Valid()) {
        jobs->ExecuteBlocking(mJob);
    } else {
        while (!mJob->Done()) {
            mJob->ProcessSingleItem();
        }
    }
    // The same callback was registered as for asynchronous calls, so listeners get a completion
    // event for this id too.
    return id;
}

// Follows the order of MakeRequestWithCookies: note the event manager, add the request, then
// queue. Only the path and range are passed on, so a valid id says nothing yet about whether the
// file can be read.
int32_t NetworkManager::UploadFileRange(const char* url, const Headers& headers, const char* filePath,
                                        uint64_t offset, uint64_t length)
{
    if (!mJob.ValidOrLog("UploadFileRange", "request job")) {
        return -1;
    }
    NoteEventManager();
    int32_t id = mJob->AddUploadRequest(StringObject::CreateFromCString(url, GetPool()), headers,
                                        StringObject::CreateFromCString(filePath, GetPool()), offset, length,
                                        &NetworkManager::RequestCompleteCallback, this);
    QueueJob();
    return id;
}

// Runs again for each request, so a replaced event manager is picked up. Only the id is kept,
// which does not keep the event manager alive.
void NetworkManager::NoteEventManager()
{
    Handle<EventManager> events = RootServices(GetPool()).Get<EventManager>();
    mEventManagerID.store(events.Valid() ? events.GetUniqueID() : kNullObjectID);
}

void NetworkManager::QueueJob()
{
    // Asked after the request was added, so whoever steps the job next finds it there. Queueing
    // only when needed keeps the job from being added a second time while it is held.
    if (!mJob->TakeRequeueNeeded()) {
        return;  // a worker holds the job and will step the new request
    }
    Handle<JobManager> jobs = RootServices(GetPool()).Get<JobManager>();
    if (!jobs.Valid()) {
        KS_ERROR("HTTP requests of pool %d: no job manager to run them", GetPool());
        return;
    }
    jobs->AddJob(mJob);
}

// ---------------------------------------------------------------------------
// Per-id accessors

int32_t NetworkManager::GetRequestStatusCode(int32_t id) const
{
    // Without a job the status is 0, which clients already treat as a request that got no reply.
    return mJob.Valid() ? mJob->GetStatusCode(id) : 0;
}

float NetworkManager::GetUploadProgress(int32_t id) const
{
    return mJob.Valid() ? mJob->GetUploadProgress(id) : 0.0f;
}

bool NetworkManager::IsRequestComplete(int32_t id) const
{
    // Without a job a request counts as complete, so a caller that polls does not wait for ever
    // after Shutdown.
    return !mJob.Valid() || mJob->IsRequestComplete(id);
}

// Null without a job. The length comes separately from GetRequestDataSize, so read both before
// clearing the request.
const uint8_t* NetworkManager::GetRequestData(int32_t id) const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (mJob.Valid()) {
        mJob->GetResponse(id, &data, &size);
    }
    return data;
}

size_t NetworkManager::GetRequestDataSize(int32_t id) const
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (mJob.Valid()) {
        mJob->GetResponse(id, &data, &size);
    }
    return size;
}

Handle<StringObject> NetworkManager::GetHeaderValue(int32_t id, const char* name) const
{
    // A null name gives an invalid handle, the same as having no job.
    if (!mJob.Valid() || name == nullptr) {
        return Handle<StringObject>();
    }
    return mJob->GetHeaderValue(id, name);
}

Handle<StringObject> NetworkManager::GetCookies(int32_t id) const
{
    return mJob.Valid() ? mJob->GetCookies(id) : Handle<StringObject>();
}

void NetworkManager::ClearRequest(int32_t id)
{
    if (mJob.Valid()) {
        mJob->ClearRequest(id);
    }
}

// Needs no job, so it also works before Init and after Shutdown; the manager only supplies its
// pool.
Handle<StringObject> NetworkManager::EncodeURI(const char* text) const
{
    return NetworkRequestJob::EncodeURI(text, GetPool());
}

Handle<StringObject> NetworkManager::EncodeURIComponent(const char* text) const
{
    return NetworkRequestJob::EncodeURIComponent(text, GetPool());
}

// Passes the change on to the pool's asset database and does nothing when there is none.
void NetworkManager::AssetLoadComplete(const Handle<Asset>& asset)
{
    Handle<AssetDatabase> database = RootServices(GetPool()).Get<AssetDatabase>();
    if (database.Valid()) {
        database->NotifyAssetChanged(asset);
    }
}

void NetworkManager::SetLimits(const NetworkRequestLimits& limits)
{
    // Limits live in the job. Set before Init they are dropped, not remembered for later.
    if (mJob.Valid()) {
        mJob->SetLimits(limits);
    }
}

NetworkRequestLimits NetworkManager::GetLimits() const
{
    return mJob.Valid() ? mJob->GetLimits() : NetworkRequestLimits();
}

// ---------------------------------------------------------------------------
// Completion, on the thread that steps the job

void NetworkManager::RequestCompleteCallback(int32_t id, uint8_t* data, size_t size, void* manager)
{
    (void)data;
    (void)size;
    // The pointer is the one given when the request was added. The data is ignored because clients
    // fetch it by id when they handle the event.
    if (manager != nullptr) {
        static_cast<NetworkManager*>(manager)->RequestComplete(id);
    }
}

// Runs on whichever thread steps the job, so it uses the stored id and does not look the event
// manager up through the root services.
void NetworkManager::RequestComplete(int32_t id)
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    uint64_t eventsID = mEventManagerID.load();
    if (!tracker->ValidateType<EventManager>(eventsID)) {
        return;  // the root's event manager has gone: the event is dropped
    }
    Object* object = tracker->AcquireObject(eventsID);
    // The event manager may go away between the type check above and this point, so the acquired
    // pointer is tested as well.
    if (object == nullptr) {
        return;
    }
    // The handle takes its own hold first, and only then is the reference from AcquireObject given
    // back. In the other order the object could be destroyed in between.
    Handle<EventManager> events(static_cast<EventManager*>(object));
    object->ReleaseReference();
    Handle<NetworkRequestCompletedEvent> event(tracker->CreateObject<NetworkRequestCompletedEvent>(GetPool()));
    // Set before broadcasting, because receivers match the event to their request by this id.
    event->mRequestID = id;
    events->BroadcastEvent(event);
}

} // namespace KS

#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "online/NetworkReplyReceiver.h"

namespace KS {

// Posts usage events to the analytics service's capture endpoint. Replies
// are not read: an event that was refused or never arrived is simply gone.
class AnalyticsLoader : public NetworkReplyReceiver {
public:
    static constexpr const char* kCapturePath = "/i/v0/e/";

    // Empty endpoint and the JSON content-type header, then subscribes.
    void Init() override;
    void ReceiveEvent(const Handle<Event>& event) override;

    void AddHeader(const char* text);
    // Takes the project key and the capture endpoint from the settings.
    void SetClientParams(const char* clientID, const char* sessionID);
    // The arguments do not change the endpoint.
    void SetupLogEventEndPoint(const char* path, bool secure);
    // Nothing is sent before SetClientParams, without a network manager, or
    // when the build has no project key.
    void LogEvent(const char* name, bool asynchronous);
    void LogEventInt(const char* name, int32_t value, bool asynchronous);
    bool IsLogEventRequestComplete(int32_t id) const;

    const std::vector<int32_t>& GetPendingRequests() const { return mPendingRequests; }
    const std::vector<int32_t>& GetCompletedRequests() const { return mCompletedRequests; }
    const Handle<StringObject>& GetEndpoint() const { return mEndpoint; }

private:
    // The body of one event; properties holds the session id and what follows it.
    void Post(const char* name, const char* extraProperties, bool asynchronous);
    void ReceiveLogEventResponse(int32_t id, int32_t position);

    Handle<StringObject> mApiKey;      // never logged
    Handle<StringObject> mDistinctID;  // the client id
    Handle<StringObject> mSession;
    std::vector<int32_t> mPendingRequests;
    std::vector<int32_t> mCompletedRequests;  // only grows
    Handle<StringObject> mEndpoint;
    std::vector<Handle<StringObject>> mHeaders;  // flat name, value, ...
};

} // namespace KS

/*
 * Builds one JSON body for each usage event and posts it to the capture endpoint. Init has to run
 * first, then SetClientParams, which fills in the key and ids that Post requires. The id of a
 * request waits in the pending list until its reply event moves it to the completed list.
 */
#include "online/AnalyticsLoader.h"

#include <string>

#include "online/JsonText.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"

namespace KS {

void AnalyticsLoader::Init()
{
    mEndpoint = StringObject::CreateFromCString("", GetPool());
    mHeaders.clear();
    AddHeader("Content-Type");
    AddHeader("application/json");
    // Last, so the endpoint and headers are ready before events can arrive.
    NetworkReplyReceiver::Init();
}

void AnalyticsLoader::AddHeader(const char* text)
{
    mHeaders.push_back(StringObject::CreateFromCString(text, GetPool()));
}

void AnalyticsLoader::SetClientParams(const char* clientID, const char* sessionID)
{
    // These three handles are null until now, which is how Post knows that it may not send yet.
    mApiKey = StringObject::CreateFromStdString(OnlineServiceSettings::GetAnalyticsProjectKey(), GetPool());
    mDistinctID = StringObject::CreateFromCString(clientID, GetPool());
    mSession = StringObject::CreateFromCString(sessionID, GetPool());
    SetupLogEventEndPoint(kCapturePath, true);
}

void AnalyticsLoader::SetupLogEventEndPoint(const char* path, bool secure)
{
    (void)path;
    (void)secure;
    std::string endpoint = OnlineServiceSettings::GetAnalyticsBaseAddress() + kCapturePath;
    // Needs the string object made in Init.
    mEndpoint->Set(endpoint);
}

void AnalyticsLoader::LogEvent(const char* name, bool asynchronous)
{
    Post(name, "", asynchronous);
}

void AnalyticsLoader::LogEventInt(const char* name, int32_t value, bool asynchronous)
{
    // Starts with a comma because it follows the session id: a value of 3 gives
    // {"$session_id":"...","param1":3}.
    std::string extra = ",\"param1\":" + std::to_string(value);
    Post(name, extra.c_str(), asynchronous);
}

void AnalyticsLoader::Post(const char* name, const char* extraProperties, bool asynchronous)
{
    if (!mApiKey.Valid() || !mDistinctID.Valid() || !mSession.Valid() || mApiKey->Length() == 0) {
        return;
    }
    Handle<NetworkManager> network = GetNetworkManager();
    if (!network.Valid()) {
        return;
    }
    // Every inserted text is escaped: an event name holding a quote stays one string.
    Handle<StringObject> body = StringObject::CreateFromCString("", GetPool());
    // extraProperties goes in unescaped, so it must be empty or a comma followed by valid JSON
    // members.
    body->Format("{\"api_key\":%s,\"event\":%s,\"distinct_id\":%s,\"properties\":{\"$session_id\":%s%s}}",
                 JsonText::Quoted(mApiKey->CString()).c_str(), JsonText::Quoted(name).c_str(),
                 JsonText::Quoted(mDistinctID->CString()).c_str(), JsonText::Quoted(mSession->CString()).c_str(),
                 extraProperties);
    // The request keeps its own copy: a worker may read it while the endpoint changes.
    Handle<StringObject> url = StringObject::CopyInto(mEndpoint, GetPool());
    int32_t id = asynchronous ? network->MakeAsyncRequest(url, mHeaders, body)
                              : network->MakeSyncRequest(url, mHeaders, body);
    // Both kinds of request share one pending list.
    KeepRequest(mPendingRequests, id);
}

void AnalyticsLoader::ReceiveEvent(const Handle<Event>& event)
{
    int32_t id = RequestIDOf(event);
    int32_t position = id >= 0 ? FindRequest(mPendingRequests, id) : -1;
    if (position >= 0) {
        ReceiveLogEventResponse(id, position);
    }
}

void AnalyticsLoader::ReceiveLogEventResponse(int32_t id, int32_t position)
{
    // The reply's status is not looked at: completed means answered, not accepted.
    SettleRequest(mPendingRequests, position);
    mCompletedRequests.push_back(id);
}

bool AnalyticsLoader::IsLogEventRequestComplete(int32_t id) const
{
    // False for a pending id as well as for an unknown one.
    return FindRequest(mCompletedRequests, id) >= 0;
}

} // namespace KS

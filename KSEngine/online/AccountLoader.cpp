/*
 * Carries the device sign-in over HTTP and turns the replies into calls on the account manager.
 * Both requests go out through Post, and their ids are kept in two separate lists. ReceiveEvent
 * looks an arriving id up in those lists to tell which request was answered. The matching handler
 * makes one report to the manager, if it is still set, and then settles the request.
 */
#include "online/AccountLoader.h"

#include <string>

#include "online/AccountManager.h"
#include "online/JsonReply.h"
#include "online/JsonText.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"

namespace KS {

namespace {

constexpr int32_t kStatusOK = 200;
constexpr int32_t kStatusPending = 428;  // the user has not approved yet

// The refusal code of a poll that is neither pending nor a token.
AccountManager::AccountError RefusalOf(const JsonReply& reply, bool parsed)
{
    // A body that did not parse, has no "error" string or names another error ends as Other.
    std::string error;
    if (parsed && reply.GetString("error", &error)) {
        if (error == "expired") {
            return AccountManager::Expired;
        }
        if (error == "denied") {
            return AccountManager::Denied;
        }
    }
    return AccountManager::Other;
}

} // namespace

void AccountLoader::BuildHeaders(std::vector<Handle<StringObject>>& headers, int32_t pool)
{
    // The list is flat, a name followed by its value, so the order of the pushes matters.
    std::string agent = std::string("Kestrine-Editor/") + kEditorVersion;
    headers.push_back(StringObject::CreateFromCString("Content-Type", pool));
    headers.push_back(StringObject::CreateFromCString("application/json", pool));
    headers.push_back(StringObject::CreateFromCString("User-Agent", pool));
    headers.push_back(StringObject::CreateFromStdString(agent, pool));
}

int32_t AccountLoader::Post(const char* path, const Handle<StringObject>& body)
{
    Handle<NetworkManager> network = GetNetworkManager();
    if (!network.Valid()) {
        return -1;
    }
    std::vector<Handle<StringObject>> headers;
    BuildHeaders(headers, GetPool());
    std::string url = OnlineServiceSettings::GetHubBaseAddress() + path;
    return network->MakeAsyncRequest(url.c_str(), headers, body);
}

int32_t AccountLoader::BeginDeviceAuthorization()
{
    std::string client = std::string("Kestrine Editor ") + kEditorVersion;
    Handle<StringObject> body = StringObject::CreateFromCString("", GetPool());
    // The format has no quotes around %s because Quoted supplies them: {"client_name":"Kestrine
    // Editor 0.2.24"}.
    body->Format("{\"client_name\":%s}", JsonText::Quoted(client.c_str()).c_str());
    return KeepRequest(mAuthorizationRequests, Post("/auth/device", body));
}

int32_t AccountLoader::PollDeviceToken(const Handle<StringObject>& deviceCode)
{
    if (!deviceCode.Valid()) {
        return -1;
    }
    // The code came from the service's reply: escaped, it stays one string.
    Handle<StringObject> body = StringObject::CreateFromCString("", GetPool());
    body->Format("{\"device_code\":%s}", JsonText::Quoted(deviceCode->CString()).c_str());
    return KeepRequest(mPollRequests, Post("/auth/device/token", body));
}

void AccountLoader::ReceiveEvent(const Handle<Event>& event)
{
    int32_t id = RequestIDOf(event);
    if (id < 0) {
        return;
    }
    // An id found in neither list is ignored.
    int32_t position = FindRequest(mAuthorizationRequests, id);
    if (position >= 0) {
        ReceiveAuthorizationResponse(id, position);
        return;
    }
    position = FindRequest(mPollRequests, id);
    if (position >= 0) {
        ReceivePollResponse(id, position);
    }
}

void AccountLoader::ReceiveAuthorizationResponse(int32_t id, int32_t position)
{
    Reply answer = ReadReply(id);
    if (mManager != nullptr) {
        JsonReply reply;
        std::string deviceCode;
        std::string userCode;
        std::string verificationURL;
        int32_t interval = AccountManager::kDefaultPollInterval;
        // Of the status only 0 is looked at here. A 500 reply with a JSON body but no device code
        // therefore ends as InvalidResponse.
        if (answer.status == 0 || answer.size == 0) {
            mManager->LinkFailed(AccountManager::NoResponse);
        } else if (reply.Parse(answer.data, answer.size) && reply.GetString("device_code", &deviceCode) &&
                   reply.GetString("user_code", &userCode) &&
                   reply.GetString("verification_uri_complete", &verificationURL)) {
            // The interval is optional, so its lookup is not part of the condition; LinkStarted
            // replaces a value of 0 or less.
            reply.GetInt32("interval", &interval);
            mManager->LinkStarted(deviceCode.c_str(), userCode.c_str(), verificationURL.c_str(), interval);
        } else {
            mManager->LinkFailed(AccountManager::InvalidResponse);
        }
    }
    // Runs without a manager too, so the id does not stay in the list. The position still holds
    // because the manager's report methods send no request; the next poll goes out from Update.
    SettleRequest(mAuthorizationRequests, position);
}

void AccountLoader::ReceivePollResponse(int32_t id, int32_t position)
{
    Reply answer = ReadReply(id);
    if (mManager != nullptr) {
        JsonReply reply;
        // Parsed before the status is known, since both the token and the refusal code are read
        // from the body.
        bool parsed = reply.Parse(answer.data, answer.size);
        std::string token;
        std::string email;
        // The order of the cases matters: 428 keeps the link alive whatever the body holds, while
        // the cases below end it, unless a token arrives.
        if (answer.status == kStatusPending) {
            mManager->LinkPending();
        } else if (answer.status == 0) {
            mManager->LinkFailed(AccountManager::NoResponse);
        } else if (answer.status == kStatusOK && parsed && reply.GetString("token", &token)) {
            reply.GetString("email", &email);
            mManager->LinkComplete(token.c_str(), email.c_str());
        } else if (answer.status == kStatusOK && answer.size > 0) {
            // A 200 with a body but no token is malformed. An empty 200 falls through to RefusalOf
            // and gives Other, and a 400 with {"error":"denied"} gives Denied.
            mManager->LinkFailed(AccountManager::InvalidResponse);
        } else {
            mManager->LinkFailed(RefusalOf(reply, parsed));
        }
    }
    SettleRequest(mPollRequests, position);
}

} // namespace KS

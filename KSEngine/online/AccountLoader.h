#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "online/NetworkReplyReceiver.h"

namespace KS {

class AccountManager;

// The HTTP side of the account sign-in: asks the hub service for a device
// code, polls for the token, and reports each reply to its manager.
class AccountLoader : public NetworkReplyReceiver {
public:
    static constexpr const char* kEditorVersion = "0.2.24";

    void ReceiveEvent(const Handle<Event>& event) override;

    // Set by the manager that owns the loader; null once it has gone.
    void SetManager(AccountManager* manager) { mManager = manager; }

    // Two header pairs: the JSON content type and the editor's user agent.
    static void BuildHeaders(std::vector<Handle<StringObject>>& headers, int32_t pool);
    // The id of the device-code request; -1 without a network manager.
    int32_t BeginDeviceAuthorization();
    // The id of the poll; -1 without a network manager or device code.
    int32_t PollDeviceToken(const Handle<StringObject>& deviceCode);

    const std::vector<int32_t>& GetAuthorizationRequests() const { return mAuthorizationRequests; }
    const std::vector<int32_t>& GetPollRequests() const { return mPollRequests; }

private:
    int32_t Post(const char* path, const Handle<StringObject>& body);
    void ReceiveAuthorizationResponse(int32_t id, int32_t position);
    void ReceivePollResponse(int32_t id, int32_t position);

    AccountManager* mManager = nullptr;  // owns this loader; cleared in its Shutdown
    std::vector<int32_t> mAuthorizationRequests;
    std::vector<int32_t> mPollRequests;
};

} // namespace KS

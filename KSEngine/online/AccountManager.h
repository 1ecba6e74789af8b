#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/StringObject.h"

namespace KS {

class AccountLoader;

// The editor's link to the user's account on the hub service, made by device
// authorisation: the service hands out a device code and a short user code,
// the user approves the editor on the service's page, and polls for the
// editor end with a token and the account's e-mail. The token lives only in
// memory and is never logged; the preferences decide what is kept between runs.
//
// Main thread only; the sign-in pane calls Update every frame while shown.
class AccountManager : public Object {
public:
    enum AccountError : int32_t {
        None = 0,
        Other = 1,            // refused for another reason, or the refusal was unreadable
        NoResponse = 2,       // no HTTP reply, or an empty reply to the device-code request
        InvalidResponse = 3,  // a reply that is not the expected JSON object
        Denied = 4,           // the user refused in the browser
        Expired = 5,          // the device code expired before approval
    };

    // A copy shares the string objects.
    struct AccountInfo {
        bool mLoggedIn = false;
        Handle<StringObject> mEmail;
        Handle<StringObject> mToken;
    };

    void Init() override;
    // Lets the loader go; replies that arrive later change nothing.
    void Shutdown() override;

    // Ignored while a link is under way.
    void BeginLink();
    // Replies already on their way still apply when they arrive.
    void CancelLink();
    // Sends a poll when one is due.
    void Update();
    void Logout();

    bool AwaitingLogin() const { return mAwaitingLogin; }
    bool LoggedIn() const { return mLoggedIn; }
    bool LastLoginFailed() const { return mLoginFailed; }
    bool Disconnected() const { return mLoginFailed && mError == NoResponse; }
    AccountError GetError() const { return mError; }

    AccountInfo GetAccountInfo() const;
    // Holds the given string objects; a null one becomes an empty string. A
    // token that IsUsableToken refuses is not kept: the account is signed out.
    void SetAccountInfo(const AccountInfo& info);

    // A token goes into a request header: no control byte (below 0x20, or
    // 0x7F) may be in it, or it could end the header and add others.
    static bool IsUsableToken(const char* token);

    // The loader's reports.
    void LinkStarted(const char* deviceCode, const char* userCode, const char* verificationURL, int32_t interval);
    void LinkPending();
    void LinkFailed(AccountError error);
    void LinkComplete(const char* token, const char* email);

    const Handle<StringObject>& GetEmail() const { return mEmail; }
    const Handle<StringObject>& GetToken() const { return mToken; }
    const Handle<StringObject>& GetDeviceCode() const { return mDeviceCode; }
    const Handle<StringObject>& GetUserCode() const { return mUserCode; }
    const Handle<StringObject>& GetVerificationURL() const { return mVerificationURL; }
    int32_t GetPollInterval() const { return mPollInterval; }
    uint64_t GetNextPollTime() const { return mNextPollTime; }
    bool PollInFlight() const { return mPollInFlight; }
    const Handle<AccountLoader>& GetLoader() const { return mLoader; }

    static constexpr int32_t kDefaultPollInterval = 5;

private:
    void ClearPendingLink();
    // Signed in, or failed with the error.
    void EndLink(bool loggedIn, AccountError error);
    void SchedulePoll();

    Handle<AccountLoader> mLoader;
    bool mLoggedIn = false;
    Handle<StringObject> mEmail;
    Handle<StringObject> mToken;  // never logged or shown
    Handle<StringObject> mDeviceCode;
    Handle<StringObject> mUserCode;
    Handle<StringObject> mVerificationURL;
    bool mAwaitingLogin = false;
    bool mLoginFailed = false;
    int32_t mPollInterval = kDefaultPollInterval;  // seconds, above 0
    uint64_t mNextPollTime = 0;                    // monotonic ns before which no poll goes out
    bool mPollInFlight = false;
    AccountError mError = None;
};

} // namespace KS

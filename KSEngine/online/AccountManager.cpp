/*
 * Holds the account and drives the sign-in as a small state machine. BeginLink asks the loader for
 * a device code, LinkStarted stores it, and Update then polls each time the interval has passed.
 * LinkPending schedules another round, while LinkFailed and LinkComplete finish through EndLink.
 * mAwaitingLogin marks a link under way and mPollInFlight holds back a second poll. Init has to
 * come first, because the other methods use the strings without a null check.
 */
#include "online/AccountManager.h"

#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "online/AccountLoader.h"

namespace KS {

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;

} // namespace

void AccountManager::Init()
{
    mLoader = Handle<AccountLoader>(ObjectTracker::GetInstance()->CreateObject<AccountLoader>(GetPool()));
    mLoader->SetManager(this);
    mEmail = StringObject::CreateFromCString("", GetPool());
    mToken = StringObject::CreateFromCString("", GetPool());
    mDeviceCode = StringObject::CreateFromCString("", GetPool());
    mUserCode = StringObject::CreateFromCString("", GetPool());
    mVerificationURL = StringObject::CreateFromCString("", GetPool());
    mPollInterval = kDefaultPollInterval;
    // Comes last because it sets the text of the strings created above.
    Logout();
}

void AccountManager::Shutdown()
{
    // The event manager holds the loader too; without this it would report
    // to a manager that has gone.
    if (mLoader.Valid()) {
        mLoader->SetManager(nullptr);
        mLoader->Shutdown();
    }
    mLoader.Clear();
}

void AccountManager::BeginLink()
{
    if (mAwaitingLogin) {
        return;
    }
    mAwaitingLogin = true;
    mLoginFailed = false;
    mPollInFlight = false;
    mNextPollTime = 0;
    mError = None;
    // With the device code empty, Update sends nothing until LinkStarted has stored a new one.
    ClearPendingLink();
    if (mLoader.Valid()) {
        mLoader->BeginDeviceAuthorization();
    }
}

void AccountManager::CancelLink()
{
    // mLoggedIn, the e-mail and the token are left alone, so an account linked earlier stays
    // linked.
    mAwaitingLogin = false;
    mPollInFlight = false;
    ClearPendingLink();
}

void AccountManager::Update()
{
    if (!mAwaitingLogin || mPollInFlight || mDeviceCode->Length() == 0 ||
        TimeManager::Nanoseconds() < mNextPollTime) {
        return;
    }
    // Set before sending, so the next frame's Update does not send a second poll; the reply's
    // report clears it.
    mPollInFlight = true;
    if (mLoader.Valid()) {
        mLoader->PollDeviceToken(mDeviceCode);
    }
}

void AccountManager::Logout()
{
    // Changes the text in place, so an AccountInfo taken earlier, which shares these objects, goes
    // empty too.
    mEmail->Set("");
    mToken->Set("");
    ClearPendingLink();
    mLoggedIn = false;
    mAwaitingLogin = false;
    mLoginFailed = false;
    mPollInFlight = false;
    mNextPollTime = 0;
    mError = None;
}

AccountManager::AccountInfo AccountManager::GetAccountInfo() const
{
    AccountInfo info;
    info.mLoggedIn = mLoggedIn;
    info.mEmail = mEmail;
    info.mToken = mToken;
    return info;
}

bool AccountManager::IsUsableToken(const char* token)
{
    if (token == nullptr) {
        return false;
    }
    for (const char* c = token; *c != '\0'; ++c) {
        // Without the cast, a byte such as 0xC3 would be negative where char is signed and count
        // as below 0x20. An empty token passes.
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) {
            return false;
        }
    }
    return true;
}

void AccountManager::SetAccountInfo(const AccountInfo& info)
{
    // The operations change these strings' text in place, so none may be null.
    mEmail = info.mEmail.Valid() ? info.mEmail : StringObject::CreateFromCString("", GetPool());
    mToken = info.mToken.Valid() ? info.mToken : StringObject::CreateFromCString("", GetPool());
    mLoggedIn = info.mLoggedIn;
    if (!IsUsableToken(mToken->CString())) {
        KS_ERROR("The stored account token holds a control character; the account is signed out");
        // A new object instead of Set(""), which would also wipe the caller's string.
        mToken = StringObject::CreateFromCString("", GetPool());
        mLoggedIn = false;
    }
}

void AccountManager::LinkStarted(const char* deviceCode, const char* userCode, const char* verificationURL,
                                 int32_t interval)
{
    mDeviceCode->Set(deviceCode);
    mUserCode->Set(userCode);
    mVerificationURL->Set(verificationURL);
    // An interval of 0 or -3 becomes 5, so polls never follow each other without a pause.
    mPollInterval = interval > 0 ? interval : kDefaultPollInterval;
    mPollInFlight = false;
    SchedulePoll();
}

void AccountManager::LinkPending()
{
    mPollInFlight = false;
    SchedulePoll();
}

void AccountManager::LinkFailed(AccountError error)
{
    // The e-mail and token text stay, with the account no longer linked.
    EndLink(false, error);
}

void AccountManager::LinkComplete(const char* token, const char* email)
{
    // Checked before anything is stored, so a refused token leaves the old text in place.
    if (!IsUsableToken(token)) {
        KS_ERROR("Sign-in refused: the service's token holds a control character");
        EndLink(false, InvalidResponse);
        return;
    }
    mToken->Set(token);
    mEmail->Set(email);
    EndLink(true, None);
}

void AccountManager::EndLink(bool loggedIn, AccountError error)
{
    mLoggedIn = loggedIn;
    mAwaitingLogin = false;
    mPollInFlight = false;
    mLoginFailed = !loggedIn;
    mError = error;
    ClearPendingLink();
}

void AccountManager::ClearPendingLink()
{
    mDeviceCode->Set("");
    mUserCode->Set("");
    mVerificationURL->Set("");
}

void AccountManager::SchedulePoll()
{
    // The interval counts from the reply, not from the request.
    mNextPollTime = TimeManager::Nanoseconds() + uint64_t(mPollInterval) * kNanosecondsPerSecond;
}

} // namespace KS

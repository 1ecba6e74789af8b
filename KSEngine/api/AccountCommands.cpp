/*
 * Exposes the account service to the editor as plain C functions. Each account command looks the
 * service up afresh in the current root, so nothing is cached here and a change of root takes
 * effect at the next call. Small helpers cover the queries by taking a member function or an error
 * value, while the commands that change something check the handle themselves. The hub address and
 * the editor version need no account service.
 */
#include "api/AccountCommands.h"

#include "api/CommandContext.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "online/AccountLoader.h"
#include "online/AccountManager.h"
#include "online/OnlineServiceSettings.h"

namespace {

using KS::AccountManager;
using KS::Handle;

Handle<AccountManager> Account()
{
    return KS::RootServices::Current().Get<AccountManager>();
}

// A live text of the account, or null without an account service.
const char* TextOf(const Handle<KS::StringObject>& (AccountManager::*field)() const)
{
    // The member pointer chooses which getter to call, and both the service and its string are
    // checked before the text is read. The pointer returned refers to the engine's string, so the
    // caller must not free it.
    Handle<AccountManager> account = Account();
    return account.Valid() && ((*account).*field)().Valid() ? ((*account).*field)()->CString() : nullptr;
}

// A missing service also answers false, so false from LoggedIn does not by itself show that a
// service is there and signed out.
bool Ask(bool (AccountManager::*query)() const)
{
    Handle<AccountManager> account = Account();
    return account.Valid() && ((*account).*query)();
}

bool FailedWith(AccountManager::AccountError error)
{
    Handle<AccountManager> account = Account();
    // The manager holds one error at a time, so a refused link and an expired one cannot both be
    // reported for the same state.
    return account.Valid() && account->GetError() == error;
}

} // namespace

extern "C" {

const char* GetKestrineHubAddress(void)
{
    return KS::OnlineServiceSettings::GetHubBaseAddress().c_str();
}

const char* GetEditorVersion(void)
{
    return KS::AccountLoader::kEditorVersion;
}

void BeginAccountLink(void)
{
    if (Handle<AccountManager> account = Account(); account.Valid()) {
        // The event is raised only when there is a service, and before the link is begun, so it
        // marks the request and not its outcome.
        KS::Command::Event("Account_request_login");
        account->BeginLink();
    }
}

void CancelAccountLink(void)
{
    if (Handle<AccountManager> account = Account(); account.Valid()) {
        account->CancelLink();
    }
}

void PollAccountLink(void)
{
    if (Handle<AccountManager> account = Account(); account.Valid()) {
        account->Update();
    }
}

const char* GetAccountLinkCode(void)
{
    return TextOf(&AccountManager::GetUserCode);
}

const char* GetAccountLinkURL(void)
{
    return TextOf(&AccountManager::GetVerificationURL);
}

const char* GetAccountEmail(void)
{
    return TextOf(&AccountManager::GetEmail);
}

bool AwaitingLogin(void)
{
    return Ask(&AccountManager::AwaitingLogin);
}

void Logout(void)
{
    if (Handle<AccountManager> account = Account(); account.Valid()) {
        KS::Command::Event("Account_request_logout");
        account->Logout();
    }
}

bool LoggedIn(void)
{
    return Ask(&AccountManager::LoggedIn);
}

bool LastLoginFailed(void)
{
    return Ask(&AccountManager::LastLoginFailed);
}

bool LinkDeclined(void)
{
    return FailedWith(AccountManager::Denied);
}

bool LinkExpired(void)
{
    return FailedWith(AccountManager::Expired);
}

bool Disconnected(void)
{
    return Ask(&AccountManager::Disconnected);
}

void GetAccountInfo(bool* linked, const char** token, const char** email)
{
    Handle<AccountManager> account = Account();
    // This returns before any output is touched, so the caller has to give its variables starting
    // values.
    if (!account.Valid()) {
        return;
    }
    const AccountManager::AccountInfo info = account->GetAccountInfo();
    // The flag governs both texts: if a token is still held while signed out, the caller gets null
    // for it.
    const bool signedIn = info.mLoggedIn;
    if (linked != nullptr) {
        *linked = signedIn;
    }
    if (token != nullptr) {
        *token = signedIn && info.mToken.Valid() ? info.mToken->CString() : nullptr;
    }
    if (email != nullptr) {
        *email = signedIn && info.mEmail.Valid() ? info.mEmail->CString() : nullptr;
    }
}

void SetAccountInfo(bool linked, const char* token, const char* email)
{
    Handle<AccountManager> account = Account();
    if (!account.Valid()) {
        return;
    }
    const int32_t pool = account->GetPool();
    AccountManager::AccountInfo info;
    info.mLoggedIn = linked;
    // Null becomes an empty string, so the manager receives a string object in either case,
    // created in the account's own pool.
    info.mToken = KS::StringObject::CreateFromCString(token != nullptr ? token : "", pool);
    info.mEmail = KS::StringObject::CreateFromCString(email != nullptr ? email : "", pool);
    account->SetAccountInfo(info);
}

} // extern "C"

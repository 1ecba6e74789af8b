/*
 * Passes the signed-in account between the current root's account service and plain C callers,
 * with the signed-in state as a number. Reading hands out pointers to engine strings, while
 * writing builds new string objects and replaces the account as a whole.
 */
#include "api/AccountInterface.h"

#include "app/AppRoot.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "online/AccountManager.h"

void GetAccountInfo(char* state, const char** token, const char** email)
{
    const KS::Handle<KS::AccountManager> account = KS::RootServices::Current().Get<KS::AccountManager>();
    if (!account.Valid()) {
        return;
    }
    const KS::AccountManager::AccountInfo info = account->GetAccountInfo();
    if (state != nullptr) {
        *state = info.mLoggedIn ? 1 : 0;
    }
    // The flag comes from the snapshot, but the texts are read from the account itself, so the
    // pointers refer to the strings it returns rather than to the local snapshot.
    const bool signedIn = info.mLoggedIn;
    if (token != nullptr) {
        *token = signedIn && account->GetToken().Valid() ? account->GetToken()->CString() : nullptr;
    }
    if (email != nullptr) {
        *email = signedIn && account->GetEmail().Valid() ? account->GetEmail()->CString() : nullptr;
    }
}

void SetAccountInfo(int state, const char* token, const char* email)
{
    const KS::Handle<KS::AccountManager> account = KS::RootServices::Current().Get<KS::AccountManager>();
    if (!account.Valid()) {
        return;
    }
    const int32_t pool = account->GetPool();
    KS::AccountManager::AccountInfo info;
    // Exactly 1 means signed in; 0, 2 and -1 all mean signed out.
    info.mLoggedIn = state == 1;
    info.mToken = KS::StringObject::CreateFromCString(token != nullptr ? token : "", pool);
    info.mEmail = KS::StringObject::CreateFromCString(email != nullptr ? email : "", pool);
    account->SetAccountInfo(info);
}

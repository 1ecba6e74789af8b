#pragma once

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class StringObject;

// The signed-in account of the editor. Opening a project rebuilds the editor
// root, and the account state is carried over to the new one.
class AccountManager : public Object {
public:
    struct AccountInfo {
        bool loggedIn = false;
        Handle<StringObject> email;        // null when never signed in
        Handle<StringObject> accessToken;  // null when never signed in
    };

    AccountInfo GetAccountInfo() const { return mAccountInfo; }
    void SetAccountInfo(const AccountInfo& info) { mAccountInfo = info; }

private:
    AccountInfo mAccountInfo;
};

} // namespace KS

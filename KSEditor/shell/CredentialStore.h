#pragma once

#include <string>

namespace KS {

// The platform's keeper of the signed-in account's token, one entry of the
// editor's own; the preferences never hold the token. The client installs
// one; without it the editor keeps no account between runs.
class CredentialStore {
public:
    enum Result {
        kDone,         // stored, removed, or read (found or not)
        kRefused,      // the store is there and said no (locked, dismissed)
        kUnavailable,  // no store on this desktop
    };

    virtual ~CredentialStore() = default;
    virtual Result Store(const std::string& token) = 0;
    // found is false, with kDone, when there is no entry.
    virtual Result Read(std::string& token, bool& found) = 0;
    virtual Result Remove() = 0;
};

} // namespace KS

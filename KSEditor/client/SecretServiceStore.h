#pragma once

#include "shell/CredentialStore.h"

typedef struct _GError GError;

namespace KS {

// The account token in the desktop's Secret Service (GNOME Keyring, KWallet)
// through libsecret, under the schema "org.kestrine.Editor". The token is
// never logged; failures are, by their kind only.
class SecretServiceStore : public CredentialStore {
public:
    Result Store(const std::string& token) override;
    Result Read(std::string& token, bool& found) override;
    Result Remove() override;

    // What a failure means: no store on this desktop (no session bus, nothing
    // answering for the service), or the store saying no (locked, a prompt
    // dismissed, access denied), which keeps the account for this run.
    static Result KindOf(const GError* error);

private:
    Result Classify(GError* error, const char* action);

    bool mReportedMissing = false;
};

} // namespace KS

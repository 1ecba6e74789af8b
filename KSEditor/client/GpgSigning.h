#pragma once

#include <string>
#include <vector>

namespace KS {

// Signing of exported games with GnuPG: detached OpenPGP signatures
// ("<file>.sig") made with one of the user's secret keys, and their check.
// The identities are the user ids of the secret keys gpg lists, read once.
// Failures are logged with the reason; gpg runs as a child process.
class GpgSigning {
public:
    static constexpr const char* kProgram = "/usr/bin/gpg";
    static constexpr const char* kSignatureSuffix = ".sig";

    explicit GpgSigning(std::string program = kProgram) : mProgram(std::move(program)) {}

    // The first call lists the secret keys; later ones give that list again,
    // so keys made meanwhile appear after a restart.
    const std::vector<std::string>& Identities();
    int IdentityCount() { return int(Identities().size()); }
    // "" outside 0 to count - 1.
    const char* IdentityName(int index);

    // A signature beside each file, made with the identity; false, logged, at the first failure.
    bool Sign(const std::string& identity, const std::vector<std::string>& files) const;
    // Each file against the signature beside it; false, logged, at the first that does not verify.
    bool Verify(const std::vector<std::string>& files) const;

    // The user ids of "gpg --list-secret-keys --with-colons" output, in
    // order: the tenth field of each "uid" record that is not revoked,
    // expired or invalid, its \xHH escapes undone. Other lines are ignored.
    static std::vector<std::string> ParseIdentities(const std::string& listing);

private:
    std::string mProgram;
    std::vector<std::string> mIdentities;
    bool mListed = false;
};

} // namespace KS

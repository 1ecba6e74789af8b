/*
 * Runs gpg as a child process to list signing identities, to make detached signatures and to check
 * them. The listing is cut into lines and colon-separated fields, and the user ids that pass the
 * filter stay in the object, so an index given to IdentityName refers to the list that Identities
 * returned. Sign and Verify keep nothing between calls: they meet only through the signature
 * files, which Sign writes beside its inputs and Verify reads there.
 */
#include "client/GpgSigning.h"

#include <cstdlib>

#include "platform/ClientCommon_Linux.h"
#include "platform/ToolRunner.h"

namespace KS {

namespace {

// Counted from 0; ParseIdentities checks that a record reaches this field before reading it.
constexpr size_t kUserIdField = 9;

// Empty parts are kept, so that field numbers hold: "uid::x" gives "uid", "" and "x". Empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// gpg writes bytes a colon listing cannot hold as \xHH.
std::string Unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must be inside the text. "\x3a" becomes a colon, and the 3 added to i
        // plus the loop's own step pass its four characters.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const std::string hex = text.substr(i + 2, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            // Both digits must have been read: "\x4g" stops after the 4, so its backslash is
            // copied as plain text.
            if (end == hex.c_str() + 2) {
                out.push_back(char(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace

std::vector<std::string> GpgSigning::ParseIdentities(const std::string& listing)
{
    std::vector<std::string> identities;
    for (const std::string& line : Split(listing, '\n')) {
        const std::vector<std::string> fields = Split(line, ':');
        if (fields.size() <= kUserIdField || fields[0] != "uid" || fields[kUserIdField].empty()) {
            continue;
        }
        const std::string& validity = fields[1];
        if (validity == "r" || validity == "e" || validity == "i") {
            continue;
        }
        // Unescaped only after the split: a colon written as \x3a would otherwise cut the user id
        // short.
        identities.push_back(Unescaped(fields[kUserIdField]));
    }
    return identities;
}

const std::vector<std::string>& GpgSigning::Identities()
{
    if (!mListed) {
        // Set before gpg runs, so a failed or empty listing is not tried again.
        mListed = true;
        std::string output;
        // A listing gpg could not finish still names the keys it found.
        ToolRunner::RunTool(mProgram, {"--batch", "--list-secret-keys", "--with-colons"}, output,
                            ToolRunner::kDropErrors);
        mIdentities = ParseIdentities(output);
    }
    return mIdentities;
}

const char* GpgSigning::IdentityName(int index)
{
    const std::vector<std::string>& identities = Identities();
    return index >= 0 && size_t(index) < identities.size() ? identities[size_t(index)].c_str() : "";
}

// Files signed before a failure keep their new signatures. --yes lets gpg replace a signature left
// by an earlier run, since --batch allows no question.
bool GpgSigning::Sign(const std::string& identity, const std::vector<std::string>& files) const
{
    for (const std::string& file : files) {
        std::string output;
        bool started = false;
        if (ToolRunner::RunTool(mProgram,
                                {"--batch", "--yes", "--local-user", identity, "--detach-sign", "--output",
                                 file + kSignatureSuffix, file},
                                output, ToolRunner::kJoinErrors, &started)) {
            continue;
        }
        if (!started) {
            ClientCommon_Linux::Log_Error("Could not run gpg: %s", output.c_str());
        } else {
            ClientCommon_Linux::Log_Error("gpg failed for the exported game: %s", output.c_str());
        }
        return false;
    }
    return true;
}

bool GpgSigning::Verify(const std::vector<std::string>& files) const
{
    for (const std::string& file : files) {
        std::string output;
        if (!ToolRunner::RunTool(mProgram, {"--batch", "--verify", file + kSignatureSuffix, file}, output)) {
            ClientCommon_Linux::Log_Error("The exported game was signed but did not verify: %s", output.c_str());
            return false;
        }
    }
    return true;
}

} // namespace KS

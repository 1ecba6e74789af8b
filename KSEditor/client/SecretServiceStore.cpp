/*
 * Keeps one token in the desktop's Secret Service through libsecret's blocking calls. Store, Read
 * and Remove reach the same item because they share one schema and one "entry" attribute. Each
 * hands its GError to Classify, which logs the failure, frees the error and returns the result,
 * with KindOf deciding whether the service is absent or refused.
 */
#include "client/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <cstdio>

namespace KS {

namespace {

// Static, so the pointer handed to libsecret stays valid; the null name ends the attribute list.
const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "org.kestrine.Editor",
        SECRET_SCHEMA_NONE,
        {{"entry", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Part of the lookup: with another value, a token stored earlier would no longer be found.
constexpr const char* kEntry = "account token";

} // namespace

CredentialStore::Result SecretServiceStore::KindOf(const GError* error)
{
    if (error == nullptr) {
        return CredentialStore::kDone;
    }
    // A prompt dismissed comes back cancelled, a bus policy as denied: the store is there.
    const bool said = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
                      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED) ||
                      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) ||
                      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_AUTH_FAILED);
    // An unknown bus service is a G_DBUS_ERROR outside the four above, so it counts as
    // unavailable; a locked collection is a SECRET_ERROR other than PROTOCOL, so it counts as
    // refused.
    const bool missing = !said && (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                                   g_error_matches(error, SECRET_ERROR, SECRET_ERROR_PROTOCOL));
    return missing ? CredentialStore::kUnavailable : CredentialStore::kRefused;
}

// No session bus, or nothing on it answering for the Secret Service: no store
// here at all, said once a run. Anything else is the store refusing.
CredentialStore::Result SecretServiceStore::Classify(GError* error, const char* action)
{
    if (error == nullptr) {
        return CredentialStore::kDone;
    }
    const bool missing = KindOf(error) == CredentialStore::kUnavailable;
    if (missing && !mReportedMissing) {
        std::fprintf(stderr, "No Secret Service on this session: the account is not kept between runs\n");
        mReportedMissing = true;
    } else if (!missing) {
        std::fprintf(stderr, "The Secret Service refused to %s the account token\n", action);
    }
    // Classify owns the error, so callers must not use it afterwards.
    g_error_free(error);
    return missing ? CredentialStore::kUnavailable : CredentialStore::kRefused;
}

CredentialStore::Result SecretServiceStore::Store(const std::string& token)
{
    GError* error = nullptr;
    secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Kestrine account", token.c_str(), nullptr, &error,
                               "entry", kEntry, nullptr);
    return Classify(error, "store");
}

// With nothing stored, libsecret returns null and sets no error: the result is kDone, found is
// false and token is empty.
CredentialStore::Result SecretServiceStore::Read(std::string& token, bool& found)
{
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "entry", kEntry, nullptr);
    found = secret != nullptr;
    token = found ? secret : "";
    if (secret != nullptr) {
        // Frees libsecret's own buffer, wiping it first; the token has been copied by then.
        secret_password_free(secret);
    }
    return Classify(error, "read");
}

// Removing a token that is not there sets no error and so counts as done.
CredentialStore::Result SecretServiceStore::Remove()
{
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "entry", kEntry, nullptr);
    return Classify(error, "remove");
}

} // namespace KS

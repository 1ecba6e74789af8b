/*
 * One test follows an account token from an old preferences file into a real keyring, and the
 * other checks how libsecret and D-Bus errors are sorted into store results. The first runs twice:
 * outside a keyring session it only launches itself in one, and inside it does the work. There an
 * editor given the store loads the old preferences, the files are searched for the token, and the
 * store is read directly. A second editor then saves while signed out, which must empty the store.
 */
#include "client/SecretServiceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "api/AccountCommands.h"
#include "api/HostInterface.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/TempFolder.h"
#include "shell/EditorPreferences.h"
#include "shell/EditorUI.h"
#include "shell/OldPreferencesFile.h"
#include "support/KeyringSession.h"

namespace KS {
namespace {

// Distinctive enough that finding these bytes in a file can only mean the token was written there.
constexpr const char* kToken = "kr-41be77-secret";

// Searches the raw bytes of every regular file below the folder, so it finds the text only where
// it is stored unencoded and in one piece.
bool AnyFileHolds(const std::filesystem::path& folder, const char* text)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (bytes.find(text) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

// Runs inside a private session bus with a fresh, unlocked GNOME keyring;
// from outside it starts that session and this test again in it.
TEST(SecretServiceStoreTest, AnOldTokenMovesIntoGnomeKeyringAndOutOfEveryFile)
{
    if (!KeyringSession::Inside()) {
        const TempFolder temp;
        // The filter must spell this suite and test exactly, so renaming the test means changing
        // this string too. The inner run's exit code carries its result out, and zero is success.
        EXPECT_EQ(KeyringSession::RunInside("SecretServiceStoreTest.AnOldTokenMovesIntoGnomeKeyringAndOutOfEveryFile",
                                            temp.Path()),
                  0);
        return;
    }
    ASSERT_TRUE(KeyringSession::Unlock());
    const std::filesystem::path config = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Kestrine";
    std::filesystem::create_directories(config);
    WriteOldPreferences(config, kToken);
    SecretServiceStore store;
    {
        EditorUI editor;
        editor.SetPreferencesDirectory(config.string() + "/");
        editor.Initialize();
        // The store has to be in place before InitializePreferences, which reads the old file and
        // needs somewhere to move the token.
        editor.SetCredentialStore(&store);
        editor.InitializePreferences();
        bool linked = false;
        const char* token = nullptr;
        const char* email = nullptr;
        GetAccountInfo(&linked, &token, &email);
        EXPECT_TRUE(linked);
        ASSERT_NE(token, nullptr);
        EXPECT_STREQ(token, kToken);
        // Checked while the editor is running and again after Shutdown, so that a save on the way
        // out cannot bring the token back unnoticed.
        EXPECT_FALSE(AnyFileHolds(config, kToken));
        editor.Shutdown();
    }
    EXPECT_FALSE(AnyFileHolds(config, kToken));
    std::string kept;
    bool found = false;
    // Read from the store itself and not through the account, which would still hold the token in
    // memory.
    ASSERT_EQ(store.Read(kept, found), CredentialStore::kDone);
    EXPECT_TRUE(found);
    EXPECT_EQ(kept, kToken);
    // Signed out, the next save takes it out of the keyring too.
    SetAccountInfo(false, nullptr, nullptr);
    // This editor never loads preferences, so nothing restores the account cleared above before
    // the save.
    EditorUI signedOut;
    signedOut.SetPreferencesDirectory(config.string() + "/");
    signedOut.Initialize();
    signedOut.SetCredentialStore(&store);
    signedOut.SavePreferences();
    // A missing entry is still a successful read: the result is kDone and only found tells the
    // difference.
    ASSERT_EQ(store.Read(kept, found), CredentialStore::kDone);
    EXPECT_FALSE(found);
    DisposeEngine();
}

} // namespace
} // namespace KS

#include <libsecret/secret.h>

namespace KS {
namespace {

// A locked keyring, a dismissed unlock prompt or a bus policy saying no is the store refusing, which keeps
// the account for this run; no bus and no service are no store at all.
TEST(SecretServiceStoreTest, AStoreThatSaysNoIsARefusalAndAMissingOneIsNoStore)
{
    // An error code has meaning only within its domain, as different domains reuse the same
    // numbers, so each row gives both.
    const struct {
        GQuark domain;
        int code;
        CredentialStore::Result kind;
    } cases[] = {
        {G_IO_ERROR, G_IO_ERROR_CANCELLED, CredentialStore::kRefused},
        {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, CredentialStore::kRefused},
        {G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, CredentialStore::kRefused},
        {SECRET_ERROR, SECRET_ERROR_IS_LOCKED, CredentialStore::kRefused},
        {G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, CredentialStore::kUnavailable},
        {G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, CredentialStore::kUnavailable},
        {G_IO_ERROR, G_IO_ERROR_FAILED, CredentialStore::kUnavailable},
        {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, CredentialStore::kUnavailable},
        {SECRET_ERROR, SECRET_ERROR_PROTOCOL, CredentialStore::kUnavailable},
    };
    for (const auto& test : cases) {
        GError* error = g_error_new_literal(test.domain, test.code, "test");
        EXPECT_EQ(SecretServiceStore::KindOf(error), test.kind) << g_quark_to_string(test.domain) << " " << test.code;
        // KindOf only reads the error; it stays the test's to free.
        g_error_free(error);
    }
    // No error at all is how success arrives.
    EXPECT_EQ(SecretServiceStore::KindOf(nullptr), CredentialStore::kDone);
}

} // namespace
} // namespace KS

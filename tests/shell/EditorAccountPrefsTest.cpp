/*
 * Runs editors over a temporary folder and checks where the account's token is kept between runs:
 * in the credential store and not in the preferences file. One run is an EditorUI brought up by
 * Start and, where the test needs it, ended with SavePreferences; a second EditorUI over the same
 * folder plays the next run. The account info is shared by all of them, as it is set and read
 * through free functions. Tests therefore clear it between runs, so that a signed-in result can
 * come only from the file and the store.
 */
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "shell/CredentialStore.h"
#include "shell/EditorPreferences.h"
#include "shell/EditorUI.h"
#include "shell/OldPreferencesFile.h"

namespace KS {
namespace {

// Files are searched for this exact text, so it has to be something that would not turn up in them
// by chance.
constexpr const char* kToken = "tok-7f3a9c-secret";

// A credential store that answers as it is told and remembers what it holds.
class FakeStore : public CredentialStore {
public:
    explicit FakeStore(Result answer) : mAnswer(answer) {}
    // Only a store that answers kDone keeps the token. With other answers the members stay as they
    // were, so mHolds shows whether a write went through.
    Result Store(const std::string& token) override
    {
        if (mAnswer == kDone) {
            mToken = token;
            mHolds = true;
        }
        return mAnswer;
    }
    // An empty store still answers kDone, with found false, which keeps "nothing stored" apart
    // from a read that failed.
    Result Read(std::string& token, bool& found) override
    {
        found = mAnswer == kDone && mHolds;
        token = found ? mToken : "";
        return mAnswer;
    }
    // The text in mToken stays behind, but Read looks at mHolds first and so does not return it.
    Result Remove() override
    {
        if (mAnswer == kDone) {
            mHolds = false;
        }
        return mAnswer;
    }
    bool mHolds = false;
    std::string mToken;

private:
    Result mAnswer;
};

class EditorAccountPrefsTest : public ::testing::Test {
protected:
    // Account info outlives each editor, so it is cleared both before and after a test.
    void SetUp() override { SetAccountInfo(false, nullptr, nullptr); }
    void TearDown() override
    {
        SetAccountInfo(false, nullptr, nullptr);
        DisposeEngine();
    }

    std::string PathOfFile() const { return (mFolder / EditorPreferences::kFileName).string(); }

    // A file that cannot be opened gives an empty string and no error, so the caller has to check
    // what it gets.
    std::string ReadFile() const
    {
        std::ifstream file(PathOfFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Starts an editor over the folder, as the client does.
    void Start(EditorUI& editor, CredentialStore* store)
    {
        editor.SetPreferencesDirectory(mFolder.string() + "/");
        editor.Initialize();
        // The store is set before InitializePreferences, because loading is what moves an old
        // token into it or reads the saved one back.
        editor.SetCredentialStore(store);
        editor.InitializePreferences();
    }

    // A run over preferences of an earlier version, whose token moves into the store, saved at its end.
    void RunOnceWithAnOldToken(CredentialStore& store)
    {
        WriteOldPreferences(mFolder, kToken);
        EditorUI editor;
        Start(editor, &store);
        editor.SavePreferences();
    }

    // Asks for the link, the exact token and the address together, so a half-restored account
    // counts as signed out. The pointers are tested first because strcmp must not be given null.
    static bool SignedIn()
    {
        bool linked = false;
        const char* token = nullptr;
        const char* email = nullptr;
        GetAccountInfo(&linked, &token, &email);
        return linked && token != nullptr && std::strcmp(token, kToken) == 0 && email != nullptr &&
               std::strcmp(email, "maker@example.org") == 0;
    }

    TempFolder mTemp;
    // Declared after mTemp because members are initialised in order of declaration and this one
    // reads mTemp's path.
    std::filesystem::path mFolder{mTemp.Path()};
};

TEST_F(EditorAccountPrefsTest, AnOldTokenMovesToTheStoreAndLeavesTheFileAtOnce)
{
    struct Case {
        const char* name;
        bool haveStore;
        CredentialStore::Result answer;
        bool signedIn;
        bool storeHolds;
    };
    // A refusal and an unavailable store differ: the first keeps the account for this run, the
    // second signs it out. In the last case the fake is never handed to the editor, so its kDone
    // answer plays no part and it must stay empty.
    const Case cases[] = {
        {"a store that takes it", true, CredentialStore::kDone, true, true},
        {"a store that refuses: this run only", true, CredentialStore::kRefused, true, false},
        {"no store: signed out", true, CredentialStore::kUnavailable, false, false},
        {"no store installed: signed out", false, CredentialStore::kDone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has rewritten the file and may have left an account set, so both are put
        // back to their starting state.
        SetAccountInfo(false, nullptr, nullptr);
        WriteOldPreferences(mFolder, kToken);
        FakeStore store(c.answer);
        EditorUI editor;
        Start(editor, c.haveStore ? &store : nullptr);
        EXPECT_EQ(SignedIn(), c.signedIn);
        EXPECT_EQ(store.mHolds, c.storeHolds);
        // Rewritten before the first frame: no file under the folder holds the token.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find(kToken), std::string::npos) << entry.path();
        }
    }
}

TEST_F(EditorAccountPrefsTest, TheNextRunReadsTheTokenFromTheStore)
{
    FakeStore store(CredentialStore::kDone);
    RunOnceWithAnOldToken(store);
    // Without this the account left by the first run would satisfy SignedIn even if the store were
    // never read.
    SetAccountInfo(false, nullptr, nullptr);
    EditorUI next;
    Start(next, &store);
    EXPECT_TRUE(SignedIn());
}

TEST_F(EditorAccountPrefsTest, SavingSignedOutRemovesTheStoredTokenAndWritesNoAddress)
{
    FakeStore store(CredentialStore::kDone);
    // A token is planted with no preferences file beside it, so the editor comes up signed out and
    // the save has something to remove.
    store.mHolds = true;
    store.mToken = kToken;
    EditorUI editor;
    Start(editor, &store);
    editor.SavePreferences();
    EXPECT_FALSE(store.mHolds);
    Archive archive;
    const std::string bytes = ReadFile();
    ASSERT_TRUE(archive.DecodeBuffer(ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
    const int32_t state = archive.GetID('ACCD', 0);
    // GetID gives -1 for an entry that is absent, so this stops the test before Get is called with
    // such an index.
    ASSERT_GE(state, 0);
    EXPECT_EQ(*static_cast<const uint8_t*>(archive.Get(state)), 0);
    EXPECT_EQ(archive.GetID('ACCU', 0), -1);
    EXPECT_EQ(archive.GetID('ACCK', 0), -1);
    SetAccountInfo(false, nullptr, nullptr);
    EditorUI next;
    Start(next, &store);
    EXPECT_FALSE(SignedIn());
}

// A store locked at start refuses the read: signed out for this run, and the account stays as it was,
// the token in the store and the address in the file, for the run after the store opens again.
TEST_F(EditorAccountPrefsTest, AStoreThatRefusesTheReadKeepsTheAccountForALaterRun)
{
    FakeStore store(CredentialStore::kDone);
    RunOnceWithAnOldToken(store);
    ASSERT_TRUE(store.mHolds);
    SetAccountInfo(0, nullptr, nullptr);
    // Refuses to store or read but passes removal on to the real fake, so a wrongful Remove would
    // show in store.mHolds.
    class LockedStore : public CredentialStore {
    public:
        explicit LockedStore(FakeStore& inner) : mInner(inner) {}
        Result Store(const std::string&) override { return kRefused; }
        Result Read(std::string&, bool& found) override
        {
            found = false;
            return kRefused;
        }
        Result Remove() override { return mInner.Remove(); }
        FakeStore& mInner;
    } locked(store);
    {
        EditorUI editor;
        Start(editor, &locked);
        EXPECT_FALSE(SignedIn());
        // The test above shows that saving while signed out removes the token. After a refused
        // read the same call must leave it alone.
        editor.SavePreferences();
    }
    EXPECT_TRUE(store.mHolds) << "the token is not removed";
    SetAccountInfo(0, nullptr, nullptr);
    EditorUI next;
    Start(next, &store);
    EXPECT_TRUE(SignedIn());
}

} // namespace
} // namespace KS

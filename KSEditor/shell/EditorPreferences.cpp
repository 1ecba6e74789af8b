/*
 * Loads and saves the editor's settings as one archive of typed entries: open panes, theme, last
 * project, play options, client ID and account. Load decodes the file, shows it to the host's hook
 * and applies the entries it finds; Save collects the hook's entries and the current values and
 * replaces the file. The account token is kept in the credential store instead. If that store
 * refuses a read, LoadAccount remembers the account's state and email in the editor so that
 * SaveAccount can write them back unchanged.
 */
#include "shell/EditorPreferences.h"

#include <cstdio>
#include <cstring>

#include "api/AccountCommands.h"
#include "api/CommandConventions.h"
#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/ByteBuffer.h"
#include "shell/BoundedFile.h"
#include "shell/CredentialStore.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

// These values are the entry types in the saved file; changing one makes the matching entry in
// existing files impossible to find.
constexpr int32_t kColourTheme = 'COLR';
constexpr int32_t kLastProject = 'LPRJ';
constexpr int32_t kClientID = 'ACID';
constexpr int32_t kPlayInFullScreen = 'PLFS';
constexpr int32_t kShowFPS = 'SFPS';
constexpr int32_t kAccountState = 'ACCD';
constexpr int32_t kAccountEmail = 'ACCU';
constexpr int32_t kAccountToken = 'ACCK';  // files of earlier versions only
constexpr int kClientIDLength = 22;

void UseNewClientID()
{
    char identifier[kClientIDLength] = {};
    GenerateClientID(identifier, kClientIDLength);
    SetClientID(identifier);
}

// The first byte of the first entry of type, or -1 when it is missing or empty.
int ReadFlag(const Archive& archive, int32_t type)
{
    const uint8_t* payload = GetArchivePayload(archive, archive.GetID(type, 0), 1);
    return payload != nullptr ? (payload[0] != 0 ? 1 : 0) : -1;
}

} // namespace

std::string EditorPreferences::GetPath() const
{
    // No separator is added between the two parts.
    return mEditor.GetPreferencesDirectory() + kFileName;
}

bool EditorPreferences::Load()
{
    ByteBuffer bytes = BoundedFile::Read(GetPath(), kMaxFileSize);
    Archive archive;
    // A missing, empty or undecodable file ends here: it goes to KeepUnreadable, a new client ID
    // is made and the other settings keep their present values.
    if (bytes.Size() == 0 || !archive.DecodeBuffer(std::move(bytes))) {
        BoundedFile::KeepUnreadable(GetPath());
        UseNewClientID();
        return false;
    }
    if (mEditor.mHooks.loadPreferences != nullptr) {
        mEditor.mHooks.loadPreferences(archive);
    }
    ReadSettings(archive);
    return true;
}

void EditorPreferences::ReadSettings(const Archive& archive)
{
    for (const std::unique_ptr<Pane>& pane : mEditor.mStaticPanes) {
        if (pane != nullptr && !pane->IsPopup()) {
            // A missing entry reads as -1, so a pane the file does not know starts closed.
            pane->SetOpen(ReadFlag(archive, int32_t(pane->GetIdentifier())) == 1);
        }
    }
    if (const uint8_t* theme = GetArchivePayload(archive, archive.GetID(kColourTheme, 0), sizeof(int32_t))) {
        // Copied bytewise because a payload need not be aligned for an int32_t; without an entry
        // the theme stays as it was.
        std::memcpy(&mEditor.mColourTheme, theme, sizeof(int32_t));
    }
    const int32_t lastProject = archive.GetID(kLastProject, 0);
    if (lastProject >= 0) {
        mEditor.mLastProjectPath = GetArchiveText(archive, lastProject);
    }
    const int fullScreen = ReadFlag(archive, kPlayInFullScreen);
    // -1 means no entry: the current value stays and the hook is not called. The FPS setting works
    // the same way.
    if (fullScreen >= 0) {
        mEditor.mPlayInFullScreen = fullScreen == 1;
        if (mEditor.mHooks.playInFullScreenChanged != nullptr) {
            mEditor.mHooks.playInFullScreenChanged();
        }
    }
    const int showFPS = ReadFlag(archive, kShowFPS);
    if (showFPS >= 0) {
        mEditor.mShowFPS = showFPS == 1;
        if (mEditor.mHooks.showFPSChanged != nullptr) {
            mEditor.mHooks.showFPSChanged();
        }
    }
    const uint8_t* client = GetArchivePayload(archive, archive.GetID(kClientID, 0), kClientIDLength);
    if (client != nullptr) {
        // The entry's bytes need not end with a NUL.
        char identifier[kClientIDLength + 1] = {};
        std::memcpy(identifier, client, kClientIDLength);
        SetClientID(identifier);
    } else {
        UseNewClientID();
    }
    LoadAccount(archive);
}

void EditorPreferences::LoadAccount(const Archive& archive)
{
    const uint8_t* state = GetArchivePayload(archive, archive.GetID(kAccountState, 0), 1);
    // Without a state entry there is no account to restore, and the store is not asked at all.
    if (state == nullptr) {
        return;
    }
    CredentialStore* store = mEditor.mCredentials;
    std::string token;
    bool haveToken = false;
    const int32_t oldToken = archive.GetID(kAccountToken, 0);
    if (oldToken >= 0) {
        // Out of the file for good; a store that refuses keeps the account for this run only.
        token = GetArchiveText(archive, oldToken);
        haveToken = !token.empty();
        // Set even if the store turns the token down, so that the next save writes a file without
        // it.
        mNeedsRewrite = true;
        if (store == nullptr) {
            std::fprintf(stderr, "No credential store: the account stays signed out\n");
            haveToken = false;
        } else if (store->Store(token) == CredentialStore::kUnavailable) {
            haveToken = false;
        }
    } else if (store != nullptr) {
        const CredentialStore::Result read = store->Read(token, haveToken);
        // The read must have succeeded, found an entry and given some text; a refusal or an empty
        // token leaves the account signed out.
        haveToken = read == CredentialStore::kDone && haveToken && !token.empty();
        // A locked store keeps the token for a later run: signed out now, nothing removed.
        const int32_t email = archive.GetID(kAccountEmail, 0);
        // Remembered only when the file says the account was linked and has an email; otherwise
        // there is nothing worth writing back.
        mEditor.mAccountUnread = read == CredentialStore::kRefused && state[0] == 1 && email >= 0;
        mEditor.mUnreadAccountState = state[0];
        mEditor.mUnreadAccountEmail = mEditor.mAccountUnread ? GetArchiveText(archive, email) : std::string();
    }
    const int32_t email = archive.GetID(kAccountEmail, 0);
    if (haveToken && email >= 0) {
        SetAccountInfo(state[0] == 1, token.c_str(), GetArchiveText(archive, email).c_str());
    }
}

void EditorPreferences::SaveAccount(Archive& archive) const
{
    bool linked = false;
    const char* token = nullptr;
    const char* email = nullptr;
    GetAccountInfo(&linked, &token, &email);
    // The early return matters: going on would write the account as signed out and call Remove on
    // a token that was merely locked. Signing in during the run makes linked true and skips this
    // branch.
    if (!linked && mEditor.mAccountUnread) {
        const uint8_t kept = mEditor.mUnreadAccountState;
        archive.Add(kAccountState, -1, &kept, 1, true);
        const std::string& address = mEditor.mUnreadAccountEmail;
        // The extra byte stores the terminating NUL along with the text.
        archive.Add(kAccountEmail, -1, address.c_str(), address.size() + 1, true);
        return;
    }
    const uint8_t stateByte = linked ? 1 : 0;
    archive.Add(kAccountState, -1, &stateByte, 1, true);
    if (linked && email != nullptr) {
        archive.Add(kAccountEmail, -1, email, std::strlen(email) + 1, true);
    }
    // The token goes to the store only, never into the file.
    if (CredentialStore* store = mEditor.mCredentials) {
        if (linked && token != nullptr && token[0] != '\0') {
            store->Store(token);
        } else {
            // Signing out also removes the stored token, so a later run cannot pick it up again.
            store->Remove();
        }
    }
}

void EditorPreferences::AddSettings(Archive& archive) const
{
    for (const std::unique_ptr<Pane>& pane : mEditor.mStaticPanes) {
        if (pane != nullptr && !pane->IsPopup()) {
            const uint8_t open = pane->IsOpen() ? 1 : 0;
            archive.Add(int32_t(pane->GetIdentifier()), -1, &open, 1, true);
        }
    }
    archive.Add(kColourTheme, -1, &mEditor.mColourTheme, sizeof(int32_t), true);
    const std::string& last = mEditor.mLastProjectPath;
    archive.Add(kLastProject, -1, last.c_str(), last.size() + 1, true);
    char client[kClientIDLength] = {};
    // Copies at most 21 characters into a zeroed buffer, so the last byte stays NUL. All 22 bytes
    // are stored, the size ReadSettings asks for.
    std::strncpy(client, GetClientID(), kClientIDLength - 1);
    archive.Add(kClientID, -1, client, kClientIDLength, true);
    const uint8_t fullScreen = mEditor.mPlayInFullScreen ? 1 : 0;
    archive.Add(kPlayInFullScreen, -1, &fullScreen, 1, true);
    const uint8_t showFPS = mEditor.mShowFPS ? 1 : 0;
    archive.Add(kShowFPS, -1, &showFPS, 1, true);
    SaveAccount(archive);
}

void EditorPreferences::Save()
{
    Archive archive;
    if (mEditor.mHooks.savePreferences != nullptr) {
        mEditor.mHooks.savePreferences(archive);
    }
    AddSettings(archive);
    ByteBuffer bytes;
    // If encoding fails or gives nothing, the file on disk is left as it is.
    if (!archive.EncodeBuffer(bytes) || bytes.Size() == 0) {
        return;
    }
    // A failed write leaves the old file whole; the values stay in memory.
    AtomicFile::Replace(BoundedFile::WriteTarget(GetPath()).c_str(), bytes.Data(), bytes.Size());
}

} // namespace KS

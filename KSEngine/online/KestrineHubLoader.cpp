/*
 * Drives a publishing run as a chain of HTTP requests in which the reply to one starts the next:
 * offset query, chunk uploads, version request, go-live. mState names the reply being awaited and
 * HandleReply branches on it, so each step sets the state before it sends. BeginExport comes
 * first, then ExportFinished once the package is on disk; from there completion events carry the
 * run and Update only refreshes the progress bar. The address check runs beside it with its own
 * request id and result. Ids given up early go to mForgotten, so a late reply cannot touch a newer
 * run or check.
 */
#include "online/KestrineHubLoader.h"

#include <algorithm>
#include <cstdio>

#include "core/PosixFile.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "input/Device.h"
#include "online/AccountManager.h"
#include "online/JsonObjectReader.h"
#include "online/JsonStackAllocator.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"

namespace KS {

namespace {

// Indexed by State, so the order must follow that enum. Idle, waiting, done and failed have empty
// entries and show no status.
const char* const kStatusTexts[] = {"",
                                    "",
                                    "Contacting KestrineHub...",
                                    "Uploading...",
                                    "Unpacking on the server...",
                                    "Going live...",
                                    "",
                                    ""};

// Indexed by Failure; a new enum value needs its text at the same position.
const char* const kFailureTexts[] = {
    "",
    "Sign in to Kestrine before publishing.",
    "Set an address for this game in Project Settings before publishing.",
    "The exported package could not be read.",
    "That address belongs to someone else. Choose another in Project Settings.",
    "KestrineHub could not read the package.",
    "KestrineHub could not finish publishing. Try again.",
    "Could not reach KestrineHub. Check your internet connection.",
    "This game is under review at KestrineHub and cannot be updated.",
};

// Indexed by AddressResult, in the enum's order.
const char* const kAddressTexts[] = {
    "",
    "Checking...",
    "That address is available.",
    "That address is already taken. Choose another.",
    "That address is reserved. Choose another.",
    "Could not reach KestrineHub to check that address.",
};

template <size_t N>
const char* TextOf(const char* const (&texts)[N], int32_t index)
{
    // The sign is tested before the cast, because -1 as a size_t would be a huge number. N comes
    // from the array itself, so the bound follows the table when entries are added.
    return index >= 0 && size_t(index) < N ? texts[index] : "";
}

// The body as a JSON object; false for anything else.
bool ParseObject(const std::string& body, JsonDocument& document)
{
    return JsonObjectReader::Read(body.data(), body.size(), document);
}

// Writes offset only on success. A missing member, or one that is not an unsigned integer, counts
// as unreadable.
bool ReadOffset(const std::string& body, uint64_t& offset)
{
    JsonDocument document;
    if (!ParseObject(body, document)) {
        return false;
    }
    auto found = document.FindMember("offset");
    if (found == document.MemberEnd() || !found->value.IsUint64()) {
        return false;
    }
    offset = found->value.GetUint64();
    return true;
}

} // namespace

// Works on bytes, not characters: "a b/c" becomes "a%20b%2Fc", so a slash in an address cannot
// split the URL path.
std::string KestrineHubLoader::EncodeSegment(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The unsigned type matters: as a signed char, a byte of 0x80 or more would be negative and c
    // >> 4 would index before the table.
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += char(c);
        } else {
            encoded += '%';
            // High half first, then low half: '/' is 0x2F, giving '2' and then 'F'.
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    // "." and ".." are path steps, not names: their dots are encoded too.
    if (encoded == "." || encoded == "..") {
        encoded = encoded == "." ? "%2E" : "%2E%2E";
    }
    return encoded;
}

// The end of the range is inclusive, hence the -1. With a total of 104857600 and an offset of
// 67108864, the length is 37748736 and the result is "bytes 67108864-104857599/104857600". The
// offset must be below the total, which both callers of StartNextChunk ensure.
std::string KestrineHubLoader::ChunkRange(uint64_t offset, uint64_t totalSize)
{
    const uint64_t length = std::min(totalSize - offset, kChunkSize);
    // Three 20-digit numbers, "bytes ", the two separators and the terminator need 69 characters
    // at most.
    char range[96];
    std::snprintf(range, sizeof range, "bytes %llu-%llu/%llu", (unsigned long long)offset,
                  (unsigned long long)(offset + length - 1), (unsigned long long)totalSize);
    return range;
}

void KestrineHubLoader::Init()
{
    NetworkReplyReceiver::Init();
    mState = kIdle;
    mFailure = kNoFailure;
    mRequest = -1;
    mAddress.clear();
    mPackagePath.clear();
    mVersion.clear();
    mPublicPage.clear();
    mTotalSize = mOffset = mChunkStart = mChunkLength = 0;
    mServing = true;
    mAddressRequest = -1;
    mAddressResult = kNotChecked;
    mForgotten.clear();
}

void KestrineHubLoader::ReceiveEvent(const Handle<Event>& event)
{
    const int32_t id = RequestIDOf(event);
    // The id fields hold -1 when nothing is outstanding, so a negative id let through here would
    // match them and be taken for a reply.
    if (id < 0) {
        return;
    }
    if (id == mRequest) {
        ReceiveRunReply(id);
    } else if (id == mAddressRequest) {
        ReceiveAddressReply(id);
    } else if (const int32_t position = FindRequest(mForgotten, id); position >= 0) {
        SettleRequest(mForgotten, position);
    }
}

// Takes the field by reference and resets it, so ReceiveEvent finds the id only in mForgotten from
// then on. Callers do not test for -1 first.
void KestrineHubLoader::Forget(int32_t& id)
{
    KeepRequest(mForgotten, id);
    id = -1;
}

// Copies by explicit size, so the text stays usable after the request is cleared. Null data gives
// an empty string.
std::string KestrineHubLoader::BodyOf(const Reply& reply)
{
    return reply.data != nullptr ? std::string(reinterpret_cast<const char*>(reply.data), reply.size)
                                 : std::string();
}

// Publishing run -----------------------------------------------------------------

void KestrineHubLoader::BeginExport(const char* address, const char* packagePath)
{
    // A run may begin while an older one is unfinished. The old request is forgotten here, so its
    // reply cannot advance the new run.
    mFailure = kNoFailure;
    Forget(mRequest);
    mTotalSize = 0;
    mOffset = 0;
    mRepeats = 0;
    mServing = true;
    mAddress = address != nullptr ? address : "";
    mPackagePath = packagePath != nullptr ? packagePath : "";
    mPublicPage = OnlineServiceSettings::GetHubBaseAddress() + "/p/" + EncodeSegment(mAddress) + "/";
    mVersion.clear();
    // These headers only test the sign-in, before time is spent on an export, and are then
    // dropped; StartRequest builds its own for each request. When both the sign-in and the address
    // are missing, the sign-in is the failure reported.
    std::vector<Handle<StringObject>> headers;
    if (!BuildAuthHeaders(headers)) {
        Fail(kNotSignedIn);
    } else if (mAddress.empty()) {
        Fail(kNoAddress);
    } else {
        mState = kWaitingForPackage;
    }
}

void KestrineHubLoader::ExportFinished(bool written)
{
    // A run that already failed in BeginExport stays failed, and a second call cannot start the
    // upload twice.
    if (mState != kWaitingForPackage) {
        return;
    }
    uint64_t size = 0;
    // Whatever lies at the path then is an older export's, never this one.
    if (!written || !PosixFile::RegularFileSize(mPackagePath.c_str(), &size) || size == 0) {
        Fail(kUnreadablePackage);
        return;
    }
    mTotalSize = size;
    // The bar appears only now. StartOffsetQuery then moves the state past kWaitingForPackage,
    // which is how Fail knows there is a bar to hide.
    if (Handle<Editor> editor = RootServices::Of<Editor>(GetPool()); editor.Valid()) {
        editor->ShowProgressBar("Publishing");
    }
    StartOffsetQuery();
}

// Appends nothing unless it returns true. It runs for each request, so signing out in the middle
// of a run fails the next step with kNotSignedIn.
bool KestrineHubLoader::BuildAuthHeaders(std::vector<Handle<StringObject>>& headers) const
{
    Handle<AccountManager> account = RootServices::Of<AccountManager>(GetPool());
    if (!account.Valid()) {
        return false;
    }
    const AccountManager::AccountInfo info = account->GetAccountInfo();
    // A token that could add header lines is no sign-in.
    if (!info.mLoggedIn || !info.mToken.Valid() || !AccountManager::IsUsableToken(info.mToken->CString())) {
        return false;
    }
    const std::string bearer = std::string("Bearer ") + info.mToken->CString();
    headers.push_back(StringObject::CreateFromCString("Authorization", GetPool()));
    headers.push_back(StringObject::CreateFromStdString(bearer, GetPool()));
    headers.push_back(StringObject::CreateFromCString("Content-Type", GetPool()));
    headers.push_back(StringObject::CreateFromCString("application/json", GetPool()));
    return true;
}

// The id is -1 whenever a failure is returned, so no earlier id can be mistaken for this
// request's.
KestrineHubLoader::Failure KestrineHubLoader::StartRequest(const std::string& path, const char* body,
                                                           const char* contentRange, int32_t* id)
{
    *id = -1;
    std::vector<Handle<StringObject>> headers;
    if (!BuildAuthHeaders(headers)) {
        return kNotSignedIn;
    }
    Handle<NetworkManager> network = GetNetworkManager();
    if (!network.Valid()) {
        return kUnreachable;
    }
    const std::string url = OnlineServiceSettings::GetHubBaseAddress() + path;
    // A range selects the upload and body is then ignored. The range sent is mChunkStart and
    // mChunkLength, which must be set beforehand and agree with the header text.
    if (contentRange != nullptr) {
        headers.push_back(StringObject::CreateFromCString("Content-Range", GetPool()));
        headers.push_back(StringObject::CreateFromCString(contentRange, GetPool()));
        *id = network->UploadFileRange(url.c_str(), headers, mPackagePath.c_str(), mChunkStart, mChunkLength);
    } else {
        // An invalid handle makes this a GET. A body of "{}" still makes it a POST, which the
        // version and publish steps rely on.
        Handle<StringObject> text =
            body != nullptr ? StringObject::CreateFromCString(body, GetPool()) : Handle<StringObject>();
        *id = network->MakeAsyncRequest(url.c_str(), headers, text);
    }
    return *id >= 0 ? kNoFailure : kUnreachable;
}

// Callers set mState before calling. Setting it afterwards would overwrite the kFailed that Fail
// leaves when nothing could be sent.
void KestrineHubLoader::StartRunRequest(const std::string& path, const char* body, const char* contentRange)
{
    const Failure failure = StartRequest(path, body, contentRange, &mRequest);
    if (failure != kNoFailure) {
        Fail(failure);
    }
}

// Used at the start of the upload and again after a conflict, so the upload resumes from what the
// service reports instead of from a local guess.
void KestrineHubLoader::StartOffsetQuery()
{
    mState = kAskingOffset;
    const std::string path = "/upload/" + EncodeSegment(mAddress) + "/offset?total=" + std::to_string(mTotalSize);
    StartRunRequest(path, nullptr, nullptr);
}

void KestrineHubLoader::StartNextChunk()
{
    // Kept apart from mOffset so that HandleChunkReply can tell whether the reply moved the offset
    // on. A 150 MiB package goes out as chunks of 64, 64 and 22 MiB.
    mChunkStart = mOffset;
    mChunkLength = std::min(mTotalSize - mOffset, kChunkSize);
    mState = kUploading;
    const std::string range = ChunkRange(mChunkStart, mTotalSize);
    StartRunRequest("/upload/" + EncodeSegment(mAddress), nullptr, range.c_str());
}

void KestrineHubLoader::StartExtract()
{
    mState = kAskingVersion;
    StartRunRequest("/packages/" + EncodeSegment(mAddress) + "/versions", "{}", nullptr);
}

// mVersion must already hold the name from the version reply. It is encoded like the address
// because it is text chosen by the service.
void KestrineHubLoader::StartPublish()
{
    mState = kGoingLive;
    StartRunRequest("/publish/" + EncodeSegment(mAddress) + "/" + EncodeSegment(mVersion), "{}", nullptr);
}

void KestrineHubLoader::Update()
{
    // Replies arrive as completion events during the frame.
    if (mState >= kAskingOffset && mState <= kGoingLive) {
        ReportProgress();
    }
}

void KestrineHubLoader::ReceiveRunReply(int32_t id)
{
    const Reply reply = ReadReply(id);
    // Reset before the reply is handled, because handling it normally starts the next request and
    // stores that id in mRequest. For the same reason the clearing below uses the local id.
    mRequest = -1;
    HandleReply(reply.status, BodyOf(reply));
    ClearRequest(id);
}

void KestrineHubLoader::HandleReply(int64_t status, const std::string& body)
{
    // 403, 401 and 0 mean the same at every step, so they are settled before the state is looked
    // at. Only the body text tells the two kinds of 403 apart.
    if (status == 403) {
        Fail(body.find("under review") != std::string::npos ? kUnderReview : kAddressTaken);
        return;
    }
    if (status == 401) {
        Fail(kNotSignedIn);
        return;
    }
    if (status == 0) {
        Fail(kUnreachable);
        return;
    }
    JsonDocument document;
    switch (mState) {
    case kAskingOffset:
        HandleOffsetReply(body);
        break;
    case kUploading:
        HandleChunkReply(status, body);
        break;
    case kAskingVersion:
        if (status == 422) {
            Fail(kPackageRejected);
        } else if ((status == 200 || status == 201) && ParseObject(body, document) && document.HasMember("version") &&
                   document["version"].IsString()) {
            mVersion = document["version"].GetString();
            StartPublish();
        } else {
            Fail(kUnexpectedReply);
        }
        break;
    case kGoingLive:
        if (status != 200) {
            Fail(kUnexpectedReply);
            break;
        }
        // A reply that cannot be read still means the version is live.
        if (ParseObject(body, document) && document.HasMember("serving") && document["serving"].IsBool()) {
            mServing = document["serving"].GetBool();
        }
        Finish();
        break;
    default:
        break;
    }
}

void KestrineHubLoader::HandleOffsetReply(const std::string& body)
{
    uint64_t offset = 0;
    if (!ReadOffset(body, offset)) {
        Fail(kUnexpectedReply);
        return;
    }
    // An offset past the end cannot be the service's copy of this package: start again.
    mOffset = offset <= mTotalSize ? offset : 0;
    // The service already holds the whole package, so no chunk is sent and the run goes straight
    // to the version.
    if (mOffset == mTotalSize) {
        StartExtract();
    } else {
        StartNextChunk();
    }
}

void KestrineHubLoader::HandleChunkReply(int64_t status, const std::string& body)
{
    uint64_t offset = 0;
    const bool conflict = status == 409;
    // A conflict's body is not read; its offset comes from the new query instead. Other replies
    // need both status 200 and a readable offset.
    if (!conflict && (status != 200 || !ReadOffset(body, offset))) {
        Fail(kUnexpectedReply);
        return;
    }
    // A service that keeps asking again, or never moves the offset on, would loop for ever.
    const bool repeated = conflict || offset <= mChunkStart;
    // HandleOffsetReply leaves this count alone, so a cycle of conflict, query and conflict still
    // adds up. Eight repeats in a row are tolerated and the ninth fails the run; a chunk that
    // moves the offset on sets it back to 0.
    mRepeats = repeated ? mRepeats + 1 : 0;
    if (mRepeats > kMaxRepeats) {
        Fail(kUnexpectedReply);
        return;
    }
    if (conflict) {
        StartOffsetQuery();
        return;
    }
    // The service's figure decides, not the length sent: if a chunk from 64 MiB is answered with
    // 80 MiB, the next one starts at 80 MiB.
    mOffset = offset;
    if (mOffset < mTotalSize) {
        StartNextChunk();
    } else {
        StartExtract();
    }
}

void KestrineHubLoader::Finish()
{
    HideProgressBar();
    mState = kDone;
    mRequest = -1;
    // When the game is not served the page stays closed, and GetOutcomeText explains why.
    if (mServing) {
        if (Handle<Device> device = RootServices::Of<Device>(GetPool()); device.Valid()) {
            device->OpenURL(mPublicPage.c_str());
        }
    }
}

void KestrineHubLoader::Fail(Failure failure)
{
    // Must be tested before the state changes, since kFailed itself is greater than
    // kWaitingForPackage.
    if (mState > kWaitingForPackage) {
        HideProgressBar();
    }
    mState = kFailed;
    mFailure = failure;
    Forget(mRequest);
}

// Leaves a run in progress alone. mFailure is kept, so its text remains readable until the next
// BeginExport.
void KestrineHubLoader::Acknowledge()
{
    if (mState == kDone || mState == kFailed) {
        mState = kIdle;
    }
}

void KestrineHubLoader::HideProgressBar() const
{
    if (Handle<Editor> editor = RootServices::Of<Editor>(GetPool()); editor.Valid()) {
        editor->HideProgressBar();
    }
}

void KestrineHubLoader::ReportProgress() const
{
    if (Handle<Editor> editor = RootServices::Of<Editor>(GetPool()); editor.Valid()) {
        editor->SetProgressBarStatus(GetStatusText(), GetProgress());
    }
}

const char* KestrineHubLoader::GetStatusText() const
{
    return TextOf(kStatusTexts, mState);
}

float KestrineHubLoader::GetProgress() const
{
    // Adds the part of the current chunk already sent to what the service holds: with 64 of 150
    // MiB held and half of a 64 MiB chunk sent, (64 + 32) / 150 gives 0.64. The size test avoids a
    // division by zero.
    if (mState == kUploading && mTotalSize > 0) {
        Handle<NetworkManager> network = GetNetworkManager();
        const uint64_t sent = mRequest >= 0 && network.Valid()
                                  ? uint64_t(network->GetUploadProgress(mRequest) * float(mChunkLength))
                                  : uint64_t(0);
        return float(mOffset + sent) / float(mTotalSize);
    }
    // The last two steps come after the upload and show a full bar; an offset query shows an empty
    // one, even after a conflict midway.
    return mState == kAskingVersion || mState == kGoingLive ? 1.0f : 0.0f;
}

const char* KestrineHubLoader::GetFailureText() const
{
    return TextOf(kFailureTexts, mFailure);
}

const char* KestrineHubLoader::GetOutcomeText() const
{
    return mState == kDone && !mServing
               ? "Uploaded, but this game is offline so nobody can reach it yet. Change its status on KestrineHub "
                 "to put it back."
               : "";
}

// Address check ------------------------------------------------------------------

void KestrineHubLoader::CheckAddress(const char* address)
{
    Forget(mAddressRequest);  // an earlier check is forgotten
    mAddressResult = kNotChecked;
    // An empty address sends nothing and leaves the result at kNotChecked, whose text is empty.
    if (address == nullptr || address[0] == '\0') {
        return;
    }
    const Failure failure =
        StartRequest("/packages/" + EncodeSegment(address) + "/available", nullptr, nullptr, &mAddressRequest);
    // Not being signed in counts as not checked, so no connection error is shown for it; other
    // failures to send become kCheckFailed.
    mAddressResult = failure == kNoFailure ? kChecking : failure == kNotSignedIn ? kNotChecked : kCheckFailed;
}

void KestrineHubLoader::ReceiveAddressReply(int32_t id)
{
    const Reply reply = ReadReply(id);
    const std::string body = BodyOf(reply);
    mAddressRequest = -1;
    JsonDocument document;
    // Apart from status 0, the body alone decides: without a boolean "available" the check counts
    // as failed, never as taken.
    if (reply.status == 0 || body.empty() || !ParseObject(body, document) || !document.HasMember("available") ||
        !document["available"].IsBool()) {
        mAddressResult = kCheckFailed;
    } else if (document["available"].GetBool()) {
        mAddressResult = kAvailable;
    } else {
        // Only this exact reason means reserved; a missing or different one is reported as taken.
        const bool reserved = document.HasMember("reason") && document["reason"].IsString() &&
                              std::string(document["reason"].GetString()) == "name reserved";
        mAddressResult = reserved ? kReserved : kTaken;
    }
    ClearRequest(id);
}

const char* KestrineHubLoader::GetAddressText() const
{
    return TextOf(kAddressTexts, mAddressResult);
}

} // namespace KS

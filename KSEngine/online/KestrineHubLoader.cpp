#include "online/KestrineHubLoader.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <mutex>

#include "core/JobManager.h"
#include "core/ObjectTracker.h"
#include "core/PosixFile.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "editor/Editor.h"
#include "input/Device.h"
#include "online/AccountManager.h"
#include "online/PublishingRequest.h"

namespace KS {

namespace {

std::mutex sServiceAddressMutex;
std::string sServiceAddress;  // guarded by sServiceAddressMutex

const char* const kStatusTexts[] = {"",
                                    "",
                                    "Contacting KestrineHub...",
                                    "Uploading...",
                                    "Unpacking on the server...",
                                    "Going live...",
                                    "",
                                    ""};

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
    return index >= 0 && size_t(index) < N ? texts[index] : "";
}

// The body as a JSON object; false for anything else.
bool ParseObject(const std::string& body, rapidjson::Document& document)
{
    document.Parse(body.c_str(), body.size());
    return !document.HasParseError() && document.IsObject();
}

bool ReadOffset(const std::string& body, uint64_t& offset)
{
    rapidjson::Document document;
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

void KestrineHubLoader::SetServiceAddress(const char* address)
{
    std::lock_guard<std::mutex> lock(sServiceAddressMutex);
    sServiceAddress = address != nullptr ? address : "";
}

std::string KestrineHubLoader::GetServiceAddress()
{
    std::lock_guard<std::mutex> lock(sServiceAddressMutex);
    return sServiceAddress;
}

std::string KestrineHubLoader::EncodeSegment(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += char(c);
        } else {
            encoded += '%';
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

std::string KestrineHubLoader::ChunkRange(uint64_t offset, uint64_t totalSize)
{
    const uint64_t length = std::min(totalSize - offset, kChunkSize);
    char range[96];
    std::snprintf(range, sizeof range, "bytes %llu-%llu/%llu", (unsigned long long)offset,
                  (unsigned long long)(offset + length - 1), (unsigned long long)totalSize);
    return range;
}

void KestrineHubLoader::Init()
{
    Object::Init();
    mState = kIdle;
    mFailure = kNoFailure;
    mRequest = Handle<PublishingRequest>();
    mAddress.clear();
    mPackagePath.clear();
    mVersion.clear();
    mPublicPage.clear();
    mTotalSize = mOffset = mChunkStart = mChunkLength = 0;
    mServing = true;
    mAddressRequest = Handle<PublishingRequest>();
    mAddressResult = kNotChecked;
}

// Publishing run -----------------------------------------------------------------

void KestrineHubLoader::BeginExport(const char* address, const char* packagePath)
{
    mFailure = kNoFailure;
    mRequest = Handle<PublishingRequest>();
    mTotalSize = 0;
    mOffset = 0;
    mRepeats = 0;
    mServing = true;
    mAddress = address != nullptr ? address : "";
    mPackagePath = packagePath != nullptr ? packagePath : "";
    mPublicPage = GetServiceAddress() + "/p/" + EncodeSegment(mAddress) + "/";
    mVersion.clear();
    std::vector<std::string> headers;
    if (!BuildAuthHeaders(headers)) {
        Fail(kNotSignedIn);
    } else if (mAddress.empty()) {
        Fail(kNoAddress);
    } else {
        mState = kWaitingForPackage;
    }
}

void KestrineHubLoader::ExportFinished()
{
    if (mState != kWaitingForPackage) {
        return;
    }
    uint64_t size = 0;
    if (!PosixFile::RegularFileSize(mPackagePath.c_str(), &size) || size == 0) {
        Fail(kUnreadablePackage);
        return;
    }
    mTotalSize = size;
    if (Handle<Editor> editor = RootServices::Of<Editor>(GetPool()); editor.Valid()) {
        editor->ShowProgressBar("Publishing");
    }
    StartOffsetQuery();
}

bool KestrineHubLoader::BuildAuthHeaders(std::vector<std::string>& headers) const
{
    Handle<AccountManager> account = RootServices::Of<AccountManager>(GetPool());
    if (!account.Valid()) {
        return false;
    }
    const AccountManager::AccountInfo info = account->GetAccountInfo();
    if (!info.mLoggedIn) {
        return false;
    }
    headers.push_back("Authorization");
    headers.push_back(std::string("Bearer ") + (info.mToken.Valid() ? info.mToken->CString() : ""));
    headers.push_back("Content-Type");
    headers.push_back("application/json");
    return true;
}

Handle<PublishingRequest> KestrineHubLoader::StartRequest(int32_t method, const std::string& path, const char* body,
                                                          const char* contentRange)
{
    std::vector<std::string> headers;
    if (!BuildAuthHeaders(headers)) {
        return Handle<PublishingRequest>();
    }
    if (contentRange != nullptr) {
        headers.push_back("Content-Range");
        headers.push_back(contentRange);
    }
    Handle<PublishingRequest> request(ObjectTracker::GetInstance()->CreateObject<PublishingRequest>(GetPool()));
    request->Setup(PublishingRequest::Method(method), GetServiceAddress() + path, headers, body != nullptr ? body : "");
    if (method == PublishingRequest::kPutFileRange) {
        request->SetFileRange(mPackagePath, mChunkStart, mChunkLength);
    }
    Handle<JobManager> jobs = RootServices::Of<JobManager>(GetPool());
    if (jobs.Valid()) {
        jobs->AddJob(request);
    } else {
        request->ProcessSingleItem();  // no workers to hand it to: it ends here
    }
    return request;
}

void KestrineHubLoader::StartOffsetQuery()
{
    mState = kAskingOffset;
    const std::string path = "/upload/" + EncodeSegment(mAddress) + "/offset?total=" + std::to_string(mTotalSize);
    mRequest = StartRequest(PublishingRequest::kGet, path, nullptr, nullptr);
    if (!mRequest.Valid()) {
        Fail(kNotSignedIn);
    }
}

void KestrineHubLoader::StartNextChunk()
{
    mChunkStart = mOffset;
    mChunkLength = std::min(mTotalSize - mOffset, kChunkSize);
    mState = kUploading;
    const std::string range = ChunkRange(mChunkStart, mTotalSize);
    mRequest = StartRequest(PublishingRequest::kPutFileRange, "/upload/" + EncodeSegment(mAddress), nullptr,
                            range.c_str());
    if (!mRequest.Valid()) {
        Fail(kNotSignedIn);
    }
}

void KestrineHubLoader::StartExtract()
{
    mState = kAskingVersion;
    mRequest = StartRequest(PublishingRequest::kPost, "/packages/" + EncodeSegment(mAddress) + "/versions", "{}",
                            nullptr);
    if (!mRequest.Valid()) {
        Fail(kNotSignedIn);
    }
}

void KestrineHubLoader::StartPublish()
{
    mState = kGoingLive;
    mRequest = StartRequest(PublishingRequest::kPost,
                            "/publish/" + EncodeSegment(mAddress) + "/" + EncodeSegment(mVersion), "{}", nullptr);
    if (!mRequest.Valid()) {
        Fail(kNotSignedIn);
    }
}

void KestrineHubLoader::Update()
{
    UpdateAddressCheck();
    if (mState < kAskingOffset || mState > kGoingLive) {
        return;
    }
    ReportProgress();
    if (!mRequest.Valid() || !mRequest->Complete()) {
        return;
    }
    Handle<PublishingRequest> done = mRequest;
    mRequest = Handle<PublishingRequest>();
    HandleReply(done->GetStatusCode(), done->GetBody());
}

void KestrineHubLoader::HandleReply(int64_t status, const std::string& body)
{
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
    rapidjson::Document document;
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
    if (!conflict && (status != 200 || !ReadOffset(body, offset))) {
        Fail(kUnexpectedReply);
        return;
    }
    // A service that keeps asking again, or never moves the offset on, would loop for ever.
    const bool repeated = conflict || offset <= mChunkStart;
    mRepeats = repeated ? mRepeats + 1 : 0;
    if (mRepeats > kMaxRepeats) {
        Fail(kUnexpectedReply);
        return;
    }
    if (conflict) {
        StartOffsetQuery();
        return;
    }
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
    mRequest = Handle<PublishingRequest>();
    if (mServing) {
        if (Handle<Device> device = RootServices::Of<Device>(GetPool()); device.Valid()) {
            device->OpenURL(mPublicPage.c_str());
        }
    }
}

void KestrineHubLoader::Fail(Failure failure)
{
    if (mState > kWaitingForPackage) {
        HideProgressBar();
    }
    mState = kFailed;
    mFailure = failure;
    mRequest = Handle<PublishingRequest>();
}

void KestrineHubLoader::Cancel()
{
    if (mState >= kWaitingForPackage && mState <= kGoingLive) {
        HideProgressBar();
    }
    // A request still running finishes on its worker; its reply is never read.
    mState = kIdle;
    mRequest = Handle<PublishingRequest>();
}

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
    if (mState == kUploading && mTotalSize > 0) {
        const uint64_t sent =
            mRequest.Valid() ? uint64_t(mRequest->GetUploadProgress() * float(mChunkLength)) : uint64_t(0);
        return float(mOffset + sent) / float(mTotalSize);
    }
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
    mAddressRequest = Handle<PublishingRequest>();  // an earlier check is forgotten
    mAddressResult = kNotChecked;
    if (address == nullptr || address[0] == '\0') {
        return;
    }
    mAddressRequest =
        StartRequest(PublishingRequest::kGet, "/packages/" + EncodeSegment(address) + "/available", nullptr, nullptr);
    mAddressResult = mAddressRequest.Valid() ? kChecking : kNotChecked;
}

void KestrineHubLoader::UpdateAddressCheck()
{
    if (!mAddressRequest.Valid() || !mAddressRequest->Complete()) {
        return;
    }
    Handle<PublishingRequest> done = mAddressRequest;
    mAddressRequest = Handle<PublishingRequest>();
    rapidjson::Document document;
    if (done->GetStatusCode() == 0 || done->GetBody().empty() || !ParseObject(done->GetBody(), document) ||
        !document.HasMember("available") || !document["available"].IsBool()) {
        mAddressResult = kCheckFailed;
    } else if (document["available"].GetBool()) {
        mAddressResult = kAvailable;
    } else {
        const bool reserved = document.HasMember("reason") && document["reason"].IsString() &&
                              std::string(document["reason"].GetString()) == "name reserved";
        mAddressResult = reserved ? kReserved : kTaken;
    }
}

const char* KestrineHubLoader::GetAddressText() const
{
    return TextOf(kAddressTexts, mAddressResult);
}

} // namespace KS

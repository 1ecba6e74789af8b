/*
 * Carries out one HTTP request as a blocking libcurl transfer on the thread that runs the job.
 * Setup, and SetFileRange for a PUT, fill plain members before the job is handed over;
 * ProcessSingleItem then runs Perform, whose callbacks get the request as their context pointer.
 * Setting mComplete last, with release order, is what lets another thread read the reply and
 * status without a lock once Complete returns true. A refused or failed request ends complete as
 * well, with status 0 and an empty reply.
 */
#include "online/PublishingRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "core/Log.h"
#include "core/PosixFile.h"

namespace KS {

namespace {

constexpr size_t kMaxReplyBytes = 1 << 20;  // the service answers with small JSON objects
constexpr long kConnectSeconds = 30;
// A transfer that moves under one byte a second for this long has stalled.
constexpr long kStallSeconds = 60;

void InitialiseCurlOnce()
{
    // Several workers may send their first request together; call_once lets one run the global
    // set-up and makes the others wait until it is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool PublishingRequest::AddressAllowed(const std::string& url)
{
    static const std::string kSecure = "https://";
    static const std::string kLocal = "http://127.0.0.1:";
    if (url.compare(0, kSecure.size(), kSecure) == 0) {
        return true;
    }
    if (url.compare(0, kLocal.size(), kLocal) != 0) {
        return false;
    }
    // A port, then the path: nothing that could make another host of it ("127.0.0.1:80@elsewhere").
    size_t end = kLocal.size();
    while (end < url.size() && url[end] >= '0' && url[end] <= '9') {
        ++end;
    }
    return end > kLocal.size() && (end == url.size() || url[end] == '/');
}

void PublishingRequest::Setup(Method method, const std::string& url, const std::vector<std::string>& headers,
                              const std::string& body)
{
    mMethod = method;
    mUrl = url;
    mHeaders = headers;
    mBody = body;
    mReply.clear();
    mStatus = 0;
    // Makes the object ready for another run, so Setup must not be called while a worker is still
    // performing the last one.
    mComplete.store(false, std::memory_order_release);
}

void PublishingRequest::SetFileRange(const std::string& path, uint64_t offset, uint64_t length)
{
    mFilePath = path;
    mOffset = offset;
    mLength = length;
}

size_t PublishingRequest::ReceiveBody(char* data, size_t size, size_t count, void* context)
{
    auto* request = static_cast<PublishingRequest*>(context);
    const size_t bytes = size * count;
    // Tested before appending, so the reply never grows past the limit. Returning fewer bytes than
    // were offered makes libcurl fail the transfer, and Perform then drops the part already
    // received.
    if (request->mReply.size() + bytes > kMaxReplyBytes) {
        return 0;  // ends the transfer: no reply of the service is this large
    }
    request->mReply.append(data, bytes);
    return bytes;
}

size_t PublishingRequest::SendFileRange(char* data, size_t size, size_t count, void* context)
{
    auto* request = static_cast<PublishingRequest*>(context);
    // Limits the last read to the range: with a 65536-byte buffer and a 100000-byte range, the
    // calls want 65536, then 34464, then 0, which tells libcurl the body is finished.
    const size_t wanted = size_t(std::min<uint64_t>(size * count, request->mLength - request->mSent));
    if (wanted == 0) {
        return 0;
    }
    const size_t got = PosixFile::ReadAt(request->mFile, reinterpret_cast<uint8_t*>(data), wanted,
                                         int64_t(request->mOffset + request->mSent));
    if (got == 0) {
        return CURL_READFUNC_ABORT;  // the file shrank or cannot be read
    }
    // Advances by what was really read, so after a short read the next call goes on from the right
    // offset.
    request->mSent += uint64_t(got);
    return size_t(got);
}

int PublishingRequest::ReportProgress(void* context, int64_t downTotal, int64_t downNow, int64_t upTotal,
                                      int64_t upNow)
{
    (void)downTotal;
    (void)downNow;
    auto* request = static_cast<PublishingRequest*>(context);
    // The total is 0 when there is no body to send or its size is not yet known; dividing by it
    // must be avoided.
    if (upTotal > 0) {
        request->mUploadProgress.store(float(double(upNow) / double(upTotal)), std::memory_order_relaxed);
    }
    // A value other than 0 would make libcurl abort the transfer.
    return 0;
}

void PublishingRequest::ProcessSingleItem()
{
    // A finished request is not sent again until Setup clears the flag.
    if (!Complete()) {
        Perform();
        mComplete.store(true, std::memory_order_release);
    }
}

void PublishingRequest::Perform()
{
    if (!AddressAllowed(mUrl)) {
        KS_ERROR("Publishing request refused: only https addresses are used");
        return;
    }
    InitialiseCurlOnce();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        KS_ERROR("Publishing request not sent: out of memory");
        return;
    }
    struct curl_slist* headers = nullptr;
    // Takes the entries in pairs; a last name without a value is left out, so three entries give
    // one line.
    for (size_t i = 0; i + 1 < mHeaders.size(); i += 2) {
        const std::string line = mHeaders[i] + ": " + mHeaders[i + 1];
        struct curl_slist* grown = curl_slist_append(headers, line.c_str());
        // On failure curl_slist_append returns null and leaves the old list as it was; overwriting
        // the pointer would lose that list and leak it.
        if (grown != nullptr) {
            headers = grown;
        }
    }
    curl_easy_setopt(curl, CURLOPT_URL, mUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to an address AddressAllowed never saw, so it is not followed, and a
    // 3xx status is returned like any other.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which is not thread-safe on a job
    // worker.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // No total time is set, so a large upload may take as long as it needs while bytes keep
    // moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &PublishingRequest::ReceiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &PublishingRequest::ReportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only when this is 0; the default is 1.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    bool ready = true;
    if (mMethod == kPost) {
        // libcurl keeps this pointer and does not copy the text, so mBody must stay unchanged
        // until the transfer ends. The explicit size lets a body hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, mBody.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(mBody.size()));
    } else if (mMethod == kPutFileRange) {
        uint64_t size = 0;
        mFile = PosixFile::OpenRegularForReading(mFilePath.c_str(), &size);
        // The whole range must lie in the file before anything is sent: offset 600 with length 400
        // fits a file of 1000 bytes, length 401 does not.
        ready = mFile >= 0 && size >= mOffset + mLength;
        mSent = 0;
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &PublishingRequest::SendFileRange);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mLength));
    }
    // A file that cannot be used takes the same failure path as a broken transfer, without
    // connecting, so the clean-up below still runs.
    const CURLcode result = ready ? curl_easy_perform(curl) : CURLE_READ_ERROR;
    long status = 0;
    if (result == CURLE_OK) {
        // An HTTP error such as 404 is still CURLE_OK here, so its status and body are both kept
        // for the caller.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    } else {
        // Only the reason: the address may carry the game's name, never a token.
        KS_ERROR("Publishing request failed: %s", curl_easy_strerror(result));
        mReply.clear();
    }
    mStatus = status;
    if (mFile >= 0) {
        PosixFile::Close(mFile);
        mFile = -1;
    }
    // The easy handle refers to this list rather than a copy, so it can be freed only after the
    // transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

} // namespace KS

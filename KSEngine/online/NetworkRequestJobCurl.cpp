/*
 * Runs the job's transfers on one libcurl multi handle. MakeRequest turns a record into an easy
 * handle that carries the record's address; PerformTransfers advances the handles and passes each
 * ended one to the base class for its status and completion. The callbacks fill the record or read
 * its upload file, and take no lock because they run inside a step that holds it. An easy handle
 * is always released before the header list and file of its record, which it may use until then.
 */
#include "online/NetworkRequestJobCurl.h"

#include <curl/curl.h>

#include <algorithm>

#include "core/Log.h"
#include "core/PosixFile.h"

namespace KS {

namespace {

constexpr long kMaxConnections = NetworkRequestJob::kMaxInFlight;

// Every option is checked; the first failure fails the whole set-up.
template <typename Value>
bool SetOption(CURL* easy, CURLoption option, Value value)
{
    // The value goes through a variadic call that converts nothing, so its type has to be exactly
    // what the option expects. Hence the 0L and 1L and the casts to long and curl_off_t at the
    // call sites.
    CURLcode result = curl_easy_setopt(easy, option, value);
    if (result != CURLE_OK) {
        KS_ERROR("HTTP request: option %d refused: %s", int(option), curl_easy_strerror(result));
        return false;
    }
    return true;
}

} // namespace

void NetworkRequestJobCurl::Init()
{
    NetworkRequestJob::Init();
    mMulti = curl_multi_init();
    if (mMulti == nullptr) {
        KS_ERROR("HTTP requests: no multi handle; every request will fail");
        return;
    }
    // This bounds the idle connections kept for reuse, not the number of transfers, so a refusal
    // is only logged.
    CURLMcode result = curl_multi_setopt(mMulti, CURLMOPT_MAXCONNECTS, kMaxConnections);
    if (result != CURLM_OK) {
        KS_ERROR("HTTP requests: connection cache size refused: %s", curl_multi_strerror(result));
    }
}

void NetworkRequestJobCurl::Shutdown()
{
    {
        // The inner block ends the lock before the base Shutdown, which takes the same mutex
        // itself.
        ScopedObjectMutex lock(mMutex);
        // ReleaseHandle removes the handle from the list, which is what ends this loop. The multi
        // handle goes last, after every easy handle has left it.
        while (!mTransfers.empty()) {
            ReleaseHandle(mTransfers.back());
        }
        if (mMulti != nullptr) {
            curl_multi_cleanup(mMulti);
            mMulti = nullptr;
        }
    }
    NetworkRequestJob::Shutdown();
}

void NetworkRequestJobCurl::ReleaseHandle(void* easy)
{
    // An easy handle must leave the multi handle before it is cleaned up.
    if (mMulti != nullptr) {
        curl_multi_remove_handle(mMulti, easy);
    }
    curl_easy_cleanup(easy);
    mTransfers.erase(std::remove(mTransfers.begin(), mTransfers.end(), easy), mTransfers.end());
}

std::vector<std::string> NetworkRequestJobCurl::BuildHeaderLines(const std::vector<Handle<StringObject>>& headers)
{
    std::vector<std::string> lines;
    // Each step takes a name and its value: "Accept", "text/plain" gives "Accept: text/plain". A
    // list of one entry is taken as a finished line and gets no colon; in a longer odd list the
    // last name gets an empty value.
    for (size_t index = 0; index < headers.size(); index += 2) {
        std::string line = headers[index].Valid() ? headers[index]->CString() : "";
        if (headers.size() >= 2) {
            line += ": ";
        }
        if (index + 1 < headers.size() && headers[index + 1].Valid()) {
            line += headers[index + 1]->CString();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Starting a transfer

bool NetworkRequestJobCurl::MakeRequest(Request& request)
{
    if (mMulti == nullptr || !request.mURL.Valid()) {
        return false;
    }
    if (!HeadersAreSafe(request.mHeaders)) {
        KS_ERROR("HTTP request %d refused: a header holds a line break or NUL", request.mID);
        CleanUpCompletedRequest(request);
        return false;
    }
    // The bounds are copied because the callbacks see only the record, and so a later SetLimits
    // does not change them in mid-transfer.
    request.mMaxResponseBytes = LimitsLocked().maxResponseBytes;
    request.mMaxHeaderBytes = LimitsLocked().maxResponseHeaderBytes;
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        KS_ERROR("HTTP request %d: no transfer handle", request.mID);
        return false;
    }
    if (!ConfigureTransfer(easy, request)) {
        // The handle goes first, since it may already refer to the header list that the next call
        // frees.
        curl_easy_cleanup(easy);
        CleanUpCompletedRequest(request);
        return false;
    }
    CURLMcode added = curl_multi_add_handle(mMulti, easy);
    if (added != CURLM_OK) {
        KS_ERROR("HTTP request %d: not started: %s", request.mID, curl_multi_strerror(added));
        curl_easy_cleanup(easy);
        CleanUpCompletedRequest(request);
        return false;
    }
    mTransfers.push_back(easy);
    return true;
}

bool NetworkRequestJobCurl::ConfigureTransfer(void* handle, Request& request)
{
    CURL* easy = static_cast<CURL*>(handle);
    const NetworkRequestLimits& limits = LimitsLocked();
    // The || binds tighter than the ?:, so either condition alone admits plain http.
    const char* protocols = limits.allowPlainHttp || request.mToLocalService ? "http,https" : "https";
    // libcurl keeps these pointers to the record and its mID for the whole transfer. They stay
    // good because records do not move and ClearRequest refuses unfinished ones. The low-speed
    // pair ends a transfer that stays under one byte per second for stallSeconds.
    bool ok = SetOption(easy, CURLOPT_WRITEFUNCTION, &NetworkRequestJobCurl::WriteCallback) &&
              SetOption(easy, CURLOPT_WRITEDATA, static_cast<void*>(&request)) &&
              SetOption(easy, CURLOPT_URL, request.mURL->CString()) &&
              SetOption(easy, CURLOPT_PRIVATE, static_cast<void*>(&request.mID)) &&
              SetOption(easy, CURLOPT_HEADERFUNCTION, &NetworkRequestJobCurl::HeaderCallback) &&
              SetOption(easy, CURLOPT_HEADERDATA, static_cast<void*>(&request)) &&
              SetOption(easy, CURLOPT_PROTOCOLS_STR, protocols) &&
              // Headers carry access tokens: a redirect must not take them to another address.
              SetOption(easy, CURLOPT_FOLLOWLOCATION, 0L) &&
              SetOption(easy, CURLOPT_NOSIGNAL, 1L) &&
              SetOption(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs)) &&
              SetOption(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) &&
              SetOption(easy, CURLOPT_LOW_SPEED_TIME, long(limits.stallSeconds)) &&
              SetOption(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxResponseBytes));
    if (!ok) {
        return false;
    }
    if (!request.mHeaders.empty()) {
        for (const std::string& line : BuildHeaderLines(request.mHeaders)) {
            // A failed append returns null and leaves the old list intact. Keeping the result
            // apart means mHeaderList still points to that list, and the caller's clean-up can
            // free it.
            curl_slist* appended = curl_slist_append(request.mHeaderList, line.c_str());
            if (appended == nullptr) {
                return false;
            }
            request.mHeaderList = appended;
        }
        // libcurl does not copy this list, so it has to outlive the transfer;
        // CleanUpCompletedRequest frees it.
        if (!SetOption(easy, CURLOPT_HTTPHEADER, request.mHeaderList)) {
            return false;
        }
    }
    if (request.mMethod == kMethodUpload) {
        // A file that cannot be read fails the request: sending the upload
        // address a plain GET instead could be taken for a stored chunk.
        if (!OpenUploadFile(request)) {
            return false;
        }
        ok = SetOption(easy, CURLOPT_UPLOAD, 1L) &&
             SetOption(easy, CURLOPT_READFUNCTION, &NetworkRequestJobCurl::ReadCallback) &&
             SetOption(easy, CURLOPT_READDATA, static_cast<void*>(&request)) &&
             SetOption(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.mFileLength));
    } else {
        // Only requests other than uploads get a total time limit. An upload may take as long as
        // its size needs, provided it does not stall.
        ok = SetOption(easy, CURLOPT_TIMEOUT_MS, long(limits.totalTimeoutMs));
        if (ok && request.mBody.Valid()) {
            // Setting the post fields is what turns the request into a POST, and libcurl takes its
            // own copy of the body.
            ok = SetOption(easy, CURLOPT_COPYPOSTFIELDS, request.mBody->CString());
        }
    }
    if (ok && request.mCookies.Valid()) {
        ok = SetOption(easy, CURLOPT_COOKIE, request.mCookies->CString());
    }
    return ok;
}

bool NetworkRequestJobCurl::OpenUploadFile(Request& request)
{
    if (!request.mFilePath.Valid()) {
        return false;
    }
    uint64_t size = 0;
    int file = PosixFile::OpenRegularForReading(request.mFilePath->CString(), &size);
    if (file < 0) {
        KS_ERROR("HTTP upload %d: cannot read %s", request.mID, request.mFilePath->CString());
        return false;
    }
    // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow. For a file of 100 bytes, offset 90 with length 20 is refused because only 10
    // bytes remain.
    if (request.mFileOffset > size || request.mFileLength > size - request.mFileOffset) {
        KS_ERROR("HTTP upload %d: range past the end of %s", request.mID, request.mFilePath->CString());
        PosixFile::Close(file);
        return false;
    }
    request.mFile = file;
    request.mBytesSent.store(0);
    return true;
}

// ---------------------------------------------------------------------------
// Steps

int32_t NetworkRequestJobCurl::PerformTransfers()
{
    if (mMulti == nullptr || mTransfers.empty()) {
        return 0;
    }
    int running = 0;
    CURLMcode performed = curl_multi_perform(mMulti, &running);
    if (performed != CURLM_OK) {
        KS_ERROR("HTTP requests: step failed: %s", curl_multi_strerror(performed));
    }
    int32_t completed = 0;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(mMulti, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        // Everything needed is read out before ReleaseHandle, because the message does not survive
        // the removal of its handle. The id pointer leads into the record, not into the handle.
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        int32_t* id = nullptr;
        long status = 0;
        bool known = curl_easy_getinfo(easy, CURLINFO_PRIVATE, &id) == CURLE_OK && id != nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
            status = 0;
        }
        int32_t requestID = known ? *id : -1;
        ReleaseHandle(easy);
        if (!known) {
            continue;
        }
        // A reply cut short, too large or timed out is no answer: the status
        // line alone does not make a reply.
        SetRequestStatus(requestID, result == CURLE_OK ? int32_t(status) : 0);
        MarkRequestComplete(requestID);
        ++completed;
    }
    return completed;
}

void NetworkRequestJobCurl::CleanUpCompletedRequest(Request& request)
{
    // Both fields are reset after release, so a second call for the same record, as after a failed
    // start or at shutdown, does nothing.
    if (request.mHeaderList != nullptr) {
        curl_slist_free_all(request.mHeaderList);
        request.mHeaderList = nullptr;
    }
    if (request.mFile >= 0) {
        PosixFile::Close(request.mFile);
        request.mFile = -1;
    }
}

// ---------------------------------------------------------------------------
// Callbacks, run inside a step with the job's lock held

size_t NetworkRequestJobCurl::WriteCallback(char* data, size_t size, size_t count, void* record)
{
    Request* request = static_cast<Request*>(record);
    size_t length = size * count;
    // The room left is the limit minus what is held, with the held size capped so the subtraction
    // cannot wrap. With a limit of 1000 and 900 held, a block of 200 exceeds the 100 left and is
    // refused whole; the request then ends with status 0.
    if (length > request->mMaxResponseBytes - std::min<uint64_t>(request->mResponse.size(), request->mMaxResponseBytes)) {
        return 0;  // over the bound: libcurl ends the transfer
    }
    request->mResponse.insert(request->mResponse.end(), data, data + length);
    return length;
}

size_t NetworkRequestJobCurl::HeaderCallback(char* data, size_t size, size_t count, void* record)
{
    Request* request = static_cast<Request*>(record);
    size_t length = size * count;
    // The count covers every header line, including those without a colon, and runs over the whole
    // transfer. Returning less than the length ends it.
    request->mResponseHeaderBytes += length;
    if (request->mResponseHeaderBytes > request->mMaxHeaderBytes) {
        return 0;
    }
    std::string line(data, length);
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return length;  // the status line and the blank line
    }
    // The split is at the first colon, so later colons stay in the value, and so does the space
    // after the first: "Set-Cookie: a=1; Path=/" is stored with the value " a=1; Path=/".
    std::string value = line.substr(colon + 1);
    if (value.size() >= 2) {
        value.resize(value.size() - 2);  // the line's CR LF
    }
    request->mResponseHeaders.push_back(line.substr(0, colon));
    request->mResponseHeaders.push_back(std::move(value));
    return length;
}

size_t NetworkRequestJobCurl::ReadCallback(char* data, size_t size, size_t count, void* record)
{
    Request* request = static_cast<Request*>(record);
    if (request == nullptr || request->mFile < 0) {
        return 0;
    }
    uint64_t sent = request->mBytesSent.load();
    // The file position follows from the bytes already sent. With offset 4096, length 1000 and 600
    // sent, at most 400 bytes are read, from position 4696. Once nothing is left, the 0 returned
    // tells libcurl that the body is complete.
    uint64_t left = sent < request->mFileLength ? request->mFileLength - sent : 0;
    size_t wanted = size_t(std::min<uint64_t>(uint64_t(size) * count, left));
    if (wanted == 0) {
        return 0;
    }
    size_t read = PosixFile::ReadAt(request->mFile, reinterpret_cast<uint8_t*>(data), wanted,
                                    int64_t(request->mFileOffset + sent));
    // Only the bytes really read are counted, so after a short read the next call goes on from the
    // right place.
    request->mBytesSent.store(sent + read);
    return read;
}

} // namespace KS

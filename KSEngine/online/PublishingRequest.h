#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Job.h"

namespace KS {

// One request of the publishing client, run to its end by a job worker: a GET,
// a POST of a text body, or a PUT of a byte range of a file, read from the
// file as it goes. The main thread polls Complete and then reads the reply.
class PublishingRequest : public Job {
public:
    enum Method : int32_t { kGet = 0, kPost = 1, kPutFileRange = 2 };

    // Headers alternate names and values. Only https addresses are sent, and
    // plain http to 127.0.0.1 (a local test service).
    void Setup(Method method, const std::string& url, const std::vector<std::string>& headers,
               const std::string& body);
    void SetFileRange(const std::string& path, uint64_t offset, uint64_t length);

    void ProcessSingleItem() override;
    bool Done() const override { return Complete(); }
    float PrecentComplete() const override { return GetUploadProgress(); }

    bool Complete() const { return mComplete.load(std::memory_order_acquire); }
    // 0 when no whole reply arrived (refused address, no connection, cut connection).
    int64_t GetStatusCode() const { return mStatus; }
    // Valid once Complete.
    const std::string& GetBody() const { return mReply; }
    // 0 to 1 of the body sent.
    float GetUploadProgress() const { return mUploadProgress.load(std::memory_order_relaxed); }

    static bool AddressAllowed(const std::string& url);

private:
    static size_t ReceiveBody(char* data, size_t size, size_t count, void* context);
    static size_t SendFileRange(char* data, size_t size, size_t count, void* context);
    static int ReportProgress(void* context, int64_t downTotal, int64_t downNow, int64_t upTotal, int64_t upNow);
    void Perform();

    Method mMethod = kGet;
    std::string mUrl;
    std::vector<std::string> mHeaders;
    std::string mBody;
    std::string mFilePath;
    uint64_t mOffset = 0;  // first byte of the file range
    uint64_t mLength = 0;  // bytes of the range
    uint64_t mSent = 0;    // bytes of the range handed to the transfer so far
    int mFile = -1;        // open only while the transfer runs
    std::string mReply;
    int64_t mStatus = 0;
    std::atomic<float> mUploadProgress{0.0f};
    std::atomic<bool> mComplete{false};
};

} // namespace KS

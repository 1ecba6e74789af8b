#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "online/NetworkReplyReceiver.h"

namespace KS {

// Publishes an exported package to KestrineHub under the game's address: asks
// how much of it the service holds, uploads the rest in chunks of at most 64
// MiB, has it made a version and puts that version live. Also checks whether
// an address is free. Requests go through the root's network manager and
// their ends arrive as its completion events. Main thread only.
class KestrineHubLoader : public NetworkReplyReceiver {
public:
    enum State : int32_t {
        kIdle = 0,
        kWaitingForPackage = 1,
        kAskingOffset = 2,
        kUploading = 3,
        kAskingVersion = 4,
        kGoingLive = 5,
        kDone = 6,
        kFailed = 7,
    };
    enum Failure : int32_t {
        kNoFailure = 0,
        kNotSignedIn = 1,
        kNoAddress = 2,
        kUnreadablePackage = 3,
        kAddressTaken = 4,
        kPackageRejected = 5,
        kUnexpectedReply = 6,
        kUnreachable = 7,
        kUnderReview = 8,
    };
    enum AddressResult : int32_t {
        kNotChecked = 0,
        kChecking = 1,
        kAvailable = 2,
        kTaken = 3,
        kReserved = 4,
        kCheckFailed = 5,
    };

    static constexpr uint64_t kChunkSize = uint64_t(64) << 20;
    // Chunk replies that ask for the offset again, or do not move it on, before the run gives up.
    static constexpr int32_t kMaxRepeats = 8;

    // The text as one path segment: every byte but letters, digits and "-._~" as %XX.
    static std::string EncodeSegment(const std::string& text);
    // The "Content-Range" value of the chunk that starts at offset.
    static std::string ChunkRange(uint64_t offset, uint64_t totalSize);

    void Init() override;
    void ReceiveEvent(const Handle<Event>& event) override;

    void BeginExport(const char* address, const char* packagePath);
    // Uploads the package once it was written; a package not written fails the run.
    void ExportFinished(bool written);
    void Update();
    void Acknowledge();

    int32_t GetState() const { return mState; }
    Failure GetFailure() const { return mFailure; }
    const char* GetStatusText() const;
    float GetProgress() const;
    const char* GetFailureText() const;
    const char* GetOutcomeText() const;

    void CheckAddress(const char* address);
    const char* GetAddressText() const;
    bool AddressUnavailable() const { return mAddressResult == kTaken || mAddressResult == kReserved; }
    int32_t GetAddressResult() const { return mAddressResult; }

private:
    bool BuildAuthHeaders(std::vector<Handle<StringObject>>& headers) const;
    // Sends a GET (no body), a POST of body, or with a range the chunk from the
    // package file; *id is its request. Gives why nothing was sent otherwise.
    Failure StartRequest(const std::string& path, const char* body, const char* contentRange, int32_t* id);
    // Starts the run's next request; the run fails when it cannot be sent.
    void StartRunRequest(const std::string& path, const char* body, const char* contentRange);
    // Drops the id's reply unread; its request is freed when it ends.
    void Forget(int32_t& id);
    void ReceiveRunReply(int32_t id);
    void ReceiveAddressReply(int32_t id);
    static std::string BodyOf(const Reply& reply);
    void StartOffsetQuery();
    void StartNextChunk();
    void StartExtract();
    void StartPublish();
    void HandleReply(int64_t status, const std::string& body);
    void HandleOffsetReply(const std::string& body);
    void HandleChunkReply(int64_t status, const std::string& body);
    void Finish();
    void Fail(Failure failure);
    void ReportProgress() const;
    void HideProgressBar() const;

    int32_t mState = kIdle;
    Failure mFailure = kNoFailure;
    int32_t mRequest = -1;  // the publishing request outstanding; -1 for none
    std::string mAddress;
    std::string mPackagePath;
    std::string mVersion;
    std::string mPublicPage;
    uint64_t mTotalSize = 0;
    uint64_t mOffset = 0;       // bytes of the package the service holds
    uint64_t mChunkStart = 0;
    uint64_t mChunkLength = 0;
    int32_t mRepeats = 0;       // chunk replies in a row that did not move the offset on
    bool mServing = true;
    int32_t mAddressRequest = -1;
    std::vector<int32_t> mForgotten;  // requests whose replies are dropped unread
    int32_t mAddressResult = kNotChecked;
};

} // namespace KS

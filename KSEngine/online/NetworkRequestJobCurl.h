#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/NetworkRequestJob.h"

namespace KS {

// The request job over libcurl: one multi handle runs every transfer of the
// root, keeping at most ten connections. libcurl stays behind this file; the
// handles are kept untyped here.
class NetworkRequestJobCurl : public NetworkRequestJob {
public:
    void Init() override;
    // Ends every transfer still running, then frees the records.
    void Shutdown() override;

    // Removes one easy handle from the multi handle, cleans it up and forgets it.
    void ReleaseHandle(void* easy);

    // The header lines a flat name/value list becomes: "name: value"; an odd
    // last name gives "name: ", and a list of one entry the bare name.
    static std::vector<std::string> BuildHeaderLines(const std::vector<Handle<StringObject>>& headers);

protected:
    bool MakeRequest(Request& request) override;
    int32_t PerformTransfers() override;
    void CleanUpCompletedRequest(Request& request) override;

private:
    bool ConfigureTransfer(void* easy, Request& request);
    bool OpenUploadFile(Request& request);

    static size_t WriteCallback(char* data, size_t size, size_t count, void* record);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* record);
    static size_t ReadCallback(char* data, size_t size, size_t count, void* record);

    void* mMulti = nullptr;          // CURLM*
    std::vector<void*> mTransfers;   // CURL* added to mMulti
};

} // namespace KS

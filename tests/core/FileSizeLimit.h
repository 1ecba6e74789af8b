#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

// Makes every write past maxBytes into any file of this process fail, as a
// full disk does, until the object goes. Writes fail with EFBIG instead of
// raising SIGXFSZ, which is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t maxBytes)
    {
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        mSet = getrlimit(RLIMIT_FSIZE, &mSaved) == 0;
        if (mSet) {
            rlimit limit = mSaved;
            limit.rlim_cur = rlim_t(maxBytes);
            mSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (mSet) {
            setrlimit(RLIMIT_FSIZE, &mSaved);
        }
        std::signal(SIGXFSZ, mSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Valid() const { return mSet; }

private:
    rlimit mSaved{};
    void (*mSignal)(int) = nullptr;
    bool mSet = false;
};

#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

// While it lives, no file of the process grows past the limit: a write that
// would fails part way, as on a full disk, and the signal that would end the
// process is ignored. Valid() tells whether both were put in place.
class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t bytes)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        mSignalSet = sigaction(SIGXFSZ, &ignore, &mPreviousSignal) == 0;
        mLimitSet = mSignalSet && getrlimit(RLIMIT_FSIZE, &mPreviousLimit) == 0;
        const struct rlimit small = {rlim_t(bytes), mPreviousLimit.rlim_max};
        mLimitSet = mLimitSet && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (mLimitSet) {
            setrlimit(RLIMIT_FSIZE, &mPreviousLimit);
        }
        if (mSignalSet) {
            sigaction(SIGXFSZ, &mPreviousSignal, nullptr);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Valid() const { return mSignalSet && mLimitSet; }

private:
    struct sigaction mPreviousSignal = {};
    struct rlimit mPreviousLimit = {};
    bool mSignalSet = false;
    bool mLimitSet = false;
};

#include "client/LoopPacer.h"

namespace KS {

LoopPacer::LoopPacer(uint64_t refreshNanoseconds) : mRefresh(refreshNanoseconds > 0 ? refreshNanoseconds : 1) {}

void LoopPacer::SetRefresh(uint64_t refreshNanoseconds)
{
    if (refreshNanoseconds > 0) {
        mRefresh = refreshNanoseconds;
    }
}

uint64_t LoopPacer::AfterSwap(uint64_t now)
{
    // A swap that waited for the display ends about on time; a quarter of
    // a refresh of jitter is no early return.
    if (mNext == 0 || now + mRefresh / 4 >= mNext) {
        mNext = now + mRefresh;
        return 0;
    }
    const uint64_t sleep = mNext - now;
    mNext += mRefresh;
    return sleep;
}

} // namespace KS

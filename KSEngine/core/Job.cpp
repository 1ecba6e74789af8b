/*
 * Puts a job back to not aborted, inactive and unnamed.
 */
#include "core/Job.h"

namespace KS {

void Job::Init()
{
    SetAborted(false);
    SetActive(false);
    mName = nullptr;
}

} // namespace KS

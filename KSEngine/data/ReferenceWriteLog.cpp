/*
 * Keeps a stack of logs per thread: the constructor puts a log on top and the destructor takes it
 * off, so logs have to go in the reverse order of their making.
 */
#include "data/ReferenceWriteLog.h"

#include <algorithm>

namespace KS {

ReferenceWriteLog::ReferenceWriteLog() : mOuter(sCurrent)
{
    sCurrent = this;
}

ReferenceWriteLog::~ReferenceWriteLog()
{
    sCurrent = mOuter;
}

void ReferenceWriteLog::NoteChange(const Handle<GameObjectReference>& reference)
{
    if (sCurrent == nullptr || !reference.Valid()) {
        return;
    }
    std::vector<Write>& writes = sCurrent->mWrites;
    // A reference that goes from 5 to 7 to 9 is noted once, with 5.
    if (std::none_of(writes.begin(), writes.end(), [&](const Write& write) { return write.reference.Equal(reference); })) {
        writes.push_back(Write{reference, reference->GetValue()});
    }
}

} // namespace KS

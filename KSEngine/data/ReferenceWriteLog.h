#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "data/GameObjectReference.h"

namespace KS {

// The references that cell writes change while the log is alive, on the
// thread that made it, each once with the value it held first. A cell shows
// a reference to an object out of the scene as none, so cells written back
// cannot give it again: the stored values noted here can.
class ReferenceWriteLog {
public:
    struct Write {
        Handle<GameObjectReference> reference;
        uint64_t before = 0;
    };

    // The current log until it goes, when the one before it is current again.
    ReferenceWriteLog();
    ~ReferenceWriteLog();
    ReferenceWriteLog(const ReferenceWriteLog&) = delete;
    ReferenceWriteLog& operator=(const ReferenceWriteLog&) = delete;

    // The reference is about to take another value: noted in the current log, if any.
    static void NoteChange(const Handle<GameObjectReference>& reference);

    const std::vector<Write>& Writes() const { return mWrites; }

private:
    static inline thread_local ReferenceWriteLog* sCurrent = nullptr;

    std::vector<Write> mWrites;
    ReferenceWriteLog* mOuter = nullptr;
};

} // namespace KS

#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// Part of the file layer: memory pages of bytes read from a file that their
// reader is done with go back to the system before the buffer that holds
// them is freed, so a long load does not keep the whole file resident.
class PosixPages {
public:
    // Gives back the whole pages inside [bytes, bytes + length), nothing of
    // the pages it shares with bytes outside. The caller owns the memory and
    // reads none of it again: those pages then read as zeros. A refusal by the system
    // leaves them as they were, which costs memory only.
    static void LetGo(void* bytes, size_t length);
};

} // namespace KS

#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// Part of the file layer: memory pages of bytes read from a file that their
// reader is done with go back to the system before the buffer that holds
// them is freed, so a long load does not keep the whole file resident.
class PosixPages {
public:
    // A private, writable mapping of the first length bytes of an open file:
    // its pages are read when first touched, and pages let go come back from
    // the file, so a reader going through it once never holds it whole.
    // Writes stay in this process. Null (errno says why) for a length of 0
    // or a refusal. The file may be closed afterwards.
    static uint8_t* MapFile(int file, size_t length);
    // Ends a mapping made by MapFile.
    static void Unmap(uint8_t* bytes, size_t length);
    // Gives back the whole pages inside [bytes, bytes + length), nothing of
    // the pages it shares with bytes outside. The caller owns the memory and
    // reads none of it again: those pages then read as zeros, or, in a
    // mapping of a file, as the file holds them. A refusal by the system
    // leaves them as they were, which costs memory only.
    static void LetGo(void* bytes, size_t length);
};

} // namespace KS

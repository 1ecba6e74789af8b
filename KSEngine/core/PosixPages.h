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

    // Asks for large pages under the fresh bytes [bytes, bytes + length)
    // before their first touch, where the system gives them on request: a
    // large file read into small pages pays a fault for every 4 KiB, which
    // under a virtual machine's paging is most of its read. A refusal costs
    // only that time.
    static void PreferLargePages(void* bytes, size_t length);

    // A fresh zeroed run of bytes bytes aligned to bytes (a power of two, a
    // whole number of pages) on large pages where the system gives them;
    // null when it has no memory. Given back only with Unmap.
    static void* MapAligned(size_t bytes);
    static void Unmap(void* bytes, size_t length);
};

} // namespace KS

#include "core/PosixPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace KS {

namespace {

// Advises the system of the whole pages inside [bytes, bytes + length).
void AdviseWholePages(void* bytes, size_t length, int advice)
{
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || bytes == nullptr) {
        return;
    }
    const uintptr_t page = uintptr_t(pageSize);
    const uintptr_t begin = (uintptr_t(bytes) + page - 1) / page * page;
    const uintptr_t end = (uintptr_t(bytes) + length) / page * page;
    if (end > begin) {
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
    }
}

} // namespace

void PosixPages::LetGo(void* bytes, size_t length)
{
    // A refusal leaves the pages resident, which costs memory only.
    AdviseWholePages(bytes, length, MADV_DONTNEED);
}

void PosixPages::PreferLargePages(void* bytes, size_t length)
{
    AdviseWholePages(bytes, length, MADV_HUGEPAGE);
}

void* PosixPages::MapAligned(size_t bytes)
{
    // Twice the size mapped, then the ends trimmed off round the aligned middle.
    const size_t mapped = bytes * 2;
    void* run = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (run == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = uintptr_t(run);
    const uintptr_t aligned = (start + bytes - 1) / bytes * bytes;
    if (aligned > start) {
        (void)::munmap(run, aligned - start);
    }
    if (start + mapped > aligned + bytes) {
        (void)::munmap(reinterpret_cast<void*>(aligned + bytes), start + mapped - aligned - bytes);
    }
    PreferLargePages(reinterpret_cast<void*>(aligned), bytes);
    return reinterpret_cast<void*>(aligned);
}

void PosixPages::Unmap(void* bytes, size_t length)
{
    if (bytes != nullptr) {
        (void)::munmap(bytes, length);
    }
}

} // namespace KS

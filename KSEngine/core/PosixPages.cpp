#include "core/PosixPages.h"

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace KS {

uint8_t* PosixPages::MapFile(int file, size_t length)
{
    if (length == 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Private: a writer's changes stay in this process and never reach the file.
    void* bytes = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, file, 0);
    return bytes == MAP_FAILED ? nullptr : static_cast<uint8_t*>(bytes);
}

void PosixPages::Unmap(uint8_t* bytes, size_t length)
{
    if (bytes != nullptr) {
        // Only a mapping MapFile made reaches here; a refusal leaves it mapped, which costs memory only.
        (void)::munmap(bytes, length);
    }
}

void PosixPages::LetGo(void* bytes, size_t length)
{
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || bytes == nullptr) {
        return;
    }
    const uintptr_t page = uintptr_t(pageSize);
    const uintptr_t begin = (uintptr_t(bytes) + page - 1) / page * page;
    const uintptr_t end = (uintptr_t(bytes) + length) / page * page;
    if (end > begin) {
        // A refusal leaves the pages resident, which costs memory only.
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
}

} // namespace KS

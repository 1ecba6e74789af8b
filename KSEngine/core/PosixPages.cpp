#include "core/PosixPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace KS {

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

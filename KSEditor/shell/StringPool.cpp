/*
 * Hands out short-lived strings from pages it owns, which an allocator carves into blocks. A
 * request first tries the pages at hand and, when none has room, adds one page sized for it and
 * tries once more. Clearing resets the allocator and gives it the same pages again, zeroed, so
 * pointers handed out before then must no longer be used.
 */
#include "shell/StringPool.h"

#include <cstring>

namespace KS {

StringPool::StringPool()
{
    AddPage(0);
}

bool StringPool::AddPage(uint64_t extra)
{
    if (extra > PageAllocator::kMaxPoolSize) {
        return false;
    }
    // A block costs its bytes rounded up to the alignment, nothing more.
    const uint64_t needed = extra + PageAllocator::kAlignSize;
    // Rounds up to whole pages: an extra of 10000 with an alignment of 8 needs 10008 bytes and so
    // gets 16384.
    const uint64_t size = (needed + kPageSize - 1) / kPageSize * kPageSize;
    // Refused before allocating: a page the allocator would not take is never made.
    if (size > PageAllocator::kMaxPoolSize) {
        return false;
    }
    Page page{std::make_unique<uint8_t[]>(size), size};
    if (!mAllocator.AddPool(page.memory.get(), page.size)) {
        return false;
    }
    // Moving the Page leaves its memory where it is, so the address given to the allocator stays
    // good.
    mPages.push_back(std::move(page));
    return true;
}

void* StringPool::Allocate(uint64_t bytes)
{
    void* block = mAllocator.Malloc(bytes);
    if (block == nullptr && AddPage(bytes)) {
        block = mAllocator.Malloc(bytes);
    }
    return block;
}

char* StringPool::AllocateString(int32_t length)
{
    if (length < 0) {
        return nullptr;
    }
    return static_cast<char*>(Allocate(uint64_t(length) + 1));
}

char* StringPool::DuplicateString(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    if (length > size_t(INT32_MAX)) {
        return nullptr;
    }
    char* copy = static_cast<char*>(Allocate(uint64_t(length) + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}

void StringPool::ClearPool()
{
    mAllocator.Reset();
    for (Page& page : mPages) {
        std::memset(page.memory.get(), 0, page.size);
        mAllocator.AddPool(page.memory.get(), page.size);
    }
}

} // namespace KS

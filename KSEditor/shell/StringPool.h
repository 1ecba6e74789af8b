#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/PageAllocator.h"

namespace KS {

// Short-lived NUL-terminated strings: labels and ids that live until the
// next ClearPool, once a frame, with no heap allocation per string. Pages
// are only ever added; a clear keeps and zeroes them, so the pool stays as
// large as the largest frame needed. Main thread only.
class StringPool {
public:
    static constexpr uint64_t kPageSize = 8192;

    struct Page {
        std::unique_ptr<uint8_t[]> memory;
        uint64_t size = 0;
    };

    StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // Adds a page big enough for one block of extra bytes; false when the
    // allocator refuses a page that large.
    bool AddPage(uint64_t extra);
    // length + 1 bytes, contents unspecified; null for a negative length or
    // when no page can be added.
    char* AllocateString(int32_t length);
    // A copy with its terminator; null for null, for a string too long for
    // an int32 length, or when no page can be added.
    char* DuplicateString(const char* text);
    // Every string handed out becomes invalid.
    void ClearPool();

    const std::vector<Page>& GetPages() const { return mPages; }

private:
    // n bytes, adding a page when the pages hold no block that large.
    void* Allocate(uint64_t bytes);

    PageAllocator mAllocator;
    std::vector<Page> mPages;
};

} // namespace KS

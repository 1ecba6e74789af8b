/*
 * Backs RapidJSON's parse and write stacks with heap memory: the constructor, growth and shrinking
 * all go through one Resize.
 */
#include "online/JsonStackAllocator.h"

#include <cstdio>

namespace KS {

void* JsonStackAllocator::Realloc(void* original, size_t, size_t newSize)
{
    // What realloc does with size zero varies between platforms, so the block is freed explicitly.
    if (newSize == 0) {
        std::free(original);
        return nullptr;
    }
    return std::realloc(original, newSize);
}

} // namespace KS

namespace rapidjson {
namespace internal {

namespace {

KS::JsonStackAllocator sSharedAllocator;

} // namespace

// The shared allocator holds no state, so any number of stacks can use it.
Stack<KS::JsonStackAllocator>::Stack(Allocator* allocator, size_t capacity)
    : mAllocator(allocator != nullptr ? allocator : &sSharedAllocator), mInitialCapacity(capacity != 0 ? capacity : 256)
{
    Resize(mInitialCapacity);
}

void Stack<KS::JsonStackAllocator>::ShrinkToFit()
{
    if (mSize == 0 && mCapacity > mInitialCapacity) {
        Resize(mInitialCapacity);
    }
}

void Stack<KS::JsonStackAllocator>::Grow(size_t bytes)
{
    // With 250 of 256 bytes used, a push of 10 grows the stack to 384; a push of 500 needs 750 and
    // gets exactly that.
    size_t capacity = mCapacity + (mCapacity + 1) / 2;
    if (capacity - mSize < bytes) {
        capacity = mSize + bytes;
    }
    Resize(capacity);
}

// The block may move, so pointers from an earlier Push or Top do not outlive a growing push.
void Stack<KS::JsonStackAllocator>::Resize(size_t capacity)
{
    char* bottom = static_cast<char*>(mAllocator->Realloc(mBottom, mCapacity, capacity));
    if (bottom == nullptr) {
        std::fputs("out of memory for a JSON parse stack\n", stderr);
        std::abort();
    }
    mBottom = bottom;
    mCapacity = capacity;
}

} // namespace internal
} // namespace rapidjson

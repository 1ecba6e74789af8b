#pragma once

// RapidJSON's stacks start out null and add to that null pointer before
// their first allocation, which is undefined behaviour on every parse and
// every write. Documents, readers and writers made with this allocator get a
// stack of ours that allocates when it is made and keeps its room as sizes,
// never as pointers past an end.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace KS {

// The heap, as RapidJSON's own allocator, under a type of ours: the stack
// below is chosen by it.
struct JsonStackAllocator {
    static const bool kNeedFree = true;
    void* Malloc(size_t size) { return size != 0 ? std::malloc(size) : nullptr; }
    void* Realloc(void* original, size_t, size_t newSize);
    static void Free(void* pointer) { std::free(pointer); }
};

// A JSON document whose parse runs on that stack, and text written on it.
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, JsonStackAllocator>;
using JsonStringBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonStackAllocator>;
using JsonWriter = rapidjson::Writer<JsonStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonStackAllocator>;

} // namespace KS

namespace rapidjson {
namespace internal {

template <>
class Stack<KS::JsonStackAllocator> {
public:
    using Allocator = KS::JsonStackAllocator;

    Stack(Allocator* allocator, size_t capacity);
    ~Stack() { Allocator::Free(mBottom); }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    void Swap(Stack& other)
    {
        std::swap(mAllocator, other.mAllocator);
        std::swap(mBottom, other.mBottom);
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mInitialCapacity, other.mInitialCapacity);
    }

    void Clear() { mSize = 0; }
    // After a parse: an empty stack goes back to its first room.
    void ShrinkToFit();

    template <typename T>
    void Reserve(size_t count = 1)
    {
        const size_t bytes = sizeof(T) * count;
        if (mCapacity - mSize < bytes) {
            Grow(bytes);
        }
    }

    // After a Reserve of at least count.
    template <typename T>
    T* PushUnsafe(size_t count = 1)
    {
        T* at = reinterpret_cast<T*>(mBottom + mSize);
        mSize += sizeof(T) * count;
        return at;
    }

    template <typename T>
    T* Push(size_t count = 1)
    {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }

    // The reader pops only what it pushed.
    template <typename T>
    T* Pop(size_t count)
    {
        mSize -= sizeof(T) * count;
        return reinterpret_cast<T*>(mBottom + mSize);
    }

    template <typename T>
    T* Top()
    {
        return reinterpret_cast<T*>(mBottom + mSize - sizeof(T));
    }

    template <typename T>
    const T* Top() const
    {
        return reinterpret_cast<const T*>(mBottom + mSize - sizeof(T));
    }

    template <typename T>
    T* Bottom()
    {
        return reinterpret_cast<T*>(mBottom);
    }

    bool HasAllocator() const { return true; }
    Allocator& GetAllocator() { return *mAllocator; }
    bool Empty() const { return mSize == 0; }
    size_t GetSize() const { return mSize; }
    size_t GetCapacity() const { return mCapacity; }

private:
    // Half again, or what the push needs; out of memory ends the process, as
    // a failed allocation in the library's own stack would.
    void Grow(size_t bytes);
    void Resize(size_t capacity);

    Allocator* mAllocator;
    char* mBottom = nullptr;
    size_t mSize = 0;      // bytes in use
    size_t mCapacity = 0;  // bytes allocated, never 0 once made
    size_t mInitialCapacity;
};

} // namespace internal
} // namespace rapidjson

#pragma once

#include <cstdint>
#include <source_location>
#include <type_traits>

#include "core/Object.h"
#include "core/ObjectTracker.h"

namespace KS {

// Empty tag: assigning a null NullType pointer to a handle clears it.
struct NullType {};

// Strong reference {unique id, object}. A handle holding a pointer holds
// exactly one counted reference to that object. Not polymorphic: two words,
// copied and tested without a lock.
class HandleBase {
public:
    HandleBase() = default;
    explicit HandleBase(Object* object) { Attach(object); }
    HandleBase(const HandleBase& other) { CopyFrom(other); }
    HandleBase(HandleBase&& other) noexcept : mUniqueID(other.mUniqueID), mObject(other.mObject)
    {
        // The reference moves with the pointer; the source keeps its id like a cleared handle.
        other.mObject = nullptr;
    }
    ~HandleBase() { Release(); }

    HandleBase& operator=(const HandleBase& other)
    {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    HandleBase& operator=(HandleBase&& other) noexcept
    {
        if (this != &other) {
            Release();
            mUniqueID = other.mUniqueID;
            mObject = other.mObject;
            other.mObject = nullptr;
        }
        return *this;
    }
    // Drops the pointer but keeps the id, so Equal still matches.
    HandleBase& operator=(NullType*)
    {
        Release();
        return *this;
    }

    void Clear() { Release(); }

    bool Valid() const { return mObject != nullptr && ObjectTracker::GetInstance()->IsValid(mUniqueID); }
    // Valid, or else logs "<operation>: <what> <id> is not valid" as an error at
    // the caller's line: the one message of a manager handed a handle it cannot use.
    bool ValidOrLog(const char* operation, const char* what,
                    std::source_location where = std::source_location::current()) const;
    Object* Get() const { return mObject; }
    bool Equal(const HandleBase& other) const { return mUniqueID == other.mUniqueID; }
    uint64_t GetUniqueID() const { return mUniqueID; }

    // Sets of handles are ordered by unique id, which is creation order within a pool.
    bool operator<(const HandleBase& other) const { return mUniqueID < other.mUniqueID; }

protected:
    void Attach(Object* object)
    {
        if (object != nullptr) {
            mObject = object;
            mUniqueID = object->GetUniqueID();
            object->AddReference();
        }
    }

    // A copy can never revive a destroyed object: an invalid source copies as
    // the null handle. A valid source holds a reference of its own, so the
    // count cannot reach 0 between the test and the increment.
    void CopyFrom(const HandleBase& other)
    {
        if (other.mObject == nullptr) {
            mUniqueID = other.mUniqueID;
            mObject = nullptr;
        } else if (ObjectTracker::GetInstance()->IsValid(other.mUniqueID)) {
            mUniqueID = other.mUniqueID;
            mObject = other.mObject;
            mObject->AddReference();
        } else {
            mUniqueID = kNullObjectID;
            mObject = nullptr;
        }
    }

    void Release()
    {
        if (mObject != nullptr) {
            Object* object = mObject;
            mObject = nullptr;
            object->ReleaseReference();
        }
    }

private:
    uint64_t mUniqueID = kNullObjectID;
    Object* mObject = nullptr;
};

static_assert(sizeof(HandleBase) == sizeof(uint64_t) + sizeof(Object*), "a handle is an id and a pointer");

// Typed handle; adds no data. Converts implicitly to a handle of a base class.
template <typename T>
class Handle : public HandleBase {
public:
    Handle() = default;
    Handle(T* object) : HandleBase(object) {}  // NOLINT: wrapping a new object is the common case
    Handle(NullType*) {}
    Handle(const Handle& other) = default;
    Handle(Handle&& other) noexcept = default;
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Handle(const Handle<U>& other) : HandleBase(static_cast<const HandleBase&>(other))
    {
    }

    Handle& operator=(const Handle& other) = default;
    Handle& operator=(Handle&& other) noexcept = default;
    Handle& operator=(NullType* tag)
    {
        HandleBase::operator=(tag);
        return *this;
    }

    T* Get() const { return static_cast<T*>(HandleBase::Get()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
};

// Converts between handle types without a run-time type test: the caller guarantees the type.
template <typename To, typename From>
Handle<To> HandleCast(const Handle<From>& source)
{
    if (!source.Valid()) {
        return Handle<To>();
    }
    return Handle<To>(static_cast<To*>(static_cast<Object*>(source.Get())));
}

// Turns a 64-bit id from outside the engine into a handle; null when no such object lives.
Handle<Object> ResolveUniqueID(uint64_t uniqueID);

} // namespace KS

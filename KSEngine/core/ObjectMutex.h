#pragma once

#include <mutex>

namespace KS {

// The plain non-recursive mutex shared by the tracker, the job and event
// managers and the storages.
class ObjectMutex {
public:
    ObjectMutex() = default;
    ObjectMutex(const ObjectMutex&) = delete;
    ObjectMutex& operator=(const ObjectMutex&) = delete;

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    // For std::condition_variable_any and other std lock users.
    void lock() { mMutex.lock(); }
    void unlock() { mMutex.unlock(); }

private:
    std::mutex mMutex;
};

class ScopedObjectMutex {
public:
    explicit ScopedObjectMutex(ObjectMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~ScopedObjectMutex() { mMutex.Unlock(); }
    ScopedObjectMutex(const ScopedObjectMutex&) = delete;
    ScopedObjectMutex& operator=(const ScopedObjectMutex&) = delete;

private:
    ObjectMutex& mMutex;
};

} // namespace KS

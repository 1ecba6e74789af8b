#pragma once

#include <cstdint>

// Bytes the process holds on its heap right now, all threads together: the
// sanitizer's own count when one runs (freed blocks in its quarantine
// are not counted), glibc's in-use and mapped blocks otherwise.
struct LiveHeap {
    static uint64_t Bytes();
};

#pragma once

#include <string>
#include <sys/types.h>

// An X server of its own (Xvfb) for a test that opens windows, on the first
// free display number; gone with the object. Name() is empty when it did not start.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& Name() const { return mName; }

private:
    pid_t mServer = -1;
    std::string mName;
};

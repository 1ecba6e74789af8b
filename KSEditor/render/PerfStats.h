#pragma once

// Frame timings the editor shows, in milliseconds; a timing the device does not measure stays 0.
struct PerfStats {
    double cpuFrameTime = 0.0;
    double gpuFrameTime = 0.0;
    double renderThreadWait = 0.0;
    double submitWait = 0.0;
};

#include "mcpserver/ScreenshotHandoff.h"

#include <condition_variable>
#include <mutex>

namespace KS {

namespace {

std::mutex sScreenshotMutex;
std::condition_variable sScreenshotCV;
std::string sScreenshotBase64;
bool sScreenshotError = false;
bool sScreenshotReady = false;

void Finish(std::string base64, bool error)
{
    {
        std::lock_guard<std::mutex> lock(sScreenshotMutex);
        sScreenshotBase64 = std::move(base64);
        sScreenshotError = error;
        sScreenshotReady = true;
    }
    sScreenshotCV.notify_all();
}

} // namespace

void ScreenshotHandoff::Begin()
{
    std::lock_guard<std::mutex> lock(sScreenshotMutex);
    sScreenshotBase64.clear();
    sScreenshotError = false;
    sScreenshotReady = false;
}

void ScreenshotHandoff::Deliver(std::string base64)
{
    Finish(std::move(base64), false);
}

void ScreenshotHandoff::Fail()
{
    Finish(std::string(), true);
}

bool ScreenshotHandoff::Wait(std::string& base64)
{
    std::unique_lock<std::mutex> lock(sScreenshotMutex);
    sScreenshotCV.wait(lock, [] { return sScreenshotReady; });
    if (sScreenshotError) {
        return false;
    }
    base64 = sScreenshotBase64;
    return true;
}

} // namespace KS

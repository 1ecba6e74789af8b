/*
 * Passes one screenshot at a time, as base64 text or a failure, to a thread blocked in Wait. Begin
 * empties the slot, Requested numbers the capture to wait for, and IsAwaited tells whether the
 * capture being answered is that one, before Deliver or FailEncoding fills the slot. Release ends
 * the wait early, and one mutex guards all the shared state.
 */
#include "mcpserver/ScreenshotHandoff.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace KS {

namespace {

std::mutex sScreenshotMutex;
std::condition_variable sScreenshotCV;
// The slot, under the mutex.
std::string sScreenshotBase64;
bool sScreenshotError = false;
bool sScreenshotReady = false;
bool sShuttingDown = false;
// Captures taken on and answered since the program started; the slot waits
// for the capture numbered sAwaited, 0 for none. Under the mutex.
uint64_t sTaken = 0;
uint64_t sAnswered = 0;
uint64_t sAwaited = 0;
std::chrono::milliseconds sDeadline = ScreenshotHandoff::kDeadline;

void Fill(std::string base64, bool error)
{
    {
        std::lock_guard<std::mutex> lock(sScreenshotMutex);
        sScreenshotBase64 = std::move(base64);
        sScreenshotError = error;
        sScreenshotReady = true;
    }
    // Notifying after the lock is released lets the woken thread take the mutex at once.
    sScreenshotCV.notify_one();
}

} // namespace

void ScreenshotHandoff::Begin()
{
    std::lock_guard<std::mutex> lock(sScreenshotMutex);
    sScreenshotBase64.clear();
    sScreenshotError = false;
    sScreenshotReady = false;
    sShuttingDown = false;
    // The two counters are left alone, since captures from an earlier, abandoned wait may still be
    // answered.
    sAwaited = 0;
}

void ScreenshotHandoff::Requested()
{
    std::lock_guard<std::mutex> lock(sScreenshotMutex);
    sAwaited = ++sTaken;
}

bool ScreenshotHandoff::IsAwaited()
{
    std::lock_guard<std::mutex> lock(sScreenshotMutex);
    // Must be called exactly once per capture, in the order taken. If capture 1 timed out and
    // capture 2 is awaited, the late answer counts 1 and is refused; the next counts 2 and
    // matches.
    return ++sAnswered == sAwaited;
}

void ScreenshotHandoff::Deliver(std::string base64)
{
    Fill(std::move(base64), false);
}

void ScreenshotHandoff::FailEncoding()
{
    Fill(std::string(), true);
}

ScreenshotHandoff::Outcome ScreenshotHandoff::Wait(std::string& base64)
{
    std::unique_lock<std::mutex> lock(sScreenshotMutex);
    const auto deadline = std::chrono::steady_clock::now() + sDeadline;
    // The predicate guards against spurious wakes and returns at once if the slot was filled
    // before the wait began.
    sScreenshotCV.wait_until(lock, deadline, [] { return sScreenshotReady || sShuttingDown; });
    // Shutdown is tested first, so it wins even over a picture that is ready.
    if (sShuttingDown) {
        return Outcome::kShuttingDown;
    }
    if (!sScreenshotReady) {
        return Outcome::kTimedOut;
    }
    if (sScreenshotError) {
        return Outcome::kEncodingFailed;
    }
    base64 = std::move(sScreenshotBase64);
    sScreenshotBase64.clear();
    return Outcome::kPicture;
}

void ScreenshotHandoff::Release()
{
    {
        std::lock_guard<std::mutex> lock(sScreenshotMutex);
        sShuttingDown = true;
    }
    sScreenshotCV.notify_all();
}

void ScreenshotHandoff::SetDeadline(std::chrono::milliseconds deadline)
{
    std::lock_guard<std::mutex> lock(sScreenshotMutex);
    sDeadline = deadline;
}

} // namespace KS

/*
 * Turns the three progress callbacks into a list of calls that a test can read while other threads
 * still report. The callbacks carry no context pointer, so they reach the recorder through one
 * static pointer; only one recorder may therefore live at a time. A mutex guards the list on both
 * sides.
 */
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/CommandConventions.h"

// A host's progress bar that records every call and the thread it came on,
// registered through SetProgressBarCallbacks while it lives.
class ProgressRecorder {
public:
    enum Kind { kShow, kStatus, kHide };
    struct Call {
        Kind kind;
        std::string text;
        float fraction = 0.0f;
        bool onMainThread = false;
    };

    ProgressRecorder()
    {
        // Set before registering, because a callback uses the pointer at once; the destructor
        // undoes the two in reverse order.
        sRecorder = this;
        SetProgressBarCallbacks(Show, Status, Hide);
    }
    ~ProgressRecorder()
    {
        SetProgressBarCallbacks(nullptr, nullptr, nullptr);
        sRecorder = nullptr;
    }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    std::vector<Call> Calls() const
    {
        // Returns a copy made under the lock, so the caller can walk it while more calls arrive.
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }
    int Count(Kind kind) const
    {
        int count = 0;
        // Calls() takes the lock itself; holding mMutex here as well would lock it twice.
        for (const Call& call : Calls()) {
            count += call.kind == kind ? 1 : 0;
        }
        return count;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.clear();
    }

private:
    static void Record(Kind kind, const char* text, float fraction)
    {
        std::lock_guard<std::mutex> lock(sRecorder->mMutex);
        sRecorder->mCalls.push_back(
            {kind, text != nullptr ? text : "", fraction, std::this_thread::get_id() == sRecorder->mMainThread});
    }
    static void Show(const char* title) { Record(kShow, title, 0.0f); }
    static void Status(const char* text, float fraction) { Record(kStatus, text, fraction); }
    static void Hide() { Record(kHide, nullptr, 0.0f); }

    static inline ProgressRecorder* sRecorder = nullptr;
    // The thread that constructs the recorder counts as the main one, so construct it there.
    const std::thread::id mMainThread = std::this_thread::get_id();
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
};

/*
 * Keeps a small mailbox between worker threads and the host's three callbacks. SetStatus and Hide
 * just record what was asked under the mutex, and Flush later makes the matching calls, while Show
 * calls the host directly. A status counts only between a Show and the next Hide, so Show has to
 * come first.
 */
#include "editor/ProgressBarRelay.h"

namespace KS {

namespace {

// Set once at start-up by the host; read on the main thread only.
std::atomic<ProgressBarRelay::ShowCallback> sShowProgressBar{nullptr};
std::atomic<ProgressBarRelay::StatusCallback> sSetProgressStatus{nullptr};
std::atomic<ProgressBarRelay::HideCallback> sHideProgress{nullptr};

} // namespace

void ProgressBarRelay::SetCallbacks(ShowCallback show, StatusCallback status, HideCallback hide)
{
    sShowProgressBar.store(show);
    sSetProgressStatus.store(status);
    sHideProgress.store(hide);
}

void ProgressBarRelay::Show(const char* title)
{
    {
        ScopedObjectMutex lock(mMutex);
        mOpen = true;
    }
    mHideRequested.store(false);
    if (ShowCallback show = sShowProgressBar.load(); show != nullptr) {
        show(title != nullptr ? title : "");
    }
}

void ProgressBarRelay::SetStatus(const char* text, float fraction)
{
    ScopedObjectMutex lock(mMutex);
    if (!mOpen) {
        return;
    }
    mText = text != nullptr ? text : "";
    mFraction = fraction;
    mPending = true;
}

void ProgressBarRelay::Hide()
{
    ScopedObjectMutex lock(mMutex);
    // Closing the bar leaves a status already posted in place, so the next flush still delivers it
    // before the hide.
    mOpen = false;
    mHideRequested.store(true);
}

void ProgressBarRelay::Flush()
{
    {
        // The callback runs under the lock, so it must not post a status itself.
        ScopedObjectMutex lock(mMutex);
        if (mPending) {
            if (StatusCallback status = sSetProgressStatus.load(); status != nullptr) {
                status(mText.c_str(), mFraction);
            }
            mPending = false;
        }
    }
    // Reading and clearing in one step turns several requests into one call and leaves a later one
    // for the next flush.
    if (mHideRequested.exchange(false)) {
        if (HideCallback hide = sHideProgress.load(); hide != nullptr) {
            hide();
        }
    }
}

} // namespace KS

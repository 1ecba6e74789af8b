#pragma once

#include <atomic>
#include <string>

#include "core/Job.h"

namespace KS {

// Carries a designer-facing error from a worker thread to the main thread,
// where the root's debug log may be written.
class DesignerErrorJob : public Job {
public:
    void Init() override;

    // The complete line, "** " prefix included.
    void Setup(const std::string& text);

    void ProcessSingleItem() override;
    bool Done() const override { return mDone.load(std::memory_order_acquire) || IsAborted(); }
    float PrecentComplete() const override { return 0.0f; }

private:
    std::string mText;
    std::atomic<bool> mDone{false};
};

} // namespace KS

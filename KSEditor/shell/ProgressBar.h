#pragma once

#include <string>

#include "shell/Pane.h"

namespace KS {

// The shared modal progress window of long engine work. It keeps its last
// title, status and fraction while closed, and closes itself once the
// fraction reaches 1.
class ProgressBar : public Pane {
public:
    ProgressBar(const char* title, uint32_t identifier) : Pane(title, identifier, false) {}

    void Show(const char* title);
    // A negative fraction asks for a bar without a known end.
    void SetStatus(const char* text, float fraction);
    void Hide() { SetOpen(false); }

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    void EndPane(const EditorUIFrameParameters&) override {}
    bool IsPopup() const override { return true; }

    // The popup's name: the title given, or the pane's own when that is empty.
    const char* GetPopupName() const { return mProgressTitle.empty() ? GetTitle() : mProgressTitle.c_str(); }
    const std::string& GetStatus() const { return mStatus; }
    float GetFraction() const { return mFraction; }

private:
    std::string mProgressTitle;
    std::string mStatus;
    float mFraction = 0.0f;
};

} // namespace KS

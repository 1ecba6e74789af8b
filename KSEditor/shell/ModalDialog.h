#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/Pane.h"

namespace KS {

// The editor's one shared question box, the static pane "Alert". A caller
// fills it and opens it in the same frame; the answer comes later through
// the callback. A second question replaces the first without answering it.
class ModalDialog : public Pane {
public:
    static constexpr float kDefaultWidth = 500.0f;
    static constexpr float kDefaultHeight = 170.0f;
    static constexpr float kButtonWidth = 120.0f;

    struct ReturnValues {
        int32_t button = -1;  // in the order the buttons were added
        std::vector<bool> checkboxes;
        std::vector<std::string> textBoxes;
        void* userData = nullptr;
    };
    using Callback = std::function<void(const ReturnValues&)>;
    using Content = void (*)(void* data);

    ModalDialog(const char* title, uint32_t identifier) : Pane(title, identifier, false) {}

    // Empties everything but the message and callback; does not open.
    void Setup(const char* message, Callback callback);
    void AddButton(const char* label) { mButtons.emplace_back(label); }
    void AddCheckbox(const char* label);
    void AddTextBox(const char* hint);
    void SetSubMessage(const char* text) { mSubMessage = text; }
    void SetContent(Content content, void* data) { mContent = content, mContentData = data; }
    // An owner of content data that goes closes its question unanswered.
    void CloseIfContentOf(const void* data)
    {
        if (mContentData == data && data != nullptr) {
            mContent = nullptr, mContentData = nullptr, mCallback = nullptr;
            SetOpen(false);
        }
    }
    void SetSize(float width, float height) { mWidth = width, mHeight = height; }

    // A button pressed: the dialog closes and the callback gets the answer.
    void Answer(int button);

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    void EndPane(const EditorUIFrameParameters&) override {}
    bool IsPopup() const override { return true; }

    const std::string& GetMessage() const { return mMessage; }
    const std::string& GetSubMessage() const { return mSubMessage; }
    const std::vector<std::string>& GetButtons() const { return mButtons; }

private:
    // Pressing one closes the dialog and answers with its index.
    void DrawButtons();

    std::string mMessage;
    std::string mSubMessage;
    std::vector<std::string> mButtons;
    std::vector<std::string> mCheckboxLabels;
    std::vector<std::string> mTextBoxHints;
    std::vector<std::string> mTextBoxContents;
    std::vector<bool> mCheckboxStates;
    Callback mCallback;
    Content mContent = nullptr;
    void* mContentData = nullptr;
    float mWidth = kDefaultWidth;
    float mHeight = kDefaultHeight;
    bool mVisible = false;
};

} // namespace KS

#pragma once

#include <imgui.h>

#include <string>

#include "widgets/InputTextStyle.h"

namespace KS {

// The text inputs every pane edits names and values with. A commit mode says
// when a wrapper reports the text; in modes 0 and 2 the field being typed in
// is remembered, and the engine's open undo step is closed in the first
// frame that finds it no longer active, so one typed edit is one undo step.
// Main thread only, inside the UI frame.
class EditField {
public:
    enum CommitMode : int {
        kContinuous = 0, // every change, grouped into one undo step
        kImmediate = 1,  // every change, never reaching the undo history (filters)
        kOnCommit = 2,   // Enter, or leaving the field after an edit
    };

    // At most once a frame: closes the engine's open step when the
    // remembered field stopped being active.
    static void CheckForUndoClosure();
    static ImGuiInputTextFlags FlagsForMode(CommitMode mode, ImGuiInputTextFlags flags);
    static bool Finish(CommitMode mode, bool changed);
    // The last item was left after an edit.
    static bool Finished();

    static bool TextInput(const char* label, CommitMode mode, char* buffer, size_t size, ImGuiInputTextFlags flags = 0);
    static bool TextInput(const char* label, CommitMode mode, std::string& text, ImGuiInputTextFlags flags = 0);
    static bool TextInputWithHint(const char* label, const char* hint, CommitMode mode, std::string& text,
                                  ImGuiInputTextFlags flags = 0);
    static bool StyledTextInput(const char* label, CommitMode mode, std::string& text, InputTextStyle style,
                                ImColor textColour, ImColor bubbleColour, float reservedRight);

    // For tests: the field remembered, 0 for none.
    static ImGuiID ActiveID() { return sActiveID; }
    // Forgets the field and the frame, as at start-up; for a new ImGui context.
    static void Reset();

private:
    static ImGuiID sActiveID;
    static int sLastClosureFrame;
};

} // namespace KS

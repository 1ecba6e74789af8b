#pragma once

#include <cstdint>
#include <string>

#include "shell/PaneIdentifiers.h"
#include "shell/PlaceholderPane.h"

namespace KS {

namespace detail {
// Built before the pane so the pane's title can point into it.
struct OwnedTitle {
    std::string text;
};
} // namespace detail

// The popup pane that edits one action sequence, opened by the property
// editor's "Edit..." buttons; its window, title and identifier are the real
// ones while its contents come later.
class ActionEditorPane : private detail::OwnedTitle, public PlaceholderPane {
public:
    static constexpr uint32_t kIdentifier = kActionEditorIdentifier;

    // The label may be null or empty.
    ActionEditorPane(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel);

    // The last open editor of that sequence among the shell's popups; null when none or without a shell.
    static ActionEditorPane* FindActionEditorPane(uint64_t sequenceID);
    // Focuses the sequence's editor when one is open, else opens one.
    static void Open(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel);

    uint64_t GetSequenceID() const { return mSequenceID; }

private:
    uint64_t mSequenceID;
    uint64_t mOwnerObjectID;
};

} // namespace KS

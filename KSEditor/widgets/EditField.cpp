/*
 * Wraps ImGui text inputs so that typing is reported by commit mode and grouped for undo. Each
 * wrapper runs CheckForUndoClosure, draws its input and passes the result to Finish, directly or
 * through another wrapper. The remembered field and last checked frame are static, shared by all
 * panes.
 */
#include "widgets/EditField.h"

#include <imgui_internal.h>

#include "api/UndoCommands.h"
#include "widgets/StringInput.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

ImGuiID EditField::sActiveID = 0;
int EditField::sLastClosureFrame = -1;

void EditField::Reset()
{
    sActiveID = 0;
    // No frame count equals -1, so the next check always runs.
    sLastClosureFrame = -1;
}

void EditField::CheckForUndoClosure()
{
    const int frame = ImGui::GetFrameCount();
    if (frame == sLastClosureFrame)
        return;
    sLastClosureFrame = frame;
    if (sActiveID != 0 && sActiveID != ImGui::GetActiveID()) {
        sActiveID = 0;
        CloseUndoCheckpoint();
    }
}

ImGuiInputTextFlags EditField::FlagsForMode(CommitMode mode, ImGuiInputTextFlags flags)
{
    // A caller's own Enter flag is dropped first, since it would hide ordinary changes in the
    // other modes.
    flags &= ~ImGuiInputTextFlags_EnterReturnsTrue;
    if (mode == kOnCommit)
        flags |= ImGuiInputTextFlags_EnterReturnsTrue;
    return flags;
}

bool EditField::Finish(CommitMode mode, bool changed)
{
    // Returning before the id is stored keeps filter fields from closing an undo step.
    if (mode == kImmediate)
        return changed;
    // Reads ImGui's last item, so Finish must directly follow the input it reports on.
    if (ImGui::IsItemActive())
        sActiveID = ImGui::GetItemID();
    // With the Enter flag set, the input returns true only on Enter; this catches leaving the
    // field by a click or Tab.
    if (mode == kOnCommit && !changed)
        return ImGui::IsItemDeactivatedAfterEdit();
    return changed;
}

bool EditField::Finished()
{
    return ImGui::IsItemDeactivatedAfterEdit();
}

bool EditField::TextInput(const char* label, CommitMode mode, char* buffer, size_t size, ImGuiInputTextFlags flags)
{
    // Comes before the input because Finish may overwrite the remembered id.
    CheckForUndoClosure();
    const bool changed = ImGui::InputText(label, buffer, size, FlagsForMode(mode, flags));
    return Finish(mode, changed);
}

bool EditField::TextInput(const char* label, CommitMode mode, std::string& text, ImGuiInputTextFlags flags)
{
    return TextInputWithHint(label, nullptr, mode, text, flags);
}

bool EditField::TextInputWithHint(const char* label, const char* hint, CommitMode mode, std::string& text,
                                  ImGuiInputTextFlags flags)
{
    CheckForUndoClosure();
    const bool changed = InputString(label, hint, text, FlagsForMode(mode, flags));
    return Finish(mode, changed);
}

bool EditField::StyledTextInput(const char* label, CommitMode mode, std::string& text, InputTextStyle style,
                                ImColor textColour, ImColor bubbleColour, float reservedRight)
{
    CheckForUndoClosure();
    const bool changed = ImGui::StyledInputText(label, &text, style, textColour, bubbleColour, reservedRight);
    return Finish(mode, changed);
}

} // namespace KS

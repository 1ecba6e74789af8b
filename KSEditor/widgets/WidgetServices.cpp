/*
 * Links the widgets to the shell through two static pointers, one to the editor and one to a
 * function that opens the sequence editor. Setting the editor also hands the shell a table of
 * widget functions, so the link runs both ways. The other functions look at the pointers on each
 * call and fall back to a local buffer, null or no action when one is unset.
 */
#include "widgets/WidgetServices.h"

#include <cstdint>
#include <string>

#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "shell/ShellWidgets.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/EditField.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/Toggle.h"

namespace KS {

EditorUI* WidgetServices::sEditor = nullptr;
WidgetServices::SequenceEditorOpener WidgetServices::sOpener = nullptr;

void WidgetServices::SetEditorUI(EditorUI* editor)
{
    sEditor = editor;
    // With a null editor this stays at its defaults, and installing it takes the earlier functions
    // back.
    ShellWidgets widgets;
    if (editor != nullptr) {
        widgets.dropShadow = SimpleWidgets::DrawShadowIfFloating;
        widgets.toggle = [](const char* id, bool* value) {
            // The theme is asked for on each call, so a switch between dark and light shows at
            // once.
            return ImGui::Toggle(id, value, MakeToggleStyle(!EditorColors::IsDarkMode()));
        };
        widgets.textInput = [](const char* id, const char* hint, std::string& text) {
            return EditField::TextInputWithHint(id, hint, EditField::kImmediate, text);
        };
    }
    ShellWidgets::Install(widgets);
}

const char* WidgetServices::Temporary(const std::string& text)
{
    if (sEditor != nullptr) {
        const char* copy = sEditor->GetStringPool().DuplicateString(text.c_str());
        if (copy != nullptr)
            return copy;
    }
    // Reached without a shell or when the pool gives null. The next call that lands here
    // overwrites the text, so two such results cannot be held together.
    static std::string last;
    last = text;
    return last.c_str();
}

ImTextureID WidgetServices::ShadowTexture()
{
    if (sEditor == nullptr)
        return nullptr;
    const TextureRecord& shadow = sEditor->GetResidentTexture(0);
    if (shadow.handle == kNoTexture)
        return nullptr;
    // The id is a number, not an address: the handle and the blend flag share its bits, so it must
    // not be dereferenced.
    return reinterpret_cast<ImTextureID>(uintptr_t(shadow.handle) | ImGui_BgFX::kAlphaBlendFlag);
}

ConnectionOverlay* WidgetServices::Connections()
{
    return sEditor != nullptr ? &sEditor->GetConnectionOverlay() : nullptr;
}

void WidgetServices::OpenSequenceEditor(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel)
{
    if (sOpener != nullptr)
        sOpener(sequenceID, ownerObjectID, fieldLabel);
}

} // namespace KS

#include "widgets/WidgetServices.h"

#include <cstdint>
#include <string>

#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"

namespace KS {

EditorUI* WidgetServices::sEditor = nullptr;
WidgetServices::SequenceEditorOpener WidgetServices::sOpener = nullptr;

const char* WidgetServices::Temporary(const std::string& text)
{
    if (sEditor != nullptr) {
        const char* copy = sEditor->GetStringPool().DuplicateString(text.c_str());
        if (copy != nullptr)
            return copy;
    }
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
    return reinterpret_cast<ImTextureID>(uintptr_t(shadow.handle) | ImGui_BgFX::kAlphaBlendFlag);
}

void WidgetServices::OpenSequenceEditor(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel)
{
    if (sOpener != nullptr)
        sOpener(sequenceID, ownerObjectID, fieldLabel);
}

} // namespace KS

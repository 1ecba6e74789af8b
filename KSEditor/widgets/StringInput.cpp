#include "widgets/StringInput.h"

#include <imgui_internal.h>

#include <cstring>

#include "platform/Utf8Text.h"

namespace KS {

namespace {

// ImGui writes into the string's own bytes; a resize request grows it.
int ResizeString(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(size_t(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

} // namespace

bool InputString(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags,
                 const ImVec2& size, bool multiline)
{
    flags |= ImGuiInputTextFlags_CallbackResize;
    if (multiline)
        flags |= ImGuiInputTextFlags_Multiline;
    // capacity() + 1: std::string always keeps room for its terminator.
    return ImGui::InputTextEx(label, hint, text.data(), int(text.capacity() + 1), size, flags, ResizeString, &text);
}

} // namespace KS

namespace KS {

void CopyTextCut(char* buffer, size_t maxBytes, const char* text)
{
    if (text == nullptr)
        text = "";
    const size_t length = Utf8Text::CutLength(text, strlen(text), maxBytes);
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

} // namespace KS

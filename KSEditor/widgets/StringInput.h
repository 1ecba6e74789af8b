#pragma once

#include <imgui.h>

#include <string>

namespace KS {

// ImGui's text inputs over a std::string that grows as the user types.
// Single-line unless size is given with multiline set; hint may be null.
bool InputString(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags,
                 const ImVec2& size = ImVec2(0, 0), bool multiline = false);

} // namespace KS

namespace KS {

// Copies at most maxBytes bytes of text into buffer, cut at a UTF-8
// character boundary, and terminates it: buffer holds maxBytes + 1 bytes.
void CopyTextCut(char* buffer, size_t maxBytes, const char* text);

} // namespace KS

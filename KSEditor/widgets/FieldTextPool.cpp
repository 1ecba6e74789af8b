/*
 * Copies a text into storage that outlives the argument, falling back to a local pool when the
 * editor gives none.
 */
#include "widgets/FieldTextPool.h"

#include <imgui.h>

#include <deque>

#include "shell/EditorUI.h"
#include "widgets/WidgetServices.h"

namespace KS {

const char* CopyFieldText(const std::string& text)
{
    if (EditorUI* editor = WidgetServices::GetEditorUI()) {
        if (const char* copy = editor->GetStringPool().DuplicateString(text.c_str()))
            return copy;
    }
    // A deque leaves elements in place as it grows, so pointers returned earlier stay valid until
    // the clear.
    static std::deque<std::string> texts;
    static int frame = -1;
    if (frame != ImGui::GetFrameCount()) {
        texts.clear();
        frame = ImGui::GetFrameCount();
    }
    return texts.emplace_back(text).c_str();
}

} // namespace KS

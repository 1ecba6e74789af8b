#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>

namespace KS {

class ConnectionOverlay;
class EditorUI;

// What the widgets ask of the shell that owns them: its per-frame string pool
// and resident textures. The client sets it once after EditorUI::Initialize;
// without one, temporaries are formatted into a buffer of the widgets' own
// and no shadow is drawn. Main thread only.
class WidgetServices {
public:
    // Also gives the shell the kit's toggles, text inputs and drop shadow, or takes them back.
    static void SetEditorUI(EditorUI* editor);
    static EditorUI* GetEditorUI() { return sEditor; }
    // A copy valid until the next frame's Update (or the next call, without a shell).
    static const char* Temporary(const std::string& text);
    // The shadow texture as an ImGui texture id; null while the shell has none.
    static ImTextureID ShadowTexture();
    // Where fields register what they refer to; null without a shell.
    static ConnectionOverlay* Connections();

    // What an action sequence field's "Edit..." opens: the panes' action
    // editor, installed by them; without one the button does nothing.
    using SequenceEditorOpener = void (*)(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel);
    static void SetSequenceEditorOpener(SequenceEditorOpener opener) { sOpener = opener; }
    static void OpenSequenceEditor(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel);

private:
    static EditorUI* sEditor;
    static SequenceEditorOpener sOpener;
};

} // namespace KS

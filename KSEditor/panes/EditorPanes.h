#pragma once

#include <cstdint>
#include <memory>

#include "shell/Pane.h"

namespace KS {

// The static panes built on the widget kit, by the shell's pane index, or
// null where the shell keeps its own. The client hands this to
// EditorUI::Initialize.
std::unique_ptr<Pane> MakeEditorPane(int index, const char* title, uint32_t identifier);

} // namespace KS

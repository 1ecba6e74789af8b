#pragma once

#include <cstdint>

namespace KS {

class AnimationEditorPane;

// "Edit Clips...": opens the object's sprite animation editor in the shell,
// or opens and focuses the one already there. Null, nothing opened, when the
// object has no sprite animation or there is no shell.
AnimationEditorPane* OpenAnimationEditor(uint64_t objectID);

} // namespace KS

#pragma once

#include <string>

namespace KS {

// The editor window's title: the program, the open scene ("Untitled Scene"
// before one is saved) and " *" after it while the scene has unsaved changes.
struct WindowTitle {
    static constexpr const char* kProgram = "Kestrine";
    static constexpr const char* kUntitledScene = "Untitled Scene";

    // scenePath: null or empty for a scene not saved yet; ignored without a project.
    static std::string Compose(bool projectOpen, const char* scenePath, bool edited);
};

} // namespace KS

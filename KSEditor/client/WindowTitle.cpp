/*
 * Builds the title from its arguments alone; an edited scene "Level1" gives "Kestrine - Level1 *".
 */
#include "client/WindowTitle.h"

namespace KS {

std::string WindowTitle::Compose(bool projectOpen, const char* scenePath, bool edited)
{
    if (!projectOpen) {
        return kProgram;
    }
    const char* scene = scenePath != nullptr && scenePath[0] != '\0' ? scenePath : kUntitledScene;
    return std::string(kProgram) + " - " + scene + (edited ? " *" : "");
}

} // namespace KS

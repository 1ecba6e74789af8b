#include "panes/EditorPanes.h"

#include "shell/StaticWindowPane.h"

namespace KS {

std::unique_ptr<Pane> MakeEditorPane(int index, const char* title, uint32_t identifier)
{
    (void)title;
    (void)identifier;
    switch (index) {
    default:
        return nullptr;
    }
}

} // namespace KS

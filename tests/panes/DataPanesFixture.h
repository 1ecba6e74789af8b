#pragma once

#include <string>

#include "EditorPanesFixture.h"

namespace KS {

// The whole editor on the sample's Start scene with a data pane shown, and
// the files an undone step must give back byte for byte.
class DataPanesFixture : public EditorPanesFixture {
protected:
    void SetUp() override;

    // Shows the static pane's tab and lets it settle.
    void Show(int pane);
    // The project file as a save writes it now.
    std::string ProjectBytes() const;
    // The scene and the project together, for steps that touch either.
    std::string Files() const;
    // Ctrl+Z gives back `before`, Ctrl+Shift+Z what there was before the Ctrl+Z.
    void ExpectMenuUndoRedo(const std::string& before);
    static std::string ReadFile(const std::string& path);
    int Steps() const;
    void Drop(ImVec2 from, ImVec2 to);
};

} // namespace KS

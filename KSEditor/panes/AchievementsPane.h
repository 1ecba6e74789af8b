#pragma once

#include "shell/Pane.h"

namespace KS {

// The project's achievements: each a name, a type and the global variable
// the engine keeps its progress in. Drawn as a page of Project Settings,
// which calls only UpdatePane; reads the list every frame, applies each edit
// at once and saves the project after a change.
class AchievementsPane : public Pane {
public:
    static constexpr int kTypeCount = 3;
    // Indexed by the achievement type.
    static const char* const TYPE_NAMES[kTypeCount];

    AchievementsPane(const char* title, uint32_t identifier) : Pane(title, identifier, false) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

private:
    // True when a change this frame is to be saved.
    static bool DrawAchievement(int index, uint64_t id, uint64_t& removal);
};

} // namespace KS

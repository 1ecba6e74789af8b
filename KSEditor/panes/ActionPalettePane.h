#pragma once

#include <cstdint>
#include <vector>

#include "panes/ActionPaneBase.h"

namespace KS {

// One action of every type, grouped by category under a bar that jumps to
// each group; an entry shows its fields and defaults when opened and is
// dragged into an action editor to add a copy there. The entries are the
// editor's catalogue sequence; nothing here writes it back.
class ActionPalettePane : public ActionPaneBase {
public:
    struct ActionCategoryMap {
        int32_t index;    // in the catalogue's action list
        int32_t category; // an ActionCategory
        const char* name; // the type's, engine-owned
    };
    static constexpr float kFirstUseWidth = 350.0f;
    static constexpr float kFirstUseHeight = 640.0f;
    static constexpr float kListFontScale = 0.75f;

    // Closed until the preferences open it; every entry starts collapsed.
    ActionPalettePane(const char* title, uint32_t identifier);

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    // Keeps every entry to start collapsed until the entries were first drawn.
    void EndPane(const EditorUIFrameParameters& parameters) override;

    const std::vector<ActionCategoryMap>& GetEntries() const { return mEntries; }

private:
    // The category clicked in the bar this frame, 0 for none.
    static int DrawCategoryBar();
    void RebuildEntries(uint64_t catalogueID, const ActionList* list);
    void DrawEntries(const ActionList& list, int jumpTo);

    std::vector<ActionCategoryMap> mEntries;
    uint64_t mCatalogueSequenceID = 0;
    bool mEntriesDrawn = false; // once true, stays: a hidden tab's frames draw no entry
};

} // namespace KS

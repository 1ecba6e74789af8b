#pragma once

#include <cstdint>
#include <string>

#include "shell/Pane.h"

namespace KS {

// The project's virtual buttons and axes: named mappings of controller
// buttons, keys, mouse buttons and axes that game scripts read. Drawn as a
// page of Project Settings, which calls only UpdatePane; reads every
// mapping each frame and saves the project after each change.
class ControllerSetupPane : public Pane {
public:
    ControllerSetupPane(const char* title, uint32_t identifier) : Pane(title, identifier, false) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // Each draws one kind's list; true when something changed or was deleted.
    bool DrawVirtualButtonControls();
    bool DrawVirtualAxesControls();

private:
    // An entry's name as read this frame (its live text may change under an edit); null reads as unnamed.
    struct EntryName {
        explicit EntryName(const char* stored) : text(stored != nullptr ? stored : ""), named(stored != nullptr) {}
        const char* Current() const { return named ? text.c_str() : nullptr; }
        std::string text;
        bool named;
    };

    // One kind's list as the command interface gives it.
    struct MappingList {
        int (*count)();
        uint64_t (*id)(int index);
        bool (ControllerSetupPane::*draw)(int index, uint64_t id, uint64_t& removal);
        void (*remove)(uint64_t id);
    };
    bool DrawList(const MappingList& list);
    static void DrawRemoveButton(int index, uint64_t id, uint64_t& removal);
    bool DrawVirtualButton(int index, uint64_t id, uint64_t& removal);
    bool DrawVirtualAxis(int index, uint64_t id, uint64_t& removal);
    // The name field, focused once when its entry was just added.
    bool DrawNameField(int index, uint64_t id, const char* fallback, EntryName& name);
    static void DrawController();
    static void DrawTabs(bool& buttonsPage);

    uint64_t mLastAdded = 0; // the entry whose name field takes focus next frame; 0 none
    bool mButtonsPage = true;
};

} // namespace KS

#pragma once

#include <string>
#include <vector>

namespace KS {

class EditorUI;

// The editor's menu bar: groups of items, each with its shortcut and the
// enable flags of the play state and selection it needs. It is drawn above
// the dock space; an item chosen there, or its shortcut, is queued on the
// editor and runs after the frame, so nothing is loaded or disposed while
// panes draw. Main thread only.
class MainMenu {
public:
    // Enable flags; every set bit must hold.
    enum Flag : int {
        kNotPlaying = 0x01,
        kPlaying = 0x02,
        kPaused = 0x04,
        kSelection = 0x08,
        kNotPlayingOrPaused = 0x10,
    };

    struct Item {
        const char* title;            // null: a separator
        char key = 0;                 // with Ctrl; 0: no shortcut
        bool shift = false;
        int flags = 0;
        void (*command)(EditorUI&) = nullptr;  // null: not offered yet, drawn disabled
        // Further conditions and marks; null: always enabled, never checked.
        bool (*enabled)(const EditorUI&) = nullptr;
        bool (*checked)(const EditorUI&) = nullptr;
        // A title that follows the editor's state ("Undo <step>"); null: the title.
        const char* (*label)(EditorUI&) = nullptr;
        // Draws the items of a submenu listed from the project (text databases, export targets).
        void (*submenu)(EditorUI&) = nullptr;
    };

    struct Group {
        const char* title;
        std::vector<Item> items;
    };

    // An item of a submenu listed from the project; choosing it passes its index.
    struct ListedItem {
        std::string title;
        bool checked = false;
        bool enabled = true;
    };
    // Run > Text Database: the databases in list order, the active one checked.
    static std::vector<ListedItem> TextDatabaseItems(const EditorUI& editor);
    // File > Export: "Export for <target>" in target order, or one disabled
    // item saying there is none.
    static std::vector<ListedItem> ExportItems();

    // Tags of 0 or less (the generated items) are always enabled.
    static bool FlagsEnabled(int flags);
    // Whether the item can be chosen now: its flags, its condition and a command or submenu.
    static bool IsEnabled(const Item& item, const EditorUI& editor);
    static const std::vector<Group>& Groups();
    // The item of a group by title; null when there is none.
    static const Item* Find(const char* group, const char* title);

    // The bar across the top of the viewport; chosen items are queued.
    static void Draw(EditorUI& editor);
    // After the UI saw this frame's keys: a pressed shortcut of an enabled item is queued.
    static void MatchShortcuts(EditorUI& editor);
    // The index into ImGui's key state of a letter, as the client fills it.
    static int KeyIndexOf(char letter);
};

} // namespace KS

#pragma once

#include <optional>
#include <string>

#include "components/TextComponent.h"
#include "core/Handle.h"
#include "editor/UndoManager.h"
#include "scene/GameComponent.h"

namespace KS {

class TextDatabase;

// The key a text box shows and that key's line in the current text database,
// around a field edit of the box. A typed text lands under the key, adding it
// when only a fallback held it (a new box's "Lorem Ipsum"); and the box's
// cells name a key by its index in that database, so a key only a fallback
// holds is none there and the cells alone cannot give it back. A field step
// holds neither, so both go back and forth with it as a derived change.
class TextBoxKeyLine {
public:
    // Both as they are before an edit of component; nothing for a component
    // that is no text box.
    explicit TextBoxKeyLine(const Handle<GameComponent>& component);
    // After the edit: hands the change to the undo stack's latest step, when
    // the edit made one.
    void AttachChange(UndoManager& undo) const;

private:
    // What the change puts back: the key, and its text in the database
    // (none: the database holds no line of it).
    struct Shown {
        std::string key;
        std::optional<std::string> text;
    };

    static Handle<TextDatabase> Find(int32_t pool, const std::string& database);
    // The named database's own text under key; none when it holds no line.
    static std::optional<std::string> OwnText(int32_t pool, const std::string& database, const std::string& key);
    // The line under the key before the edit (the only one an edit writes), then the key.
    static void PutBack(TextComponent& box, const std::string& database, const std::string& lineKey,
                        const Shown& shown);

    Handle<TextComponent> mBox;  // null: nothing to follow
    std::string mDatabase;       // empty: no current database
    Shown mBefore;
};

} // namespace KS

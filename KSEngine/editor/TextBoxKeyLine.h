#pragma once

#include <optional>
#include <string>

#include "editor/UndoManager.h"
#include "scene/GameComponent.h"

namespace KS {

class TextDatabase;

// The line a text box's field edit may write in the current text database:
// a typed text lands under the key the box shows, adding the key when only a
// fallback held it (a new box's "Lorem Ipsum"). A field step holds no
// database, so the line goes back and forth with it as a derived change.
class TextBoxKeyLine {
public:
    // The line as it is before an edit of component; nothing for a component
    // that is no text box, or with no current database.
    explicit TextBoxKeyLine(const GameComponent& component);
    // After the edit: hands the line's change to the undo stack's latest step,
    // when the edit made one.
    void AttachChange(UndoManager& undo) const;

private:
    // The named database's own text under the key; none when it holds no line.
    static std::optional<std::string> OwnText(TextDatabase& database, const std::string& key);
    static Handle<TextDatabase> Find(int32_t pool, const std::string& database);
    static void Write(int32_t pool, const std::string& database, const std::string& key,
                      const std::optional<std::string>& text);

    int32_t mPool = 0;
    std::string mDatabase;  // empty: nothing to follow
    std::string mKey;
    std::optional<std::string> mBefore;
};

} // namespace KS

/*
 * Takes a snapshot of a text box's key and that key's line when constructed, takes a second one in
 * AttachChange, and gives the undo stack a callback that restores either. Construction therefore
 * has to come before the edit and AttachChange after it. The database is remembered by name and
 * looked up again on each use, so if that name finds nothing, only the key is restored.
 */
#include "editor/TextBoxKeyLine.h"

#include <utility>

#include "components/TextDatabaseKeys.h"
#include "core/RootServices.h"
#include "data/TextDatabaseManager.h"

namespace KS {

TextBoxKeyLine::TextBoxKeyLine(const Handle<GameComponent>& component)
    : mBox(component.Valid() && component->GetTypeIdentifier() == TextComponent::kTypeIdentifier
               ? HandleCast<TextComponent>(component)
               : Handle<TextComponent>())
{
    if (!mBox.Valid()) {
        return;
    }
    if (Handle<TextDatabase> database = TextDatabaseKeys::Current(mBox->GetPool()); database.Valid()) {
        mDatabase = database->GetName();
    }
    mBefore.key = mBox->GetTextKey();
    mBefore.text = OwnText(mBox->GetPool(), mDatabase, mBefore.key);
}

Handle<TextDatabase> TextBoxKeyLine::Find(int32_t pool, const std::string& database)
{
    Handle<TextDatabaseManager> manager = RootServices::Of<TextDatabaseManager>(pool);
    return manager.Valid() && !database.empty() ? manager->GetTextDatabase(database.c_str()) : Handle<TextDatabase>();
}

std::optional<std::string> TextBoxKeyLine::OwnText(int32_t pool, const std::string& database, const std::string& key)
{
    Handle<TextDatabase> found = key.empty() ? Handle<TextDatabase>() : Find(pool, database);
    // No line and an empty line stay distinct: the first gives nullopt, the second an empty
    // string.
    if (!found.Valid() || found->GetKeyLine(key.c_str()) == nullptr) {
        return std::nullopt;
    }
    return std::string(found->GetTextWithoutFallback(key.c_str()));
}

void TextBoxKeyLine::AttachChange(UndoManager& undo) const
{
    if (!mBox.Valid()) {
        return;
    }
    // The text is read under the old key even when the edit switched keys, so both snapshots
    // describe the same line.
    Shown after{mBox->GetTextKey(), OwnText(mBox->GetPool(), mDatabase, mBefore.key)};
    if (after.key == mBefore.key && after.text == mBefore.text) {
        return;
    }
    // Everything is captured by value, as the callback can outlive this object.
    undo.AttachDerivedChange([box = mBox, database = mDatabase, before = mBefore, after = std::move(after)](bool redo) {
        if (box.Valid()) {
            PutBack(*box, database, before.key, redo ? after : before);
        }
    });
}

void TextBoxKeyLine::PutBack(TextComponent& box, const std::string& database, const std::string& lineKey,
                             const Shown& shown)
{
    if (Handle<TextDatabase> found = lineKey.empty() ? Handle<TextDatabase>() : Find(box.GetPool(), database);
        found.Valid() && OwnText(box.GetPool(), database, lineKey) != shown.text) {
        // Typing "Hi" under a key without a line gives before = none, after = "Hi": undo removes
        // the line, redo sets it again.
        if (shown.text.has_value()) {
            found->SetText(lineKey.c_str(), shown.text->c_str());
        } else {
            found->Remove(lineKey.c_str());
        }
    }
    if (box.GetTextKey() != shown.key) {
        box.SetTextKey(shown.key.c_str());
    }
}

} // namespace KS

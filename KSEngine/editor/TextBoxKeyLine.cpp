#include "editor/TextBoxKeyLine.h"

#include "components/TextComponent.h"
#include "components/TextDatabaseKeys.h"
#include "core/RootServices.h"
#include "data/TextDatabaseManager.h"

namespace KS {

TextBoxKeyLine::TextBoxKeyLine(const GameComponent& component) : mPool(component.GetPool())
{
    const auto* box = dynamic_cast<const TextComponent*>(&component);
    Handle<TextDatabase> database = TextDatabaseKeys::Current(mPool);
    if (box == nullptr || box->GetTextKey().empty() || !database.Valid()) {
        return;
    }
    mDatabase = database->GetName();
    mKey = box->GetTextKey();
    mBefore = OwnText(*database, mKey);
}

std::optional<std::string> TextBoxKeyLine::OwnText(TextDatabase& database, const std::string& key)
{
    if (database.GetKeyLine(key.c_str()) == nullptr) {
        return std::nullopt;
    }
    return std::string(database.GetTextWithoutFallback(key.c_str()));
}

void TextBoxKeyLine::AttachChange(UndoManager& undo) const
{
    if (mDatabase.empty()) {
        return;
    }
    Handle<TextDatabase> database = Find(mPool, mDatabase);
    if (!database.Valid()) {
        return;
    }
    std::optional<std::string> after = OwnText(*database, mKey);
    if (after == mBefore) {
        return;
    }
    undo.AttachDerivedChange([pool = mPool, name = mDatabase, key = mKey, before = mBefore,
                              after = std::move(after)](bool redo) { Write(pool, name, key, redo ? after : before); });
}

Handle<TextDatabase> TextBoxKeyLine::Find(int32_t pool, const std::string& database)
{
    Handle<TextDatabaseManager> manager = RootServices::Of<TextDatabaseManager>(pool);
    return manager.Valid() ? manager->GetTextDatabase(database.c_str()) : Handle<TextDatabase>();
}

void TextBoxKeyLine::Write(int32_t pool, const std::string& database, const std::string& key,
                           const std::optional<std::string>& text)
{
    Handle<TextDatabase> found = Find(pool, database);
    if (!found.Valid()) {
        return;
    }
    if (text.has_value()) {
        found->SetText(key.c_str(), text->c_str());
    } else {
        found->Remove(key.c_str());
    }
}

} // namespace KS

#include "components/TextDatabaseKeys.h"

#include "core/FieldInfo.h"
#include "core/RootServices.h"
#include "data/TextDatabaseManager.h"

namespace KS {

Handle<TextDatabase> TextDatabaseKeys::Current(int32_t pool)
{
    Handle<TextDatabaseManager> manager = RootServices::Of<TextDatabaseManager>(pool);
    return manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
}

void TextDatabaseKeys::FillOptions(FieldInfo& field, int32_t pool)
{
    field.options = nullptr;
    field.optionCount = 0;
    if (Handle<TextDatabase> database = Current(pool); database.Valid()) {
        const std::vector<const char*>& keys = database->GetKeyList();
        if (!keys.empty()) {
            field.options = keys.data();
            field.optionCount = int32_t(keys.size());
        }
    }
}

} // namespace KS

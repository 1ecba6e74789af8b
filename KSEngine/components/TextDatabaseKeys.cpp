/*
 * Connects text keys, text boxes and assets through the text database that is current for a pool.
 * FillOptions, CollectAssets and WriteEditedText each look it up afresh through Current, and
 * without one they give no options, an empty list or no write. ShowKey only resolves the key and
 * leaves reading its text to the box.
 */
#include "components/TextDatabaseKeys.h"

#include "assets/AssetDatabase.h"
#include "components/TextComponent.h"
#include "core/FieldInfo.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/AddressableString.h"
#include "data/TextDatabaseManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

Handle<TextDatabase> TextDatabaseKeys::Current(int32_t pool)
{
    Handle<TextDatabaseManager> manager = RootServices::Of<TextDatabaseManager>(pool);
    return manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
}

void TextDatabaseKeys::FillOptions(FieldInfo& field, int32_t pool)
{
    // Cleared first, so a field filled earlier keeps no old options when there is no database or
    // no key.
    field.options = nullptr;
    field.optionCount = 0;
    if (Handle<TextDatabase> database = Current(pool); database.Valid()) {
        const std::vector<const char*>& keys = database->GetKeyList();
        if (!keys.empty()) {
            // The field borrows the list's storage instead of copying it, so it has to be filled
            // again once the key list changes.
            field.options = keys.data();
            field.optionCount = int32_t(keys.size());
        }
    }
}

void TextDatabaseKeys::ShowKey(TextComponent& box, const std::string& key, uint64_t ownerID, int32_t pool)
{
    // Stays null without a current scene; the key is resolved all the same.
    Handle<GameObject> owner;
    if (Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool); scene.Valid()) {
        owner = scene->FindObjectByIdentifier(ownerID);
    }
    Handle<StringObject> resolved = ResolveAddressableString(key.c_str(), owner, pool, nullptr);
    box.SetTextKey(resolved.Valid() ? resolved->CString() : "");
}

void TextDatabaseKeys::CollectAssets(const std::string& key, std::vector<Handle<Asset>>& out, int32_t pool)
{
    out.clear();
    Handle<TextDatabase> database = Current(pool);
    if (key.empty() || !database.Valid()) {
        return;
    }
    const std::string text = database->GetText(key.c_str());
    if (text.empty()) {
        return;
    }
    TextComponent::ScanTextForAssetReferences(text.c_str(), out, pool);
    if (Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(pool); assets.Valid()) {
        for (const Handle<Asset>& asset : out) {
            assets->LoadAsset(asset, false);
        }
    }
}

void TextDatabaseKeys::WriteEditedText(const std::string& key, const char* text, const std::string& storedKey,
                                       int32_t pool)
{
    // A key that differs from storedKey was switched in the same edit, so writing would put the
    // old key's text under the new one.
    if (key.empty() || text == nullptr || text[0] == '\0' || key != storedKey) {
        return;
    }
    if (Handle<TextDatabase> database = Current(pool); database.Valid()) {
        database->SetText(key.c_str(), text);
    }
}

} // namespace KS

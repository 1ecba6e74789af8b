#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "data/TextDatabase.h"

namespace KS {

class Asset;
class TextComponent;
struct FieldInfo;

// What text boxes and the actions that fill them ask of the pool's current
// text database.
class TextDatabaseKeys {
public:
    // Null when the pool's root has no text database manager.
    static Handle<TextDatabase> Current(int32_t pool);
    // Points the field's options at the current database's keys; none when it has none.
    static void FillOptions(FieldInfo& field, int32_t pool);
    // Gives the box the key, resolved as an addressable string seen from the
    // owner object (by identifier in the current scene), from page 0.
    static void ShowKey(TextComponent& box, const std::string& key, uint64_t ownerID, int32_t pool);
    // Replaces out with the assets the key's text names (its voice-over
    // sounds) and starts loading them; nothing for a key without a text.
    static void CollectAssets(const std::string& key, std::vector<Handle<Asset>>& out, int32_t pool);
    // An inspector's edit of a key's text: written into the current database
    // only when both are set and the key is the one already stored.
    static void WriteEditedText(const std::string& key, const char* text, const std::string& storedKey, int32_t pool);
};

} // namespace KS

/*
 * Reads the scene's records, sorts them by layer and sends them back in one call, behind entries
 * for the new groups.
 */
#include "support/LayerGroups.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"

void AddEmptyLayerGroupsBelow(const std::vector<std::string>& groups)
{
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectAndEmptyFolderList(&records, &count);
    std::vector<std::pair<int32_t, int>> order;
    for (int i = 0; i < count; ++i) {
        order.emplace_back(records[i].layer, i);
    }
    // Pairs compare by layer, then by index, so records on one layer keep their listed order.
    std::sort(order.begin(), order.end());
    // Copies: the list is the scene's, rebuilt by the call below.
    std::vector<std::string> paths = groups;
    // The new groups come first and carry an all-ones id in place of an object's.
    std::vector<uint64_t> ids(groups.size(), ~0ull);
    for (const auto& entry : order) {
        const GameObjectRecord& record = records[entry.second];
        ids.push_back(record.id);
        paths.emplace_back(record.layerPath != nullptr ? record.layerPath : "");
    }
    // Pointers are taken only once paths is complete, since its growth could move the strings.
    std::vector<const char*> texts;
    for (const std::string& path : paths) {
        texts.push_back(path.c_str());
    }
    SetObjectLayersAndPaths(ids.data(), texts.data(), int(ids.size()), 0);
}

#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Handle.h"
#include "scene/GameObjectFinder.h"

namespace KS {

// Finds objects among a list, such as the objects just read from one archive.
// Indexed once, since linking a whole scene asks once per object; where two
// objects share an identifier the earlier in the list is found.
class ListGameObjectFinder : public GameObjectFinder {
public:
    explicit ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects);

    Handle<GameObject> FindByIdentifier(uint64_t identifier) const override;

private:
    std::unordered_map<uint64_t, Handle<GameObject>> mObjects;  // identifier 0 is never filed
};

} // namespace KS
